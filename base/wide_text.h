// UTF-8 and the platform's UTF-16, below every layer that needs them: the
// file steps name files by UTF-16 paths, the store's text conversion builds
// on the same converter. Windows only.
#pragma once

#ifdef _WIN32

#include <cstddef>
#include <string>

// The UTF-8 bytes of length UTF-16 units at text; empty for none, or for a
// text the platform does not convert.
std::string Utf8OfWide(const wchar_t* text, std::size_t length);

// A UTF-8 path as the platform's wide-character file functions take it.
std::wstring WidePath(const std::string& path);

#endif
