#include "ui/backup_time.h"

CString BackupTimeText(const std::string& stamp) {
  bool digits = stamp.size() == 15 && stamp[8] == '-';
  for (std::size_t i = 0; digits && i < stamp.size(); ++i) digits = i == 8 || (stamp[i] >= '0' && stamp[i] <= '9');
  CString text;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    if (digits && (i == 4 || i == 6)) text += L'-';
    if (digits && (i == 11 || i == 13)) text += L':';
    text += digits && i == 8 ? L' ' : static_cast<wchar_t>(static_cast<unsigned char>(stamp[i]));
  }
  return text;
}
