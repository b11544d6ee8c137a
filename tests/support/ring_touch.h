// The plain reference for the simplicity sweep: whether two edges of a ring
// other than neighbours meet, or a vertex repeats, every pair tried. Shared
// by the tests and the fuzz target of the no-fit polygon methods.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "nest/nfp_outline.h"

namespace test_support {

inline bool touches_itself(const mt::Path64& ring) {
  using mt::Point64;
  const size_t n = ring.size();
  const auto orient = [](Point64 a, Point64 b, Point64 c) {
    const int64_t v = mt::cross(mt::edge(a, b), mt::edge(a, c));
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  const auto on = [](Point64 a, Point64 b, Point64 c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (ring[i] == ring[j]) return true;
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const Point64 a = ring[i], b = ring[(i + 1) % n], c = ring[j], d = ring[(j + 1) % n];
      const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      if ((o1 != o2 && o3 != o4) || (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) ||
          (o3 == 0 && on(c, d, a)) || (o4 == 0 && on(c, d, b)))
        return true;
    }
  return false;
}

}  // namespace test_support
