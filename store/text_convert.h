// Conversion between the user interface's UTF-16 text and the store's UTF-8,
// with the platform's own converters. Any length; nothing is cut.
#pragma once

#include "framework/cstring.h"

#include <string>

std::string WideToUtf8(const CString& text);
CString Utf8ToWide(const char* text, int length);
