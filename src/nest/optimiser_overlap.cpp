// The penetration depth of a translation in a no-fit polygon: exact about
// inside, on the boundary and outside (in 128-bit arithmetic), the depth
// itself in double precision.
#include "nest/optimiser_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/checked_int.h"
#include "nest/geometry.h"

namespace mt {

namespace {

double segment_distance(const Point64& a, const Point64& b, int64_t tx, int64_t ty) {
  const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
  const double dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
  const double px = static_cast<double>(tx) - ax, py = static_cast<double>(ty) - ay;
  const double len = dx * dx + dy * dy;
  double u = len > 0 ? (px * dx + py * dy) / len : 0.0;
  u = std::clamp(u, 0.0, 1.0);
  const double ex = px - u * dx, ey = py - u * dy;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

double penetration(const Paths64& nfp, int64_t tx, int64_t ty) {
  int winding = 0;
  double nearest = std::numeric_limits<double>::max();
  for (const Path64& path : nfp) {
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
      const Point64& a = path[k];
      const Point64& b = path[(k + 1) % n];
      const int cross = sign_of(wide_mul(b.x - a.x, ty - a.y) - wide_mul(b.y - a.y, tx - a.x));
      if (cross == 0 && tx >= std::min(a.x, b.x) && tx <= std::max(a.x, b.x) &&
          ty >= std::min(a.y, b.y) && ty <= std::max(a.y, b.y))
        return 0.0;  // on the boundary: touching
      if (a.y <= ty) {
        if (b.y > ty && cross > 0) ++winding;
      } else if (b.y <= ty && cross < 0) {
        --winding;
      }
      nearest = std::min(nearest, segment_distance(a, b, tx, ty));
    }
  }
  return winding != 0 ? nearest : 0.0;
}

}  // namespace mt
