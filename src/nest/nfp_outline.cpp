// Preparing outlines for the no-fit polygon algorithms.
#include "nest/nfp_outline.h"

#include <algorithm>
#include <cstddef>
#include <vector>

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

namespace {

// An edge from its lexicographically smaller end (x, then y) to the other.
struct SweepEdge {
  Point64 lo, hi;
  size_t index;
};

bool lex_less(Point64 p, Point64 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

// Sign of (height of e over x = p.x) - p.y for an edge spanning p.x; for an
// upright edge, where p lies against its extent.
int side(const SweepEdge& e, Point64 p) {
  const int64_t dx = e.hi.x - e.lo.x;
  if (dx == 0) return p.y < e.lo.y ? 1 : (p.y > e.hi.y ? -1 : 0);
  const int64_t v = (e.lo.y - p.y) * dx + (p.x - e.lo.x) * (e.hi.y - e.lo.y);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int orientation(Point64 a, Point64 b, Point64 c) {
  const int64_t v = cross(edge(a, b), edge(a, c));
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool within_box(Point64 a, Point64 b, Point64 c) {
  return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
         c.y <= std::max(a.y, b.y);
}

bool edges_meet(const SweepEdge& s, const SweepEdge& t) {
  const int o1 = orientation(s.lo, s.hi, t.lo), o2 = orientation(s.lo, s.hi, t.hi);
  const int o3 = orientation(t.lo, t.hi, s.lo), o4 = orientation(t.lo, t.hi, s.hi);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && within_box(s.lo, s.hi, t.lo)) || (o2 == 0 && within_box(s.lo, s.hi, t.hi)) ||
         (o3 == 0 && within_box(t.lo, t.hi, s.lo)) || (o4 == 0 && within_box(t.lo, t.hi, s.hi));
}

}  // namespace

bool is_simple(const Path64& ring) {
  const size_t n = ring.size();
  if (n < 3) return false;
  std::vector<Point64> points(ring);
  std::sort(points.begin(), points.end(), lex_less);
  if (std::adjacent_find(points.begin(), points.end()) != points.end()) return false;
  std::vector<SweepEdge> edges(n);
  for (size_t i = 0; i < n; ++i) {
    const Point64 p = ring[i], q = ring[(i + 1) % n];
    edges[i] = lex_less(p, q) ? SweepEdge{p, q, i} : SweepEdge{q, p, i};
  }
  const auto neighbours = [n](size_t i, size_t j) {
    return i + 1 == j || j + 1 == i || (i == 0 && j == n - 1) || (j == 0 && i == n - 1);
  };
  // Events: every vertex ends the edges that reach it from the left, then
  // starts those that leave it to the right (vertices are distinct, so the
  // two edges of a vertex are the only ones that share it).
  struct Event {
    Point64 at;
    bool start;
    size_t edge;
  };
  std::vector<Event> events;
  events.reserve(2 * n);
  for (const SweepEdge& e : edges) {
    events.push_back({e.lo, true, e.index});
    events.push_back({e.hi, false, e.index});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.at != b.at) return lex_less(a.at, b.at);
    return !a.start && b.start;
  });
  // Edges crossing the sweep line, from the lowest up: until the first
  // meeting of two edges their order stays the same, and that meeting is
  // between two edges that are neighbours here at some event before it.
  std::vector<size_t> status;
  const auto meet = [&](size_t i, size_t j) {
    return !neighbours(i, j) && edges_meet(edges[i], edges[j]);
  };
  for (const Event& ev : events) {
    const Point64 p = ev.at;
    // The first position whose edge is not below p.
    size_t lo = 0, hi = status.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (side(edges[status[mid]], p) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (ev.start) {
      // Among edges through p, s goes above those it turns left of.
      const SweepEdge& s = edges[ev.edge];
      const Point64 ds = edge(s.lo, s.hi);
      size_t k = lo;
      while (k < status.size() && side(edges[status[k]], p) == 0) {
        const SweepEdge& u = edges[status[k]];
        if (!neighbours(u.index, s.index)) return false;  // p lies on u
        if (cross(edge(u.lo, u.hi), ds) <= 0) break;
        ++k;
      }
      status.insert(status.begin() + static_cast<std::ptrdiff_t>(k), ev.edge);
      if (k > 0 && meet(status[k - 1], ev.edge)) return false;
      if (k + 1 < status.size() && meet(ev.edge, status[k + 1])) return false;
    } else {
      size_t k = lo;
      while (k < status.size() && status[k] != ev.edge) {
        if (side(edges[status[k]], p) != 0) return false;  // out of order: edges crossed
        if (!neighbours(status[k], ev.edge)) return false;  // p lies on it
        ++k;
      }
      if (k == status.size()) return false;
      status.erase(status.begin() + static_cast<std::ptrdiff_t>(k));
      if (k > 0 && k < status.size() && meet(status[k - 1], status[k])) return false;
    }
  }
  return true;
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

Path64 convex_hull(std::vector<Point64> pts) {
  std::sort(pts.begin(), pts.end(),
            [](Point64 p, Point64 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return {};
  Path64 hull(2 * pts.size());
  size_t k = 0;
  for (size_t pass = 0; pass < 2; ++pass) {
    const size_t floor = k;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point64 p = pass == 0 ? pts[i] : pts[pts.size() - 1 - i];
      while (k >= floor + 2 && cross(edge(hull[k - 2], hull[k - 1]), edge(hull[k - 1], p)) <= 0) --k;
      hull[k++] = p;
    }
    --k;
  }
  hull.resize(k);
  return hull.size() >= 3 ? hull : Path64{};
}

namespace {

// Whether two edges of the ring cross, or a vertex lies inside an edge
// other than its own two: the region then has corners that are no
// vertices of the ring, and the convolution of such a ring misses their
// segments. (The union's area is no safe measure of such rings: it rounds
// the crossings to the grid, and can then match the ring's area, or put
// its corners on the ring's vertices.) Edges are compared where their
// extents in x overlap, so a ring whose edges stand over each other
// everywhere costs n^2 tests.
bool crosses_itself(const Path64& ring) {
  const size_t n = ring.size();
  std::vector<SweepEdge> edges(n);
  for (size_t i = 0; i < n; ++i) {
    const Point64 p = ring[i], q = ring[(i + 1) % n];
    edges[i] = lex_less(p, q) ? SweepEdge{p, q, i} : SweepEdge{q, p, i};
  }
  std::sort(edges.begin(), edges.end(), [](const SweepEdge& e, const SweepEdge& f) { return e.lo.x < f.lo.x; });
  // Whether r lies on edge e other than at its ends.
  const auto inside = [](const SweepEdge& e, Point64 r) {
    return r != e.lo && r != e.hi && orientation(e.lo, e.hi, r) == 0 && within_box(e.lo, e.hi, r);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n && edges[j].lo.x <= edges[i].hi.x; ++j) {
      const SweepEdge& s = edges[i];
      const SweepEdge& t = edges[j];
      if (std::max(s.lo.y, s.hi.y) < std::min(t.lo.y, t.hi.y) || std::max(t.lo.y, t.hi.y) < std::min(s.lo.y, s.hi.y))
        continue;
      const int o1 = orientation(s.lo, s.hi, t.lo), o2 = orientation(s.lo, s.hi, t.hi);
      const int o3 = orientation(t.lo, t.hi, s.lo), o4 = orientation(t.lo, t.hi, s.hi);
      if (o1 * o2 < 0 && o3 * o4 < 0) return true;
      if (inside(s, t.lo) || inside(s, t.hi) || inside(t, s.lo) || inside(t, s.hi)) return true;
    }
  return false;
}

}  // namespace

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
  out.simple = !spiked && (out.convex || is_simple(out.ring));
  out.fills_once = out.simple || (!spiked && out.ring.size() >= 3 && !crosses_itself(out.ring) &&
                                  mt::fills_once(out.ring));
  return out;
}

}  // namespace mt
