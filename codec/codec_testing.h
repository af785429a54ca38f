// What the codec offers tests beyond what the program uses: more codec file
// layers over other layers, and a look at a connection's key blocks.
#pragma once

#include "codec/codec.h"

// Registers a further codec file layer named name over the file layer named
// underlying (used by tests to put a fault-injecting layer beneath it).
int codecRegisterVfs(const char* name, const char* underlying, bool makeDefault);

// The key blocks of a connection's main database, for tests that check that
// a failed re-key leaves them as they were. Both null when it is plain.
void codecInspectKeys(sqlite3* db, const void** readKey, const void** writeKey);
