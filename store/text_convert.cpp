#include "store/text_convert.h"

std::string WideToUtf8(const CString& text) {
  const int length = text.GetLength();
  if (length == 0) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.GetString(), length, &out[0], size, nullptr, nullptr);
  return out;
}

CString Utf8ToWide(const char* text, int length) {
  if (text == nullptr || length <= 0) return CString();
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  if (size <= 0) return CString();
  CString out;
  wchar_t* buffer = out.GetBuffer(size);
  MultiByteToWideChar(CP_UTF8, 0, text, length, buffer, size);
  out.ReleaseBuffer(size);
  return out;
}
