// The nest self test: fixed cases run through the polygon operations, each
// summarised by path and vertex counts, coordinate sums and area.
#include "nest/self_test.h"

#include <cmath>
#include <utility>

namespace mt {

namespace {

int64_t wrapping_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// The no-fit polygon of the fixed cases straight from the polygon library's
// Minkowski difference (holes dropped), whose vertex counts and sums the
// cases report; packing computes its NFPs by its own algorithms (nfp.h).
Paths64 raw_nfp(const Path64& stationary, const Path64& moving) {
  Paths64 result;
  for (Path64& path : MinkowskiDiff(moving, stationary))
    if (signed_area(path) >= 0.0) result.push_back(std::move(path));
  return result;
}

}  // namespace

PathSummary path_summary(const Paths64& paths) {
  PathSummary out{};
  double area = 0.0;
  for (const Path64& path : paths) {
    out[0] += 1;
    out[1] += static_cast<int64_t>(path.size());
    for (const Point64& p : path) {
      out[2] = wrapping_add(out[2], p.x);
      out[3] = wrapping_add(out[3], p.y);
    }
    area += signed_area(path);
  }
  // Anything beyond the 64-bit range is reported as 0 like a non-finite sum.
  if (std::isfinite(area) && std::fabs(area) < 9.2e18)
    out[4] = static_cast<int64_t>(std::round(area));
  return out;
}

std::optional<PathSummary> run_self_test(int32_t which) {
  switch (which) {
    case 0:
      return path_summary(
          raw_nfp({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    case 1:
      return path_summary(raw_nfp({{0, 0}, {120, 0}, {120, 80}, {0, 80}},
                                  {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}));
    case 2:
      return path_summary(Difference({{{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
                                     {{{40, 10}, {140, 10}, {140, 60}, {40, 60}}}));
    default:
      return std::nullopt;
  }
}

}  // namespace mt
