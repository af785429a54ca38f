#include "framework/message_box_text.h"

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Where a line may end without breaking a word: after white space, or after
// an ideograph, a kana or Hangul syllable, or a full-width form.
bool EndsWord(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// How many leading characters of the word fit into maxWidth; at least one,
// and never half a surrogate pair.
int FittingPrefix(HDC dc, const wchar_t* word, int length, int maxWidth) {
  int fit = 0;
  SIZE size{};
  if (!::GetTextExtentExPointW(dc, word, length, maxWidth, &fit, nullptr, &size)) return length;
  if (fit > 1 && fit < length && IsHighSurrogate(word[fit - 1])) --fit;
  return fit < 1 ? (IsHighSurrogate(word[0]) && length > 1 ? 2 : 1) : fit;
}

// Appends units to text without a temporary copy of them.
void AppendUnits(CString& text, const wchar_t* units, int count) {
  for (int i = 0; i < count; ++i) text += units[i];
}

}  // namespace

CString BreakLongWords(const CString& text, HDC dc, int maxWidth) {
  // Room for the text with a line break after every character: the result
  // never moves while it grows, and leaves no part of the text behind in
  // memory let go (a question may quote a password).
  CString result;
  result.GetBuffer(2 * text.GetLength() + 1);
  result.ReleaseBuffer(0);
  int start = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (i + 1 < text.GetLength() && !EndsWord(text[i])) continue;
    const wchar_t* word = text.GetString() + start;
    int length = i + 1 - start;
    for (int fit; (fit = FittingPrefix(dc, word, length, maxWidth)) < length; word += fit, length -= fit) {
      AppendUnits(result, word, fit);
      result += L'\n';
    }
    AppendUnits(result, word, length);
    start = i + 1;
  }
  return result;
}

CString BreakLongWordsForMessageBox(const CString& text, HWND owner) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor)) return text;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return text;
  const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  const HDC dc = ::GetDC(nullptr);
  HGDIOBJ previous = nullptr;
  if (font && dc) previous = ::SelectObject(dc, font);
  // Made once, where it is returned: no copy of the text is let go here.
  CString broken = previous ? BreakLongWords(text, dc, (monitor.rcWork.right - monitor.rcWork.left) / 2) : text;
  if (previous) ::SelectObject(dc, previous);
  if (dc) ::ReleaseDC(nullptr, dc);
  if (font) ::DeleteObject(font);
  return broken;
}
