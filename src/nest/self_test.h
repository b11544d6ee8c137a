// Fixed geometric cases that let a caller check the polygon operations of
// the running library.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "nest/polygon.h"

namespace mt {

// Path count, vertex count, wrapping sums of x and of y, and the summed
// signed area rounded half away from zero (0 when not finite).
using PathSummary = std::array<int64_t, 5>;

PathSummary path_summary(const Paths64& paths);

// The summary of case 0, 1 or 2; nothing for any other number.
std::optional<PathSummary> run_self_test(int32_t which);

}  // namespace mt
