// No-fit polygons: the Minkowski sum of the stationary outline and the
// mirrored moving one, by the cheapest method that gives the same region,
// and the cache lookup around it.
#include "nest/nfp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "nest/nfp_convex.h"
#include "nest/nfp_convolution.h"
#include "nest/nfp_core.h"
#include "nest/nfp_outer_face.h"

namespace mt {

namespace {

// Every NFP vertex is a difference of a point of a and one of b; the
// extreme differences come from the extents.
void check_nfp_range(const PreparedOutline& a, const PreparedOutline& b) {
  check_polygon_range({{{a.max_x - b.min_x, a.max_y - b.min_y}, {a.min_x - b.max_x, a.min_y - b.max_y}}});
}

// The paths of a union that are not holes, in the union's order.
Paths64 solid_paths(Paths64 united) {
  Paths64 result;
  result.reserve(united.size());
  for (Path64& path : united)
    if (area_sign(path) >= 0) result.push_back(std::move(path));
  return result;
}

// Where a ring meets itself other than at the common vertex of two
// neighbouring edges: two edges crossing, each strictly inside the other
// (split at the grid point nearest the crossing), or a vertex on another
// edge or on another vertex (split there, exactly).
struct Meeting {
  enum Kind { none, crossing, touch } kind = none;
  // crossing: the edges i < j, parting at the grid point `at`. touch: one
  // loop is the vertices [i, j), the other those of [0, k) and [l, n).
  size_t i = 0, j = 0, k = 0, l = 0;
  Point64 at;
};

Meeting find_meeting(const Path64& ring) {
  const size_t n = ring.size();
  struct Span {
    int64_t lo_x, hi_x;
    size_t index;
  };
  std::vector<Span> spans(n);
  for (size_t k = 0; k < n; ++k) {
    const Point64 a = ring[k], b = ring[(k + 1) % n];
    spans[k] = {std::min(a.x, b.x), std::max(a.x, b.x), k};
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& u, const Span& v) { return u.lo_x < v.lo_x; });
  const auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
  // Vertex v on the closed edge e (not one of its own ends).
  const auto on_edge = [&](size_t v, size_t e) {
    const Point64 a = ring[e], b = ring[(e + 1) % n], c = ring[v];
    return cross(edge(a, b), edge(a, c)) == 0 && c.x >= std::min(a.x, b.x) &&
           c.x <= std::max(a.x, b.x) && c.y >= std::min(a.y, b.y) && c.y <= std::max(a.y, b.y);
  };
  for (size_t s = 0; s < n; ++s) {
    const size_t e = spans[s].index;
    const size_t e1 = (e + 1) % n;
    const Point64 a = ring[e], b = ring[e1];
    for (size_t t = s + 1; t < n && spans[t].lo_x <= spans[s].hi_x; ++t) {
      const size_t f = spans[t].index;
      const size_t f1 = (f + 1) % n;
      if (f1 == e || e1 == f) continue;
      const Point64 c = ring[f], d = ring[f1];
      // A vertex of one on the other edge: the ring parts at that vertex.
      // On an edge's inside, the loop runs from the vertex to the edge's
      // nearer end, which stands in for the touching point.
      for (const auto& [v, other] :
           {std::pair{f, e}, std::pair{f1, e}, std::pair{e, f}, std::pair{e1, f}}) {
        if (!on_edge(v, other)) continue;
        const size_t o1 = (other + 1) % n;
        for (const size_t w : {other, o1})
          if (ring[v] == ring[w]) {
            const size_t lo = std::min(v, w), hi = std::max(v, w);
            return Meeting{Meeting::touch, lo, hi, lo + 1, hi + 1, ring[v]};
          }
        // v inside edge (other, o1): one loop runs from v round to the
        // edge, which closes it, the other from the edge's far end round to v.
        if (v < other) return Meeting{Meeting::touch, v, other + 1, v + 1, other + 1, ring[v]};
        return Meeting{Meeting::touch, o1, v + 1, other + 1, v, ring[v]};
      }
      const int o1 = sign(cross(edge(a, b), edge(a, c)));
      const int o2 = sign(cross(edge(a, b), edge(a, d)));
      const int o3 = sign(cross(edge(c, d), edge(c, a)));
      const int o4 = sign(cross(edge(c, d), edge(c, b)));
      if (o1 * o2 < 0 && o3 * o4 < 0) {
        const size_t i = std::min(e, f), j = std::max(e, f);
        const Point64 p = ring[i], q = ring[(i + 1) % n], r = ring[j], u = ring[(j + 1) % n];
        const double t_at = static_cast<double>(cross(edge(p, r), edge(r, u))) /
                            static_cast<double>(cross(edge(p, q), edge(r, u)));
        const Point64 x{p.x + std::llround(t_at * static_cast<double>(q.x - p.x)),
                        p.y + std::llround(t_at * static_cast<double>(q.y - p.y))};
        return Meeting{Meeting::crossing, i, j, 0, 0, x};
      }
    }
  }
  return {};
}

// Splits a ring where it meets itself into loops that do not, appending
// them to out; returns false when one of them runs clockwise.
bool split_loops(const Path64& ring, Paths64& out, int depth) {
  if (ring.size() < 3) return true;
  const Meeting m = depth > 0 && !is_simple(ring) ? find_meeting(ring) : Meeting{};
  if (m.kind == Meeting::none) {
    if (area_sign(ring) != 0) out.push_back(ring);
    return area_sign(ring) >= 0;
  }
  const auto at = [&](size_t k) { return ring.begin() + static_cast<std::ptrdiff_t>(k); };
  Path64 loop, rest;
  if (m.kind == Meeting::crossing) {
    // x, the vertices after edge i up to edge j, back to x.
    loop.push_back(m.at);
    loop.insert(loop.end(), at(m.i + 1), at(m.j + 1));
    rest.assign(at(0), at(m.i + 1));
    rest.push_back(m.at);
    rest.insert(rest.end(), at(m.j + 1), ring.end());
  } else {
    loop.assign(at(m.i), at(m.j));
    rest.assign(at(0), at(m.k));
    rest.insert(rest.end(), at(m.l), ring.end());
  }
  const bool loop_ok = split_loops(loop, out, depth - 1);
  const bool rest_ok = split_loops(rest, out, depth - 1);
  return loop_ok && rest_ok;
}

// How many times one path is split at most; a union's path meets itself
// where it touches or where it rounds a crossing of its edges.
constexpr int kMostSplits = 64;

// -p: turned half round, so it stays counter-clockwise.
Path64 negated(Path64 p) {
  for (Point64& q : p) q = {-q.x, -q.y};
  return p;
}

}  // namespace

Paths64 without_folds(Paths64 paths) {
  const auto plain = [](const Path64& path) { return area_sign(path) >= 0 && is_simple(path); };
  if (std::all_of(paths.begin(), paths.end(), plain)) return paths;
  Paths64 out;
  out.reserve(paths.size());
  Paths64 loops;
  for (Path64& path : paths) {
    if (plain(path)) {
      out.push_back(std::move(path));
      continue;
    }
    // Most paths that meet themselves only touch, with every loop running
    // counter-clockwise; one pass of the polygon library tells them apart
    // from the folded ones before they are split.
    loops.clear();
    if (!winds_negatively(path) || split_loops(path, loops, kMostSplits)) {
      out.push_back(std::move(path));
      continue;
    }
    for (Path64& loop : loops) {
      if (area_sign(loop) < 0) std::reverse(loop.begin(), loop.end());
      out.push_back(std::move(loop));
    }
  }
  return out;
}

namespace {

struct PointHash {
  size_t operator()(const Point64& p) const {
    const uint64_t h = static_cast<uint64_t>(p.x) * 0x9E3779B97F4A7C15u ^ static_cast<uint64_t>(p.y);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The solid paths of a union of `input`, each that may fold repaired. The
// union folds a path only where it rounds a crossing of the input's edges
// to the grid: a path whose every vertex is one of the input's follows the
// input's edges exactly and runs round its region once.
Paths64 solid_unfolded(const Paths64& input, Paths64 united) {
  Paths64 solid = solid_paths(std::move(united));
  // The union mostly keeps the input's vertices in their order, dropping
  // a few: each vertex is looked for a few places on from the last one
  // found, and only where that fails in a set of all of them.
  std::vector<Point64> flat;
  for (const Path64& path : input) flat.insert(flat.end(), path.begin(), path.end());
  constexpr size_t kLookAhead = 4;
  size_t cursor = flat.size();
  std::unordered_set<Point64, PointHash> known;
  const auto is_new = [&](const Point64& v) {
    if (flat.empty()) return true;
    if (cursor < flat.size()) {
      for (size_t step = 1; step <= kLookAhead; ++step) {
        const size_t k = (cursor + step) % flat.size();
        if (flat[k] == v) {
          cursor = k;
          return false;
        }
      }
    } else if (known.empty() && cursor == flat.size()) {
      // The first vertex: found by one pass, which places the cursor.
      const auto it = std::find(flat.begin(), flat.end(), v);
      if (it == flat.end()) return true;
      cursor = static_cast<size_t>(it - flat.begin());
      return false;
    }
    cursor = flat.size() + 1;  // out of order: the set from now on
    if (known.empty()) {
      known.reserve(flat.size());
      known.insert(flat.begin(), flat.end());
    }
    return !known.contains(v);
  };
  Paths64 out;
  out.reserve(solid.size());
  for (Path64& path : solid) {
    if (std::none_of(path.begin(), path.end(), is_new)) {
      out.push_back(std::move(path));
      continue;
    }
    for (Path64& ring : without_folds({std::move(path)})) out.push_back(std::move(ring));
  }
  return out;
}

}  // namespace

Paths64 boundary_sweep_nfp(const Path64& a, const Path64& b) {
  if (a.empty() || b.empty()) return {};
  if (a.size() > kNfpPairLimit / b.size()) throw std::length_error("boundary sweep too large");
  // The Minkowski result is united already; the second union normalises the
  // vertex lists the same way as every other boolean result of the engine.
  const Paths64 swept = MinkowskiDiff(b, a);
  return solid_unfolded(swept, Union(swept));
}

namespace {

size_t segment_count(const Paths64& cycles) {
  size_t segments = 0;
  for (const Path64& cycle : cycles) segments += cycle.size();
  return segments;
}

// The sum from the convolution's cycles of a and -b.
Paths64 united_cycles(Paths64 cycles, const Path64& a, const PreparedOutline& pa, const Path64& b,
                      const PreparedOutline& pb) {
  if (cycles.empty())
    return boundary_sweep_nfp(without_straight_vertices(a), without_straight_vertices(b));
  const Path64 c = negated(pb.ring);
  // Many more segments than the outlines have edges: most of them lie deep
  // inside the sum. The sum of convex cores of the two outlines lies inside
  // it; what is inside that need not be united.
  if (segment_count(cycles) > 8 * (pa.ring.size() + c.size())) {
    const Path64 core_a = pa.convex ? pa.ring : inner_convex(pa.ring);
    const Path64 core_c = pb.convex ? c : inner_convex(c);
    if (!core_a.empty() && !core_c.empty()) {
      const Path64 core = convex_sum(core_a, core_c);
      cycles = trim_inside(cycles, core);
      cycles.push_back(core);
    }
  }
  return solid_unfolded(cycles, Union(union_dropping_collinear(cycles)));
}

}  // namespace

namespace {

Paths64 nfp_by_method(const Path64& a, const PreparedOutline& pa, const Path64& b,
                      const PreparedOutline& pb) {
  check_nfp_range(pa, pb);
  // Outlines without area are swept along their boundaries, and so are
  // self-overlapping ones: the convolution's fill is the sum only for
  // outlines that cover their region once.
  if (pa.ring.size() < 3 || pb.ring.size() < 3 || !pa.fills_once || !pb.fills_once)
    return boundary_sweep_nfp(without_straight_vertices(a), without_straight_vertices(b));
  if (pa.convex && pb.convex) return solid_paths(Union({convex_sum(pa.ring, negated(pb.ring))}));
  // Outlines of many edges, or pairs whose convolution has many more
  // segments than they have edges (most of them deep inside the sum): the
  // outer face of the reduced convolution, whose walk pays for the
  // boundary it follows and the segments near it, where a union pays for
  // every crossing inside as well. The other pairs are united, and so are
  // rings that cross themselves: where they do, their region has corners
  // that are no vertices of theirs, whose segments the reduced convolution
  // lacks.
  const bool simple = pa.simple && pb.simple;
  const Path64 c = negated(pb.ring);
  const size_t edges = pa.ring.size() + c.size();
  if (simple && edges >= kOuterFaceMinEdges) {
    Paths64 sum = outer_face_nfp(pa, pb);
    if (!sum.empty()) return sum;
    return convolution_nfp(a, pa, b, pb);
  }
  // The reduced convolution is part of the full one: only a full one of
  // many segments can hold a reduced one of many.
  Paths64 cycles = convolution_cycles(pa.ring, c, kNfpPairLimit);
  if (simple && segment_count(cycles) > 4 * edges &&
      reduced_convolution_exceeds(pa.ring, c, 4 * edges)) {
    Paths64 sum = outer_face_nfp(pa, pb);
    if (!sum.empty()) return sum;
  }
  return united_cycles(std::move(cycles), a, pa, b, pb);
}

}  // namespace

Paths64 nfp_of_prepared(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb) {
  if (a.empty() || b.empty()) return {};
  return nfp_by_method(a, pa, b, pb);
}

Paths64 convolution_nfp(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb) {
  return united_cycles(convolution_cycles(pa.ring, negated(pb.ring), kNfpPairLimit), a, pa, b, pb);
}

Paths64 outer_face_nfp(const PreparedOutline& pa, const PreparedOutline& pb) {
  const Path64 outer = outer_face(reduced_convolution(pa.ring, negated(pb.ring), kNfpPairLimit));
  if (outer.empty()) return {};
  return solid_unfolded({outer}, Union(union_dropping_collinear({outer})));
}

const PreparedOutline& part_outline(NestContext& context, int32_t p) {
  if (const PreparedOutline* found = find_outline(context.nfp_cache, p)) return *found;
  return insert_outline(context.nfp_cache, p, prepare(context.parts[static_cast<size_t>(p)].outline));
}

const Paths64& get_nfp(NestContext& context, int32_t a, int32_t b) {
  const uint64_t key = nfp_key(a, b);
  if (const Paths64* found = find_nfp(context.nfp_cache, key)) return *found;
  const Path64& outline_a = context.parts[static_cast<size_t>(a)].outline;
  const Path64& outline_b = context.parts[static_cast<size_t>(b)].outline;
  Paths64 nfp;
  if (!outline_a.empty() && !outline_b.empty())
    nfp = nfp_of_prepared(outline_a, part_outline(context, a), outline_b,
                          part_outline(context, b));
  // Rounding never takes a vertex past the extremes of the sums, which are
  // in range; a vertex beyond it would be a fault, and is never handed out.
  check_polygon_range(nfp);
  return insert_nfp(context.nfp_cache, key, std::move(nfp));
}

}  // namespace mt
