// The clock behind the automatic names of records begun in the user-name or
// password column, replaceable for tests.
#pragma once

#include "framework/cstring.h"

#include <ctime>

using RecordClock = time_t (*)();

// Sets the clock (null: the system's); returns the previous one.
RecordClock SetRecordClock(RecordClock clock);
// kAutomaticNamePrefix followed by the clock's seconds since 1970 in decimal.
CString AutomaticRecordName();
