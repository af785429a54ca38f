/*
 * Scales pixel figures by the screen's vertical DPI over 96: at 144 DPI, 10 pixels become 15.
 */
#include "ui/dpi_scale.h"

#include <windows.h>

int SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int ScaleToSystemDpi(int pixels) { return ::MulDiv(pixels, SystemDpi(), USER_DEFAULT_SCREEN_DPI); }
