// CPoint, CSize, CRect: the Win32 POINT, SIZE and RECT with constructors and
// the few helpers the program uses. Plain values.
#pragma once

#include <windows.h>

struct CPoint : POINT {
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT point) : POINT(point) {}
  bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CSize : SIZE {
  CSize() : SIZE{0, 0} {}
  CSize(int width, int height) : SIZE{width, height} {}
  CSize(SIZE size) : SIZE(size) {}
  bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
  bool operator!=(const CSize& other) const { return !(*this == other); }
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& rect) : RECT(rect) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Left and top edges are inside, right and bottom edges outside.
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
