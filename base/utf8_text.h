// UTF-8 as the store keeps its texts.
#pragma once

#include <cstddef>

// Whether bytes are well-formed UTF-8: shortest forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(const char* bytes, std::size_t count);
