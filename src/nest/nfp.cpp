// No-fit polygons: the Minkowski sum of the stationary outline and the
// mirrored moving one, by the cheapest method that gives the same region,
// and the cache lookup around it.
#include "nest/nfp.h"

#include <algorithm>
#include <stdexcept>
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

// -p: turned half round, so it stays counter-clockwise.
Path64 negated(Path64 p) {
  for (Point64& q : p) q = {-q.x, -q.y};
  return p;
}

}  // namespace

Paths64 boundary_sweep_nfp(const Path64& a, const Path64& b) {
  if (a.empty() || b.empty()) return {};
  if (a.size() > kNfpPairLimit / b.size()) throw std::length_error("boundary sweep too large");
  // The Minkowski result is united already; the second union normalises the
  // vertex lists the same way as every other boolean result of the engine.
  return solid_paths(Union(MinkowskiDiff(b, a)));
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
  return solid_paths(Union(union_dropping_collinear(cycles)));
}

}  // namespace

Paths64 nfp_of_prepared(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb) {
  if (a.empty() || b.empty()) return {};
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

Paths64 convolution_nfp(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb) {
  return united_cycles(convolution_cycles(pa.ring, negated(pb.ring), kNfpPairLimit), a, pa, b, pb);
}

Paths64 outer_face_nfp(const PreparedOutline& pa, const PreparedOutline& pb) {
  const Path64 outer = outer_face(reduced_convolution(pa.ring, negated(pb.ring), kNfpPairLimit));
  if (outer.empty()) return {};
  return solid_paths(Union(union_dropping_collinear({outer})));
}

namespace {

const PreparedOutline& prepared_outline(NestContext& context, int32_t p) {
  if (const PreparedOutline* found = find_outline(context.nfp_cache, p)) return *found;
  return insert_outline(context.nfp_cache, p, prepare(context.parts[static_cast<size_t>(p)].outline));
}

}  // namespace

const Paths64& get_nfp(NestContext& context, int32_t a, int32_t b) {
  const uint64_t key = nfp_key(a, b);
  if (const Paths64* found = find_nfp(context.nfp_cache, key)) return *found;
  const Path64& outline_a = context.parts[static_cast<size_t>(a)].outline;
  const Path64& outline_b = context.parts[static_cast<size_t>(b)].outline;
  Paths64 nfp;
  if (!outline_a.empty() && !outline_b.empty())
    nfp = nfp_of_prepared(outline_a, prepared_outline(context, a), outline_b,
                          prepared_outline(context, b));
  // Rounding never takes a vertex past the extremes of the sums, which are
  // in range; a vertex beyond it would be a fault, and is never handed out.
  check_polygon_range(nfp);
  return insert_nfp(context.nfp_cache, key, std::move(nfp));
}

}  // namespace mt
