// Outer boundaries of Minkowski sums without a union: the reduced
// convolution holds the boundary, and a walk that keeps the unbounded face
// on its right follows it from the lowest point, stopping only where another
// segment meets the one it is on. Crossings are found through a uniform grid
// and decided exactly (rationals of 64-bit integers compared by 128-bit
// products); only the vertices handed out are rounded.
#include "nest/nfp_outer_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "frame/checked_int.h"
#include "nest/nfp_outline.h"

namespace mt {

namespace {

// Calls visit(from, to) for each segment of the reduced convolution of a and
// c, in a fixed order, until it returns false; false when it did.
template <typename Visit>
bool for_each_reduced(const Path64& a, const Path64& c, Visit&& visit) {
  const auto pass = [&visit](const Path64& p, const Path64& q) {
    const size_t n = p.size(), m = q.size();
    for (size_t j = 0; j < m; ++j) {
      const Point64 in = edge(q[(j + m - 1) % m], q[j]);
      const Point64 turn_out = edge(q[j], q[(j + 1) % m]);
      if (cross(in, turn_out) <= 0) continue;
      for (size_t i = 0; i < n; ++i) {
        const Point64 e = edge(p[i], p[(i + 1) % n]);
        if (cross(in, e) < 0 || cross(e, turn_out) < 0) continue;
        const Point64& s = p[i];
        const Point64& t = p[(i + 1) % n];
        if (!visit(Point64{s.x + q[j].x, s.y + q[j].y}, Point64{t.x + q[j].x, t.y + q[j].y}))
          return false;
      }
    }
    return true;
  };
  if (a.size() < 3 || c.size() < 3) return true;
  return pass(a, c) && pass(c, a);
}

}  // namespace

std::vector<Segment64> reduced_convolution(const Path64& a, const Path64& c, size_t limit) {
  std::vector<Segment64> out;
  for_each_reduced(a, c, [&out, limit](Point64 from, Point64 to) {
    if (out.size() >= limit) throw std::length_error("reduced convolution too large");
    out.push_back({from, to});
    return true;
  });
  return out;
}

bool reduced_convolution_exceeds(const Path64& a, const Path64& c, size_t count) {
  size_t seen = 0;
  return !for_each_reduced(a, c, [&seen, count](Point64, Point64) { return ++seen <= count; });
}

namespace {

// Segments are registered in every cell they pass within this many units
// of, so that a point computed a little off a segment still finds it.
constexpr double kPad = 1.0;

struct Grid {
  double x0 = 0, y0 = 0, cell = 1;
  int64_t nx = 1, ny = 1;
  std::vector<uint32_t> start;  // nx * ny + 1 offsets into items
  std::vector<uint32_t> items;  // segment indices, cell by cell

  int64_t column(double x) const {
    return std::clamp<int64_t>(static_cast<int64_t>(std::floor((x - x0) / cell)), 0, nx - 1);
  }
  int64_t row(double y) const {
    return std::clamp<int64_t>(static_cast<int64_t>(std::floor((y - y0) / cell)), 0, ny - 1);
  }
};

// Calls visit(cell) for every cell within kPad of the points s + t d for t
// in [t_from, 1], slab by slab along the axis the segment runs most along,
// and after each slab done(t) with the t at which the segment leaves it;
// stops when done returns true.
template <class Visit, class Done>
void walk_cells(const Grid& g, double sx, double sy, double dx, double dy, double t_from, Visit visit,
                Done done) {
  const bool major_x = std::abs(dx) >= std::abs(dy);
  const double ms = ((major_x ? sx : sy) - (major_x ? g.x0 : g.y0)) / g.cell;
  const double md = (major_x ? dx : dy) / g.cell;
  const double ns = ((major_x ? sy : sx) - (major_x ? g.y0 : g.x0)) / g.cell;
  const double nd = (major_x ? dy : dx) / g.cell;
  const int64_t mcount = major_x ? g.nx : g.ny, ncount = major_x ? g.ny : g.nx;
  const double pad = kPad / g.cell;
  const double m_from = ms + t_from * md, m_to = ms + md;
  const int64_t step = md >= 0 ? 1 : -1;
  const int64_t k_first = static_cast<int64_t>(std::floor(m_from - static_cast<double>(step) * pad));
  const int64_t k_last = static_cast<int64_t>(std::floor(m_to + static_cast<double>(step) * pad));
  for (int64_t k = k_first;; k += step) {
    if (k >= 0 && k < mcount) {
      // The part of the segment within this slab (padded), as a range of t.
      double ta = t_from, tb = 1.0;
      if (md != 0) {
        const double lo = (static_cast<double>(k) - pad - ms) / md;
        const double hi = (static_cast<double>(k + 1) + pad - ms) / md;
        ta = std::max(ta, std::min(lo, hi));
        tb = std::min(tb, std::max(lo, hi));
      }
      if (ta <= tb) {
        const double na = ns + ta * nd, nb = ns + tb * nd;
        const int64_t r0 = std::clamp<int64_t>(static_cast<int64_t>(std::floor(std::min(na, nb) - pad)), 0, ncount - 1);
        const int64_t r1 = std::clamp<int64_t>(static_cast<int64_t>(std::floor(std::max(na, nb) + pad)), 0, ncount - 1);
        if (nd >= 0) {
          for (int64_t r = r0; r <= r1; ++r) visit(major_x ? r * g.nx + k : k * g.nx + r);
        } else {
          for (int64_t r = r1; r >= r0; --r) visit(major_x ? r * g.nx + k : k * g.nx + r);
        }
      }
      const double exit = md == 0 ? 1.0 : (static_cast<double>(step > 0 ? k + 1 : k) - ms) / md;
      if (done(exit)) return;
    }
    if (k == k_last) return;
  }
}

Grid build_grid(const std::vector<Segment64>& segs) {
  Grid g;
  int64_t min_x = segs[0].from.x, max_x = min_x, min_y = segs[0].from.y, max_y = min_y;
  double length = 0;
  for (const Segment64& s : segs) {
    for (const Point64& p : {s.from, s.to}) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
    length += std::abs(static_cast<double>(s.to.x - s.from.x)) +
              std::abs(static_cast<double>(s.to.y - s.from.y));
  }
  const double n = static_cast<double>(segs.size());
  const double w = static_cast<double>(max_x - min_x) + 1, h = static_cast<double>(max_y - min_y) + 1;
  // A few cells per segment on average, and no more cells than about four
  // per segment.
  g.cell = std::max({length / (6 * n), std::sqrt(w * h / (4 * n + 1024)), 4.0});
  g.x0 = static_cast<double>(min_x) - 2 * kPad;
  g.y0 = static_cast<double>(min_y) - 2 * kPad;
  g.nx = static_cast<int64_t>((w + 4 * kPad) / g.cell) + 1;
  g.ny = static_cast<int64_t>((h + 4 * kPad) / g.cell) + 1;
  const size_t cells = static_cast<size_t>(g.nx * g.ny);
  std::vector<uint32_t> count(cells + 1, 0);
  const auto each = [&](auto visit) {
    for (size_t i = 0; i < segs.size(); ++i) {
      const Segment64& s = segs[i];
      walk_cells(
          g, static_cast<double>(s.from.x), static_cast<double>(s.from.y),
          static_cast<double>(s.to.x - s.from.x), static_cast<double>(s.to.y - s.from.y), 0.0,
          [&](int64_t cell) { visit(static_cast<size_t>(cell), static_cast<uint32_t>(i)); },
          [](double) { return false; });
    }
  };
  each([&](size_t cell, uint32_t) { ++count[cell + 1]; });
  for (size_t k = 0; k < cells; ++k) count[k + 1] += count[k];
  g.start = count;
  g.items.resize(count[cells]);
  each([&](size_t cell, uint32_t i) { g.items[count[cell]++] = i; });
  return g;
}

// A segment walked from one end: start + t dir for t in [0, 1].
struct Oriented {
  uint32_t seg = 0;
  bool reversed = false;
};

// A vertex of the arrangement: an end of a segment, or the crossing of the
// segments base and other (not parallel) at base.from + (tn / den) (base.to
// - base.from), den > 0.
struct Vertex {
  bool exact = true;
  Point64 p;
  uint32_t base = 0, other = 0;
  int64_t tn = 0, den = 1;
};

// A parameter t = tn / den along an oriented segment, den > 0.
struct Param {
  int64_t tn = 0, den = 1;
};

bool less(Param a, Param b) { return wide_mul(a.tn, b.den) < wide_mul(b.tn, a.den); }

struct Walk {
  const std::vector<Segment64>& segs;
  const Grid& grid;

  Point64 start(Oriented o) const { return o.reversed ? segs[o.seg].to : segs[o.seg].from; }
  Point64 end(Oriented o) const { return o.reversed ? segs[o.seg].from : segs[o.seg].to; }
  Point64 dir(Oriented o) const { return edge(start(o), end(o)); }
  Point64 delta(uint32_t s) const { return edge(segs[s].from, segs[s].to); }

  // Where the line through start(o) along dir(o) meets the line of segment
  // z (not parallel to it), as a parameter along o.
  Param crossing(Oriented o, uint32_t z) const {
    const Point64 d = dir(o), dz = delta(z);
    int64_t den = cross(d, dz);
    int64_t tn = cross(edge(start(o), segs[z].from), dz);
    if (den < 0) {
      den = -den;
      tn = -tn;
    }
    return {tn, den};
  }

  // The parameter of v along o, which passes through it.
  Param param(Oriented o, const Vertex& v) const {
    const Point64 d = dir(o);
    if (v.exact) return {dot(edge(start(o), v.p), d), dot(d, d)};
    return crossing(o, cross(d, delta(v.base)) != 0 ? v.base : v.other);
  }

  Point64 rounded(const Vertex& v) const {
    if (v.exact) return v.p;
    const Segment64& b = segs[v.base];
    const double t = static_cast<double>(v.tn) / static_cast<double>(v.den);
    return {b.from.x + std::llround(t * static_cast<double>(b.to.x - b.from.x)),
            b.from.y + std::llround(t * static_cast<double>(b.to.y - b.from.y))};
  }

  // Whether segment w passes through v; *at_from and *at_to tell whether v
  // is one of its ends.
  bool contains(uint32_t w, const Vertex& v, bool* at_from, bool* at_to) const {
    const Point64 dw = delta(w);
    const int64_t len = dot(dw, dw);
    if (v.exact) {
      const Point64 r = edge(segs[w].from, v.p);
      if (cross(dw, r) != 0) return false;
      const int64_t along = dot(dw, r);
      if (along < 0 || along > len) return false;
      *at_from = along == 0;
      *at_to = along == len;
      return true;
    }
    const Segment64& b = segs[v.base];
    const Point64 db = delta(v.base);
    const Point64 r = edge(segs[w].from, b.from);
    if (wide_mul(cross(dw, r), v.den) + wide_mul(v.tn, cross(dw, db)) != Int128(0)) return false;
    const Int128 along = wide_mul(dot(dw, r), v.den) + wide_mul(v.tn, dot(dw, db));
    const Int128 full = wide_mul(len, v.den);
    if (along < Int128(0) || along > full) return false;
    *at_from = along == Int128(0);
    *at_to = along == full;
    return true;
  }

  // The first vertex after parameter from along o where another segment
  // meets it (ends of segments that run along o change no way out there),
  // or the end of o. *through receives the segments that may pass through
  // it: o, those that meet o there, and those that run along o.
  Vertex next_vertex(Oriented o, Param from, std::vector<uint32_t>* through) const {
    const Point64 s = start(o), d = dir(o);
    Param best{1, 1};
    Vertex found;
    found.p = end(o);
    bool have = false;
    hits_.clear();
    through->assign(1, o.seg);
    // Parameters in doubles are within 2^-52 of the exact ones: only near
    // ties is the exact comparison needed.
    const double from_d = static_cast<double>(from.tn) / static_cast<double>(from.den);
    double best_d = 1.0;
    const auto offer = [&](Param t, const Vertex& v, uint32_t w) {
      const double t_d = static_cast<double>(t.tn) / static_cast<double>(t.den);
      if (t_d < from_d - 1e-12 || (have && t_d > best_d + 1e-12)) return;
      if (!less(from, t) || (have && less(best, t))) return;
      hits_.push_back({t, w});
      if (have && !less(t, best)) return;
      best = t;
      best_d = t_d;
      found = v;
      have = true;
    };
    walk_cells(
        grid, static_cast<double>(s.x), static_cast<double>(s.y), static_cast<double>(d.x),
        static_cast<double>(d.y), static_cast<double>(from.tn) / static_cast<double>(from.den),
        [&](int64_t cell) {
          for (uint32_t k = grid.start[static_cast<size_t>(cell)];
               k < grid.start[static_cast<size_t>(cell) + 1]; ++k) {
            const uint32_t w = grid.items[k];
            if (w == o.seg) continue;
            const Point64 dw = delta(w);
            const Point64 r = edge(s, segs[w].from);
            int64_t den = cross(d, dw);
            if (den != 0) {
              int64_t tn = cross(r, dw), sn = cross(r, d);
              if (den < 0) {
                den = -den;
                tn = -tn;
                sn = -sn;
              }
              if (sn < 0 || sn > den || tn < 0 || tn > den) continue;
              Vertex v;
              if (sn == 0 || sn == den) {
                v.p = sn == 0 ? segs[w].from : segs[w].to;
              } else if (tn == den) {
                v.p = end(o);
              } else {
                v.exact = false;
                v.base = o.seg;
                v.other = w;
                v.tn = o.reversed ? den - tn : tn;
                v.den = den;
              }
              offer({tn, den}, v, w);
            } else if (cross(r, d) == 0) {
              // One running along o turns nowhere off it: only where it
              // passes the vertex found does it offer a way on.
              through->push_back(w);
            }
          }
        },
        [&](double exit) {
          return have && best_d < exit - 1e-9;
        });
    for (const auto& [t, w] : hits_)
      if (wide_mul(t.tn, best.den) == wide_mul(best.tn, t.den)) through->push_back(w);
    return found;
  }

  mutable std::vector<std::pair<Param, uint32_t>> hits_;
};

int half_from(Point64 b, Point64 g) {
  const int64_t c = cross(b, g);
  return c > 0 || (c == 0 && dot(b, g) < 0) ? 0 : 1;
}

// Whether g comes before h turning counter-clockwise from b (b itself
// coming last).
bool turns_first(Point64 b, Point64 g, Point64 h) {
  const int hg = half_from(b, g), hh = half_from(b, h);
  if (hg != hh) return hg < hh;
  return cross(g, h) > 0;
}

}  // namespace

Path64 outer_face(const std::vector<Segment64>& segs) {
  if (segs.empty()) return {};
  const Grid grid = build_grid(segs);
  const Walk walk{segs, grid, {}};
  Point64 lowest = segs[0].from;
  for (const Segment64& s : segs)
    for (const Point64& p : {s.from, s.to})
      if (p.y < lowest.y || (p.y == lowest.y && p.x < lowest.x)) lowest = p;

  Vertex at;
  at.p = lowest;
  Point64 back{-1, 0};  // nothing leaves the lowest, leftmost point westwards
  Path64 path;
  // Every segment through the lowest point starts or ends there.
  std::vector<uint32_t> through;
  for (uint32_t i = 0; i < segs.size(); ++i)
    if (segs[i].from == lowest || segs[i].to == lowest) through.push_back(i);
  const size_t max_steps = 4 * grid.items.size() + 64;
  for (size_t steps = 0; steps < max_steps; ++steps) {
    // The segments through the vertex, and the way out that turns first
    // counter-clockwise from the way back: the unbounded face stays right.
    const Point64 q = walk.rounded(at);
    Oriented next;
    Point64 out_dir{0, 0};
    bool have = false;
    for (const uint32_t w : through) {
      bool at_from = false, at_to = false;
      if (!walk.contains(w, at, &at_from, &at_to)) continue;
      for (const bool reversed : {false, true}) {
        if (reversed ? at_from : at_to) continue;
        const Oriented o{w, reversed};
        const Point64 d = walk.dir(o);
        if (!have || turns_first(back, d, out_dir)) {
          next = o;
          out_dir = d;
          have = true;
        }
      }
    }
    if (!have) return {};
    if (path.empty() || !same_direction(out_dir, Point64{-back.x, -back.y})) {
      if (path.empty() || path.back() != q) path.push_back(q);
    }
    const Vertex v = walk.next_vertex(next, walk.param(next, at), &through);
    at = v;
    back = {-out_dir.x, -out_dir.y};
    if (at.exact && at.p == lowest) return path;
  }
  return {};
}

}  // namespace mt
