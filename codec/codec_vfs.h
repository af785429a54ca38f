// The codec file layer's side that the key entry points use.
#pragma once

#include "codec/page_codec.h"

#include <sqlite3.h>

// Where the codec context of db's main database lives: null when that file
// was not opened through a codec file layer.
PageCodec** codecContextSlot(sqlite3* db);
