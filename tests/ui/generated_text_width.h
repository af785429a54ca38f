// What the window tests measure of generated passwords.
#pragma once

#include "ui/password_generator.h"

#include <windows.h>

// The widest character a generated password can hold, in the editor's font.
inline wchar_t WidestGeneratedCharacter(HWND editor) {
  const HDC dc = ::GetDC(editor);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(editor, WM_GETFONT, 0, 0)));
  wchar_t widest = L'W';
  LONG most = 0;
  for (const wchar_t* characters : kPasswordClasses) {
    for (const wchar_t* c = characters; *c; ++c) {
      SIZE size{};
      ::GetTextExtentPoint32W(dc, c, 1, &size);
      if (size.cx > most) {
        most = size.cx;
        widest = *c;
      }
    }
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(editor, dc);
  return widest;
}
