#include "platform/system_clock.h"

#include <ctime>

namespace manyfold {

LocalTime SystemClock::now() {
  using namespace std::chrono;
  const auto instant = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t seconds = system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The local time is the instant moved by the zone's offset at that instant.
  return LocalTime{instant.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace manyfold
