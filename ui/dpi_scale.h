// The windows' pixel figures are written for 96 DPI, the display's 100 %.
// The program tells Windows that it draws for the system DPI itself, so
// each figure is scaled here by the system DPI over 96.
#pragma once

// The system's DPI (dots per logical inch); 96 at 100 %.
int SystemDpi();
// `pixels` at 96 DPI as pixels at the system DPI, rounded to the nearest.
int ScaleToSystemDpi(int pixels);
