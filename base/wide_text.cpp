#include "base/wide_text.h"

#ifdef _WIN32

#include <windows.h>

#include <climits>

std::string Utf8OfWide(const wchar_t* text, std::size_t length) {
  if (text == nullptr || length == 0 || length > INT_MAX) return std::string();
  const int units = static_cast<int>(length);
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, units, &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring WidePath(const std::string& path) {
  if (path.empty() || path.size() > INT_MAX) return std::wstring();
  const int bytes = static_cast<int>(path.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), bytes, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, path.data(), bytes, &wide[0], units);
  return wide;
}

#endif
