// Convex cores of outlines and of their sums, and the trimming of
// convolution cycles inside them.
#include "nest/nfp_core.h"

#include <algorithm>
#include <vector>

#include "nest/nfp_outline.h"

namespace mt {

namespace {

// Whether p lies strictly inside the convex counter-clockwise polygon k
// (at least three vertices, no straight ones): a binary search for the
// wedge of the fan from k[0] that holds p.
bool strictly_inside(const Path64& k, Point64 p) {
  const size_t n = k.size();
  const Point64 d = edge(k[0], p);
  if (cross(edge(k[0], k[1]), d) <= 0 || cross(d, edge(k[0], k[n - 1])) <= 0) return false;
  size_t lo = 1, hi = n - 1;  // p lies in the wedge k[lo], k[hi]
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (cross(edge(k[0], k[mid]), d) > 0)
      lo = mid;
    else
      hi = mid;
  }
  return cross(edge(k[lo], k[hi]), edge(k[lo], p)) > 0;
}

}  // namespace

Path64 inner_convex(const Path64& prepared) {
  const size_t n = prepared.size();
  std::vector<Point64> reflex;
  for (size_t i = 0; i < n; ++i) {
    const Point64 in = edge(prepared[(i + n - 1) % n], prepared[i]);
    const Point64 out = edge(prepared[i], prepared[(i + 1) % n]);
    if (cross(in, out) < 0) reflex.push_back(prepared[i]);
  }
  Path64 hull = convex_hull(std::move(reflex));
  if (hull.empty()) return {};
  // Inside when nothing of it is left outside the outline.
  for (const Path64& rest : Difference({hull}, {prepared}))
    if (area_sign(rest) != 0) return {};
  return hull;
}

Paths64 trim_inside(const Paths64& cycles, const Path64& core) {
  Paths64 out;
  out.reserve(cycles.size());
  std::vector<uint8_t> inside;
  for (const Path64& cycle : cycles) {
    const size_t n = cycle.size();
    inside.assign(n, 0);
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
      if (strictly_inside(core, cycle[i])) {
        inside[i] = 1;
        ++count;
      }
    if (count == n) continue;
    if (count == 0) {
      out.push_back(cycle);
      continue;
    }
    Path64& kept = out.emplace_back();
    kept.reserve(n - count + 2);
    for (size_t i = 0; i < n; ++i)
      if (!inside[i] || !inside[(i + n - 1) % n] || !inside[(i + 1) % n]) kept.push_back(cycle[i]);
  }
  return out;
}

}  // namespace mt
