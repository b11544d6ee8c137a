// Exact point tests against polygons and the candidate positions of the
// zero-width parts of a free set, for the placement of parts that fit exactly.
#include "nest/exact_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "nest/geometry.h"

namespace mt {

namespace {

struct Location {
  bool on_boundary = false;
  int winding = 0;
};

bool between(int64_t v, int64_t a, int64_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Winding number of the path around p, or on_boundary when p is on an edge.
Location locate(const Path64& path, const Point64& p) {
  Location at;
  const size_t n = path.size();
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = path[i];
    const Point64& b = path[i + 1 == n ? 0 : i + 1];
    const bool near = between(p.x, a.x, b.x) && between(p.y, a.y, b.y);
    const bool crosses = (a.y <= p.y) != (b.y <= p.y);
    if (!near && !crosses) continue;
    const int side = orientation(a, b, p);
    if (side == 0 && near) {
      at.on_boundary = true;
      return at;
    }
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0) ++at.winding;
    } else if (b.y <= p.y && side < 0) {
      --at.winding;
    }
  }
  return at;
}

// A stretch of a line parallel to an axis: the line's coordinate `at`, the
// extent lo..hi along it.
struct Span {
  int64_t at, lo, hi;
};

bool by_line(const Span& a, const Span& b) { return a.at != b.at ? a.at < b.at : a.lo < b.lo; }

// Lines along which the free set may have no width, as merged stretches:
// the given rectangle edges, and every stretch where two of the collinear
// edges overlap.
std::vector<Span> corridors(std::vector<Span> edges, std::vector<Span> lines, int64_t at_max,
                            int64_t along_max) {
  std::sort(edges.begin(), edges.end(), by_line);
  for (size_t i = 0; i < edges.size();) {
    size_t j = i + 1;
    int64_t reach = edges[i].hi;
    for (; j < edges.size() && edges[j].at == edges[i].at; ++j) {
      if (edges[j].lo < reach) lines.push_back({edges[j].at, edges[j].lo, std::min(edges[j].hi, reach)});
      reach = std::max(reach, edges[j].hi);
    }
    i = j;
  }
  std::erase_if(lines, [&](const Span& s) {
    return s.at < 0 || s.at > at_max || s.hi < 0 || s.lo > along_max;
  });
  std::sort(lines.begin(), lines.end(), by_line);
  std::vector<Span> merged;
  for (const Span& s : lines) {
    if (!merged.empty() && merged.back().at == s.at && s.lo <= merged.back().hi)
      merged.back().hi = std::max(merged.back().hi, s.hi);
    else
      merged.push_back(s);
  }
  return merged;
}

// True when `along` lies on one of the stretches of the line `at`.
bool on_corridor(const std::vector<Span>& lines, int64_t at, int64_t along) {
  auto it = std::upper_bound(lines.begin(), lines.end(), Span{at, along, along}, by_line);
  // The stretches of one line are merged and sorted by lo: only the last one
  // starting at or before `along` can hold it.
  if (it == lines.begin()) return false;
  --it;
  return it->at == at && it->lo <= along && along <= it->hi;
}

// The x at which the edge a-b (not horizontal) crosses the line y = c, when
// that is an integer; found in extended precision, then confirmed exactly.
bool crossing_x(const Point64& a, const Point64& b, int64_t c, int64_t& x) {
  if (a.x == b.x) {
    x = a.x;
    return true;
  }
  const long double t = static_cast<long double>(c - a.y) / static_cast<long double>(b.y - a.y);
  const long double at = static_cast<long double>(a.x) + t * static_cast<long double>(b.x - a.x);
  x = static_cast<int64_t>(std::llround(at));
  return between(x, a.x, b.x) && orientation(a, b, {x, c}) == 0;
}

// Points where the edges and the rectangle's edges meet
// the horizontal corridors, with x and y of every point exchanged when
// `swapped` (the same search for vertical ones).
using Edge = std::pair<Point64, Point64>;

void add_meetings(const std::vector<Span>& lines, const std::vector<Edge>& edges,
                  const Path64& rect, bool swapped, std::vector<Point64>& out) {
  if (lines.empty()) return;
  const auto look = [swapped](const Point64& p) { return swapped ? Point64{p.y, p.x} : p; };
  const auto visit = [&](const Point64& pa, const Point64& pb) {
    const Point64 a = look(pa);
    const Point64 b = look(pb);
    if (a.y == b.y) return;  // along the line: its ends are vertices already
    const int64_t low = std::min(a.y, b.y);
    const int64_t high = std::max(a.y, b.y);
    auto it = std::lower_bound(lines.begin(), lines.end(), low,
                               [](const Span& s, int64_t v) { return s.at < v; });
    for (; it != lines.end() && it->at <= high; ++it) {
      int64_t x = 0;
      if (crossing_x(a, b, it->at, x) && x >= it->lo && x <= it->hi)
        out.push_back(look({x, it->at}));
    }
  };
  for (const Edge& edge : edges) visit(edge.first, edge.second);
  for (size_t i = 0; i < rect.size(); ++i) visit(rect[i], rect[(i + 1) % rect.size()]);
}

}  // namespace

IndexedPaths index_paths(const Paths64& paths) {
  IndexedPaths out;
  out.paths = &paths;
  out.boxes.reserve(paths.size());
  for (const Path64& path : paths) {
    IndexedPaths::Box box{0, 0, -1, -1};  // empty paths get a box nothing is in
    if (!path.empty()) box = {path[0].x, path[0].y, path[0].x, path[0].y};
    for (const Point64& p : path) {
      box.min_x = std::min(box.min_x, p.x);
      box.min_y = std::min(box.min_y, p.y);
      box.max_x = std::max(box.max_x, p.x);
      box.max_y = std::max(box.max_y, p.y);
    }
    out.boxes.push_back(box);
  }
  return out;
}

bool strictly_inside_path(const IndexedPaths& paths, size_t k, const Point64& p) {
  const IndexedPaths::Box& b = paths.boxes[k];
  // A point on the box's border has outside points arbitrarily near.
  if (p.x <= b.min_x || p.x >= b.max_x || p.y <= b.min_y || p.y >= b.max_y) return false;
  const Location at = locate((*paths.paths)[k], p);
  return !at.on_boundary && at.winding != 0;
}

bool strictly_inside_a_path(const IndexedPaths& paths, const Point64& p, size_t& hint) {
  if (hint < paths.boxes.size() && strictly_inside_path(paths, hint, p)) return true;
  for (size_t k = 0; k < paths.boxes.size(); ++k)
    if (k != hint && strictly_inside_path(paths, k, p)) {
      hint = k;
      return true;
    }
  return false;
}

bool strictly_inside_a_path(const IndexedPaths& paths, const Point64& p) {
  size_t hint = paths.boxes.size();
  return strictly_inside_a_path(paths, p, hint);
}

std::vector<int> corner_turns(const Path64& outline) {
  const size_t n = outline.size();
  std::vector<int> turns(n, 0);
  const int own = area_sign(outline);
  if (n < 3 || own == 0) return turns;
  for (size_t i = 0; i < n; ++i) {
    const Point64& before = outline[(i + n - 1) % n];
    const Point64& next = outline[(i + 1) % n];
    turns[i] = orientation(before, outline[i], next) * own;
  }
  return turns;
}

bool corners_fit(const Path64& a, size_t i, const Path64& b, size_t j) {
  const auto dir = [](const Path64& path, size_t k, bool forward) {
    const size_t n = path.size();
    const Point64& from = path[k];
    const Point64& to = path[forward ? (k + 1) % n : (k + n - 1) % n];
    return Point64{to.x - from.x, to.y - from.y};
  };
  const auto same = [](const Point64& u, const Point64& v) {
    return orientation({0, 0}, u, v) == 0 &&
           (u.x > 0) == (v.x > 0) && (u.x < 0) == (v.x < 0) && (u.y > 0) == (v.y > 0) &&
           (u.y < 0) == (v.y < 0);
  };
  const Point64 a1 = dir(a, i, false), a2 = dir(a, i, true);
  const Point64 b1 = dir(b, j, false), b2 = dir(b, j, true);
  return (same(a1, b1) && same(a2, b2)) || (same(a1, b2) && same(a2, b1));
}

namespace {

// The edges of path that a point test needs for points in the box: those
// that reach the box's rows and do not lie wholly left of it
// (the winding number counts crossings of a ray to the right). Edges of
// other rows or left of the box cross no such ray and hold no such point.
Path64 edges_for_box(const Path64& path, const IndexedPaths::Box& box, std::vector<Point64>& ends) {
  Path64 starts;
  ends.clear();
  const size_t n = path.size();
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = path[i];
    const Point64& b = path[i + 1 == n ? 0 : i + 1];
    if (std::max(a.y, b.y) < box.min_y || std::min(a.y, b.y) > box.max_y || std::max(a.x, b.x) < box.min_x)
      continue;
    starts.push_back(a);
    ends.push_back(b);
  }
  return starts;
}

// Whether p lies strictly inside the region whose relevant edges are
// starts[i]-ends[i] (edges_for_box), by the winding number.
bool strictly_inside_edges(const Path64& starts, const std::vector<Point64>& ends, const Point64& p) {
  int winding = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const Point64& a = starts[i];
    const Point64& b = ends[i];
    const bool near = between(p.x, a.x, b.x) && between(p.y, a.y, b.y);
    const bool crosses = (a.y <= p.y) != (b.y <= p.y);
    if (!near && !crosses) continue;
    const int side = orientation(a, b, p);
    if (side == 0 && near) return false;
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0) ++winding;
    } else if (b.y <= p.y && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

}  // namespace

bool outlines_apart(const Path64& a, const Point64& at_a, const Path64& b, const Point64& at_b) {
  const Paths64 moved_a = translate_paths({a}, at_a.x, at_a.y);
  const Paths64 moved_b = translate_paths({b}, at_b.x, at_b.y);
  const IndexedPaths in_a = index_paths(moved_a);
  const IndexedPaths in_b = index_paths(moved_b);
  // Only where the boxes overlap can they share area.
  const IndexedPaths::Box& ba = in_a.boxes[0];
  const IndexedPaths::Box& bb = in_b.boxes[0];
  const IndexedPaths::Box common{std::max(ba.min_x, bb.min_x), std::max(ba.min_y, bb.min_y),
                                 std::min(ba.max_x, bb.max_x), std::min(ba.max_y, bb.max_y)};
  if (common.min_x >= common.max_x || common.min_y >= common.max_y) return true;
  // A vertex of one strictly inside the other settles it without the
  // boolean operation; such a vertex lies strictly inside the other's box
  // and in the common one.
  const auto inside_box = [](const IndexedPaths::Box& box, const Point64& v) {
    return v.x > box.min_x && v.x < box.max_x && v.y > box.min_y && v.y < box.max_y;
  };
  std::vector<Point64> ends;
  Path64 starts = edges_for_box(moved_b[0], common, ends);
  for (const Point64& v : moved_a[0])
    if (inside_box(bb, v) && strictly_inside_edges(starts, ends, v)) return false;
  starts = edges_for_box(moved_a[0], common, ends);
  for (const Point64& v : moved_b[0])
    if (inside_box(ba, v) && strictly_inside_edges(starts, ends, v)) return false;
  const double whole = std::fabs(signed_area(moved_a[0]));
  double kept = 0;
  for (const Path64& path : Difference(moved_a, moved_b))
    kept += signed_area(path);
  return kept == whole;
}

bool parts_apart(NestContext& context, int32_t a, const Point64& at_a, int32_t b, const Point64& at_b) {
  CornerFitCache& cache = context.corner_fits;
  const CornerFitKey key{nfp_key(a, b), checked_sub(at_b.x, at_a.x), checked_sub(at_b.y, at_a.y)};
  {
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto it = cache.apart.find(key);
    if (it != cache.apart.end()) return it->second;
  }
  const bool apart = outlines_apart(context.parts[static_cast<size_t>(a)].outline, {0, 0},
                                    context.parts[static_cast<size_t>(b)].outline, {key.dx, key.dy});
  const std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.apart.emplace(key, apart).first->second;
}

bool in_closed_region(const IndexedPaths& paths, const Point64& p) {
  int winding = 0;
  for (size_t k = 0; k < paths.boxes.size(); ++k) {
    const IndexedPaths::Box& b = paths.boxes[k];
    if (p.x < b.min_x || p.x > b.max_x || p.y < b.min_y || p.y > b.max_y) continue;
    const Location at = locate((*paths.paths)[k], p);
    if (at.on_boundary) return true;
    winding += at.winding;
  }
  return winding != 0;
}

std::vector<Point64> exact_fit_candidates(int64_t dx, int64_t dy, int64_t max_x, int64_t max_y,
                                          const Paths64& obstacles) {
  max_x = std::min(max_x, dx);
  max_y = std::min(max_y, dy);
  const Path64 rect{{0, 0}, {dx, 0}, {dx, dy}, {0, dy}};
  const auto wanted = [&](const Point64& p) {
    return p.x >= 0 && p.y >= 0 && p.x <= max_x && p.y <= max_y;
  };
  std::vector<Point64> out;
  for (const Point64& p : rect)
    if (wanted(p)) out.push_back(p);
  // Only edges that reach the wanted box can give a point in it.
  std::vector<Edge> near;
  std::vector<Point64> vertices;
  std::vector<Span> horizontal, vertical;
  for (const Path64& path : obstacles) {
    for (size_t i = 0; i < path.size(); ++i) {
      const Point64& a = path[i];
      const Point64& b = path[i + 1 == path.size() ? 0 : i + 1];
      if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) > max_x || std::max(a.y, b.y) < 0 ||
          std::min(a.y, b.y) > max_y)
        continue;
      if (wanted(a)) vertices.push_back(a);
      near.emplace_back(a, b);
      if (a.y == b.y && a.x != b.x) horizontal.push_back({a.y, std::min(a.x, b.x), std::max(a.x, b.x)});
      if (a.x == b.x && a.y != b.y) vertical.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  const std::vector<Span> rows =
      corridors(std::move(horizontal), {{0, 0, dx}, {dy, 0, dx}}, max_y, max_x);
  const std::vector<Span> columns =
      corridors(std::move(vertical), {{0, 0, dy}, {dx, 0, dy}}, max_x, max_y);
  // Where the obstacles' edges are parallel to the axes, the free set has no
  // width only along a corridor; a vertex elsewhere is inside the obstacles
  // or a vertex of the free region.
  for (const Point64& v : vertices)
    if (on_corridor(rows, v.y, v.x) || on_corridor(columns, v.x, v.y)) out.push_back(v);
  add_meetings(rows, near, rect, false, out);
  add_meetings(columns, near, rect, true, out);
  std::erase_if(out, [&](const Point64& p) { return !wanted(p); });
  return out;
}

}  // namespace mt
