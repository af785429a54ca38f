// What the window says when a read of every record (for an import, an
// export or a report) failed.
#pragma once

class CVaultWindow;

// A file that is busy is told so (busy); a damaged one (or one changed
// outside) as the window tells it, through its own read, with the rescue it
// offers, or, where the window has told it already, with stopped.
void TellFailedRead(CVaultWindow& window, const wchar_t* busy, const wchar_t* stopped);
