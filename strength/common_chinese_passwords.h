// The passwords most common among Chinese users, likeliest first.
#pragma once

#include <cstddef>

// A list ending in a null pointer, in lower case ASCII.
extern const char* const kCommonChinesePasswords[];
extern const std::size_t kCommonChinesePasswordCount;
