// How the main window's parts follow its size. The design's size is the
// smallest. What the window grows by goes to the record list, and of the
// list's columns to the name column (the user-name and password columns
// keep their widths), and the search field widens with the window. The
// buttons and the search label stay where the design puts them, along the
// top left, as do the list's and the search field's top left corners. While
// the copy line (copy_notice.h) shows, it takes a strip at the bottom of the
// list's place, as wide as the list.
//
// With a registry key given, the window's place, size and maximized state
// are kept there when it ends and restored when it starts (window_placement.h).
#pragma once

#include <windows.h>

class CVaultLayout {
 public:
  // Where the placement is kept (under HKEY_CURRENT_USER); null, the
  // default, keeps none.
  void KeepPlacementIn(const wchar_t* key) { m_pszPlacementKey = key; }

  // Notes the design, the window's size and its parts' places as the
  // template made them, then restores the kept placement, if any.
  void Attach(HWND window);
  // Keeps the placement, if a key was given.
  void Detach(HWND window);
  // Lays the parts out for the client size `cx` × `cy`.
  void Apply(HWND window, int cx, int cy);
  // The smallest window size: the design's.
  SIZE MinimumSize() const { return m_designWindow; }
  // WM_GETMINMAXINFO: the window is never made smaller than the design.
  void LimitTrackSize(MINMAXINFO* limits) const;

 private:
  const wchar_t* m_pszPlacementKey = nullptr;
  bool m_bAttached = false;
  SIZE m_designWindow{};
  SIZE m_designClient{};
  RECT m_listRect{};    // in the window's client coordinates
  RECT m_searchRect{};  // the same
};
