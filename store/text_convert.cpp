#include "store/text_convert.h"

#include "base/wide_text.h"

std::string WideToUtf8(const CString& text) {
  return Utf8OfWide(text.GetString(), static_cast<std::size_t>(text.GetLength()));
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
