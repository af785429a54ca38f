// UTF-8 as the store keeps its texts.
#pragma once

#include <cstddef>

// Whether bytes are well-formed UTF-8: shortest forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(const char* bytes, std::size_t count);

// The size of the well-formed UTF-8 character at the start of bytes (1 to
// 4), 0 when they begin with none.
std::size_t Utf8CharSize(const char* bytes, std::size_t count);
