// CImageList: owns an image list (destroyed with the object) until it is
// handed over with Detach.
#pragma once

#include <windows.h>

#include <commctrl.h>

class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;

  // Creates an empty list of cx x cy images (ILC_* flags); fails if one is held.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  HIMAGELIST Detach();  // gives up ownership without destroying
};
