/*
 * Integer rounding for the progress gauge.
 */
#include "platform/ProgressSink.h"

namespace quarnel {

int Percent(std::uint32_t s, std::uint32_t S) {
  if (S == 0) return 0;
  const std::uint64_t num = 100ull * s;
  std::uint64_t q = num / S;
  const std::uint64_t twice_rest = 2 * (num % S);
  // 1 of 8 (12.5) gives 12, 3 of 8 (37.5) gives 38.
  if (twice_rest > S || (twice_rest == S && (q & 1u) != 0)) ++q;
  return static_cast<int>(q);
}

}  // namespace quarnel
