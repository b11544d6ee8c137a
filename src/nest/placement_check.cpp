// The exact overlap test of placed outlines, and the measure of what the
// grid's rounding may leave where it fails.
#include "nest/placement_check.h"

#include <algorithm>
#include <stdexcept>

#include "frame/checked_int.h"
#include "nest/nfp.h"

namespace mt {

namespace {

// Coordinates are doubled for the midpoints of edges; every difference of
// doubled coordinates then still fits 64 bits.
constexpr int64_t kLargest = int64_t{1} << 60;

Box box_of(const Path64& ring) {
  Box b{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const Point64& p : ring) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

Path64 moved(const Path64& ring, Point64 d) {
  Path64 out;
  out.reserve(ring.size());
  for (const Point64& p : ring) {
    const Point64 q{checked_add(p.x, d.x), checked_add(p.y, d.y)};
    if (q.x < -kLargest || q.x > kLargest || q.y < -kLargest || q.y > kLargest)
      throw std::range_error("placed outline beyond the overlap test's range");
    out.push_back(q);
  }
  return out;
}

// p, known to lie on the line through a and b, lies on the closed segment.
bool within(Point64 a, Point64 b, Point64 p) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

enum class Where { outside, boundary, inside };

// Where the point whose doubled coordinates are p2 lies against the ring.
Where locate_doubled(const Path64& ring, Point64 p2) {
  int winding = 0;
  const size_t n = ring.size();
  for (size_t k = 0; k < n; ++k) {
    const Point64 u{2 * ring[k].x, 2 * ring[k].y};
    const Point64 v{2 * ring[(k + 1) % n].x, 2 * ring[(k + 1) % n].y};
    const int o = orientation(u, v, p2);
    if (o == 0 && within(u, v, p2)) return Where::boundary;
    if (u.y <= p2.y) {
      if (v.y > p2.y && o > 0) ++winding;
    } else if (v.y <= p2.y && o < 0) {
      --winding;
    }
  }
  return winding != 0 ? Where::inside : Where::outside;
}

// Where one boundary meets the other outline without crossing it.
struct Touches {
  std::vector<std::vector<Point64>> inner;  // per edge: the other's vertices inside it
  std::vector<char> vertex;                 // per vertex: on the other's boundary
  explicit Touches(size_t n) : inner(n), vertex(n, 0) {}
};

struct Edge {
  int64_t lo_x, hi_x, lo_y, hi_y;
  uint32_t index;
  bool of_b;
};

void gather_edges(const Path64& ring, bool of_b, const Box& near, std::vector<Edge>& out) {
  const size_t n = ring.size();
  for (size_t k = 0; k < n; ++k) {
    const Point64 p = ring[k], q = ring[(k + 1) % n];
    const Edge e{std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y),
                 static_cast<uint32_t>(k), of_b};
    if (e.hi_x < near.x0 || e.lo_x > near.x1 || e.hi_y < near.y0 || e.lo_y > near.y1) continue;
    out.push_back(e);
  }
}

// True when a stretch of ring's boundary lies strictly inside `other`. The
// boundary passes from outside to inside only where it crosses the other's
// (ruled out before) or touches it, so one point beside each touch, or one
// vertex when there is none, settles it.
bool boundary_enters(const Path64& ring, Touches& touches, const Path64& other, const Box& other_box) {
  const auto inside = [&](Point64 p2) {
    if (p2.x <= 2 * other_box.x0 || p2.x >= 2 * other_box.x1 || p2.y <= 2 * other_box.y0 ||
        p2.y >= 2 * other_box.y1)
      return false;
    return locate_doubled(other, p2) == Where::inside;
  };
  const size_t n = ring.size();
  bool touched = false;
  std::vector<Point64> stops;
  for (size_t i = 0; i < n; ++i) {
    const Point64 p = ring[i], q = ring[(i + 1) % n];
    std::vector<Point64>& inner = touches.inner[i];
    if (inner.empty() && !touches.vertex[i] && !touches.vertex[(i + 1) % n]) continue;
    touched = true;
    // Along the edge from p to q.
    const bool by_x = p.x != q.x;
    const bool forward = by_x ? p.x < q.x : p.y < q.y;
    std::sort(inner.begin(), inner.end(), [&](Point64 u, Point64 v) {
      const int64_t ku = by_x ? u.x : u.y, kv = by_x ? v.x : v.y;
      return forward ? ku < kv : ku > kv;
    });
    stops.assign(1, p);
    stops.insert(stops.end(), inner.begin(), inner.end());
    stops.push_back(q);
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
      const Point64 u = stops[k], v = stops[k + 1];
      if (u == v) continue;
      const bool starts_at_touch = k > 0 || touches.vertex[i];
      const bool ends_at_touch = k + 2 < stops.size() || touches.vertex[(i + 1) % n];
      const bool at_touch = starts_at_touch || ends_at_touch;
      if (at_touch && inside({u.x + v.x, u.y + v.y})) return true;
    }
  }
  return !touched && inside({2 * ring[0].x, 2 * ring[0].y});
}

bool rings_apart(const Path64& a, const Path64& b) {
  const Box ba = box_of(a), bb = box_of(b);
  const Box near{std::max(ba.x0, bb.x0), std::max(ba.y0, bb.y0), std::min(ba.x1, bb.x1),
                 std::min(ba.y1, bb.y1)};
  if (near.x0 >= near.x1 || near.y0 >= near.y1) return true;
  const int sa = area_sign(a), sb = area_sign(b);
  if (sa == 0 || sb == 0) return true;
  std::vector<Edge> edges;
  gather_edges(a, false, near, edges);
  gather_edges(b, true, near, edges);
  std::sort(edges.begin(), edges.end(), [](const Edge& u, const Edge& v) { return u.lo_x < v.lo_x; });
  Touches ta(a.size()), tb(b.size());
  const size_t na = a.size(), nb = b.size();
  for (size_t s = 0; s < edges.size(); ++s) {
    for (size_t t = s + 1; t < edges.size() && edges[t].lo_x <= edges[s].hi_x; ++t) {
      if (edges[s].of_b == edges[t].of_b) continue;
      const Edge& ea = edges[s].of_b ? edges[t] : edges[s];
      const Edge& eb = edges[s].of_b ? edges[s] : edges[t];
      if (ea.hi_y < eb.lo_y || eb.hi_y < ea.lo_y) continue;
      const size_t i = ea.index, j = eb.index;
      const Point64 p = a[i], q = a[(i + 1) % na], r = b[j], u = b[(j + 1) % nb];
      const int o1 = orientation(p, q, r), o2 = orientation(p, q, u);
      const int o3 = orientation(r, u, p), o4 = orientation(r, u, q);
      if (o1 * o2 < 0 && o3 * o4 < 0) return false;
      if (o1 == 0 && o2 == 0) {
        // Along one line: where they share a stretch, the interiors lie on
        // one side when the edges run the same way round their outlines.
        const bool by_x = p.x != q.x;
        const int64_t lo = std::max(by_x ? ea.lo_x : ea.lo_y, by_x ? eb.lo_x : eb.lo_y);
        const int64_t hi = std::min(by_x ? ea.hi_x : ea.hi_y, by_x ? eb.hi_x : eb.hi_y);
        const bool same_way = by_x ? (p.x < q.x) == (r.x < u.x) : (p.y < q.y) == (r.y < u.y);
        if (hi > lo && same_way == (sa == sb)) return false;
      }
      const auto touch = [](Touches& on, size_t edge, Point64 from, Point64 to, Point64 v) {
        if (v != from && v != to) on.inner[edge].push_back(v);
      };
      if (o1 == 0 && within(p, q, r)) {
        tb.vertex[j] = 1;
        touch(ta, i, p, q, r);
      }
      if (o2 == 0 && within(p, q, u)) {
        tb.vertex[(j + 1) % nb] = 1;
        touch(ta, i, p, q, u);
      }
      if (o3 == 0 && within(r, u, p)) {
        ta.vertex[i] = 1;
        touch(tb, j, r, u, p);
      }
      if (o4 == 0 && within(r, u, q)) {
        ta.vertex[(i + 1) % na] = 1;
        touch(tb, j, r, u, q);
      }
    }
  }
  return !boundary_enters(a, ta, b, bb) && !boundary_enters(b, tb, a, ba);
}

// True when the piece of overlap lies between an edge of a and an edge of
// b that face each other parallel to an axis, with the piece's inside
// between them.
bool faces_across(const Path64& piece, const Path64& a, const Path64& b) {
  struct Run {
    int64_t at, from, to;  // the line, and the stretch along it in the edge's direction
  };
  const size_t n = piece.size();
  for (const bool horizontal : {true, false}) {
    std::vector<Run> runs;
    for (size_t k = 0; k < n; ++k) {
      const Point64 p = piece[k], q = piece[(k + 1) % n];
      if (horizontal && p.y == q.y && p.x != q.x) runs.push_back({p.y, p.x, q.x});
      if (!horizontal && p.x == q.x && p.y != q.y) runs.push_back({p.x, p.y, q.y});
    }
    for (const Run& u : runs) {
      for (const Run& v : runs) {
        // Counter-clockwise: the inside lies left of each edge, so an edge
        // running forward along the axis has it on the side of the other.
        if (!(u.from < u.to && v.from > v.to) || u.at == v.at) continue;
        const int64_t lo = std::max(u.from, v.to), hi = std::min(u.to, v.from);
        if (hi <= lo) continue;
        const bool forward_below = horizontal ? u.at < v.at : u.at > v.at;
        if (!forward_below) continue;
        const auto point = [&](int64_t across2) {
          return horizontal ? Point64{lo + hi, across2} : Point64{across2, lo + hi};
        };
        if (locate_doubled(piece, point(u.at + v.at)) != Where::inside) continue;
        const Point64 on_u = point(2 * u.at), on_v = point(2 * v.at);
        if ((locate_doubled(a, on_u) == Where::boundary && locate_doubled(b, on_v) == Where::boundary) ||
            (locate_doubled(b, on_u) == Where::boundary && locate_doubled(a, on_v) == Where::boundary))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

bool simple_outlines_apart(const Path64& a, const Path64& b, Point64 d) {
  if (a.size() < 3 || b.size() < 3) return true;
  return rings_apart(moved(a, {0, 0}), moved(b, d));
}

bool outlines_clear(const Path64& a, const Path64& b, Point64 d, bool simple) {
  if (a.size() < 3 || b.size() < 3) return true;
  const Path64 mb = moved(b, d);
  const Box ba = box_of(a), bb = box_of(mb);
  if (std::max(ba.x0, bb.x0) >= std::min(ba.x1, bb.x1) ||
      std::max(ba.y0, bb.y0) >= std::min(ba.y1, bb.y1))
    return true;
  if (simple && rings_apart(moved(a, {0, 0}), mb)) return true;
  for (const Path64& piece : Intersection({a}, {mb})) {
    if (area_sign(piece) <= 0) continue;
    if (!offset_outline(piece, -kRoundingDepth, 0).empty()) return false;
    if (faces_across(piece, a, mb)) return false;
  }
  return true;
}

bool placement_clear(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                     int64_t x, int64_t y) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const PartExtent& mine = part.extent;
  const auto at = [](int64_t u, int64_t v) { return Int128(u) + Int128(v); };
  const PreparedOutline* moving = nullptr;
  for (const Placement& q : placements) {
    const NestPart& other = context.parts[static_cast<size_t>(q.part)];
    const PartExtent& e = other.extent;
    if (at(x, mine.left) >= at(q.x, e.right) || at(q.x, e.left) >= at(x, mine.right) ||
        at(y, mine.bottom) >= at(q.y, e.top) || at(q.y, e.bottom) >= at(y, mine.top))
      continue;
    if (moving == nullptr) moving = &part_outline(context, p);
    const PreparedOutline& fixed = part_outline(context, q.part);
    const bool simple = moving->simple && fixed.simple;
    const Point64 d{checked_sub(x, q.x), checked_sub(y, q.y)};
    if (!outlines_clear(simple ? fixed.ring : other.outline, simple ? moving->ring : part.outline, d,
                        simple))
      return false;
  }
  return true;
}

bool layout_clear(NestContext& context, const PackResult& layout) {
  std::vector<size_t> placed;
  for (size_t i = 0; i < layout.part.size(); ++i)
    if (layout.part[i] >= 0) placed.push_back(i);
  // By sheet, then from the left, so that only pieces whose extents reach
  // across each other's x are paired.
  const auto left = [&](size_t i) {
    return Int128(layout.x[i]) + Int128(context.parts[static_cast<size_t>(layout.part[i])].extent.left);
  };
  const auto right = [&](size_t i) {
    return Int128(layout.x[i]) + Int128(context.parts[static_cast<size_t>(layout.part[i])].extent.right);
  };
  std::sort(placed.begin(), placed.end(), [&](size_t i, size_t j) {
    return layout.sheet[i] != layout.sheet[j] ? layout.sheet[i] < layout.sheet[j] : left(i) < left(j);
  });
  for (size_t a = 0; a < placed.size(); ++a) {
    const size_t i = placed[a];
    for (size_t b = a + 1; b < placed.size(); ++b) {
      const size_t j = placed[b];
      if (layout.sheet[j] != layout.sheet[i] || left(j) >= right(i)) break;
      if (!placement_clear(context, {{layout.part[i], layout.x[i], layout.y[i]}}, layout.part[j],
                           layout.x[j], layout.y[j]))
        return false;
    }
  }
  return true;
}

}  // namespace mt
