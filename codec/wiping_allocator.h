// The engine's memory holds decrypted pages and the texts of the records it
// read. With the wiping allocator in place, every block the engine lets go
// of (a page of its cache, a row's text, the whole cache when a connection
// closes) is overwritten with zeros before it goes back to the C library.
#pragma once

// Puts the wiping allocator over the engine's own, once per process; later
// calls do nothing. It restarts the engine to do so: call it before the
// first connection opens, never while one is open. Returns 0, or the
// engine's error code with the engine's allocator as it was.
int installWipingAllocator();
