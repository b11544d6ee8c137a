// Minkowski sums of convex polygons by the merge of their edge directions.
#include "nest/nfp_convex.h"

#include <cstddef>

#include "nest/nfp_outline.h"

namespace mt {

namespace {

// The lowest vertex, the leftmost of several: every edge from there on
// turns through directions [0, 2 pi) in order.
std::size_t lowest(const Path64& p) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < p.size(); ++i)
    if (p[i].y < p[best].y || (p[i].y == p[best].y && p[i].x < p[best].x)) best = i;
  return best;
}

int half_turn(Point64 d) { return d.y > 0 || (d.y == 0 && d.x > 0) ? 0 : 1; }

// Whether direction u comes before v in the order starting at +x.
bool before(Point64 u, Point64 v) {
  const int hu = half_turn(u), hv = half_turn(v);
  return hu != hv ? hu < hv : cross(u, v) > 0;
}

}  // namespace

Path64 convex_sum(const Path64& a, const Path64& c) {
  const std::size_t n = a.size(), m = c.size();
  const std::size_t i0 = lowest(a), j0 = lowest(c);
  Path64 out;
  out.reserve(n + m);
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    const Point64& pa = a[(i0 + i) % n];
    const Point64& pc = c[(j0 + j) % m];
    out.push_back({pa.x + pc.x, pa.y + pc.y});
    if (i == n) {
      ++j;
      continue;
    }
    if (j == m) {
      ++i;
      continue;
    }
    const Point64 ea = edge(pa, a[(i0 + i + 1) % n]);
    const Point64 ec = edge(pc, c[(j0 + j + 1) % m]);
    if (before(ea, ec)) {
      ++i;
    } else if (before(ec, ea)) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return out;
}

}  // namespace mt
