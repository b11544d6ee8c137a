// Preparing outlines for the no-fit polygon algorithms.
#include "nest/nfp_outline.h"

#include <algorithm>
#include <cstddef>

namespace mt {

namespace {

// 0 for directions in [0, pi), 1 for [pi, 2 pi), measured from +x.
int half_turn(Point64 d) { return d.y > 0 || (d.y == 0 && d.x > 0) ? 0 : 1; }

}  // namespace

namespace {

// The stack walk of prepare_outline and without_straight_vertices: a point
// that repeats its predecessor, or that makes the predecessor a vertex to
// drop, removes it; closing the ring can expose the same at its start, so
// the walk wraps round until nothing changes.
template <class Drop>
Path64 walk(const Path64& outline, Drop drop) {
  Path64 ring;
  ring.reserve(outline.size());
  const auto degenerate = [&drop](Point64 a, Point64 b, Point64 c) {
    return a == b || b == c || drop(edge(a, b), edge(b, c));
  };
  for (const Point64& p : outline) {
    if (!ring.empty() && ring.back() == p) continue;
    while (ring.size() >= 2 && degenerate(ring[ring.size() - 2], ring.back(), p)) ring.pop_back();
    if (!ring.empty() && ring.back() == p) continue;
    ring.push_back(p);
  }
  size_t first = 0;
  while (ring.size() - first >= 3) {
    const size_t n = ring.size();
    if (degenerate(ring[n - 2], ring[n - 1], ring[first]))
      ring.pop_back();
    else if (degenerate(ring[n - 1], ring[first], ring[first + 1]))
      ++first;
    else
      break;
  }
  ring.erase(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(first));
  if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
  return ring;
}

}  // namespace

Path64 prepare_outline(const Path64& outline, bool* spiked) {
  bool turned_back = false;
  Path64 ring = walk(outline, [&turned_back](Point64 in, Point64 out) {
    if (cross(in, out) != 0) return false;
    if (dot(in, out) < 0) turned_back = true;
    return true;
  });
  if (spiked != nullptr) *spiked = turned_back;
  if (ring.size() < 3) return ring;
  const int sign = area_sign(ring);
  if (sign == 0) return {};
  if (sign < 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

Path64 without_straight_vertices(const Path64& outline) {
  return walk(outline, [](Point64 in, Point64 out) { return cross(in, out) == 0 && dot(in, out) > 0; });
}

bool is_convex(const Path64& prepared) {
  const size_t n = prepared.size();
  if (n < 3) return false;
  size_t wraps = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point64 d0 = edge(prepared[i], prepared[(i + 1) % n]);
    const Point64 d1 = edge(prepared[(i + 1) % n], prepared[(i + 2) % n]);
    if (cross(d0, d1) <= 0) return false;
    // Left turns of less than half a turn each: the direction passes +x
    // once per round.
    if (half_turn(d0) == 1 && half_turn(d1) == 0) ++wraps;
  }
  return wraps == 1;
}

PreparedOutline prepare(const Path64& outline) {
  check_polygon_range({outline});
  PreparedOutline out;
  if (outline.empty()) return out;
  out.min_x = out.max_x = outline[0].x;
  out.min_y = out.max_y = outline[0].y;
  for (const Point64& p : outline) {
    out.min_x = std::min(out.min_x, p.x);
    out.max_x = std::max(out.max_x, p.x);
    out.min_y = std::min(out.min_y, p.y);
    out.max_y = std::max(out.max_y, p.y);
  }
  bool spiked = false;
  out.ring = prepare_outline(outline, &spiked);
  out.convex = !spiked && is_convex(out.ring);
  out.fills_once =
      !spiked && (out.convex || (out.ring.size() >= 3 && mt::fills_once(out.ring)));
  return out;
}

}  // namespace mt
