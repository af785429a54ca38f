/*
 * Formats the current local time, converted by the platform's own call; the two take their
 * arguments in opposite order.
 */
#include "store/local_time_stamp.h"

#include <ctime>

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}
