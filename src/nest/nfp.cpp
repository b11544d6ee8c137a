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
#include "nest/nfp_sweeps.h"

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

// The median distance (largest coordinate difference) between vertices
// two apart: the width of a tooth, or of a step.
int64_t feature_size(const Path64& ring) {
  const size_t n = ring.size();
  std::vector<int64_t> sizes(n);
  for (size_t i = 0; i < n; ++i) {
    const Point64 d = edge(ring[i], ring[(i + 2) % n]);
    sizes[i] = std::max(d.x < 0 ? -d.x : d.x, d.y < 0 ? -d.y : d.y);
  }
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(n / 2), sizes.end());
  return sizes[n / 2];
}

// The outer boundaries of ring + k from the edge sweeps of ring over the
// convex slabs of k between the x coordinates of its vertices (rectangles
// when k is rectilinear); none when a slab is narrower than span or does
// not come out convex.
Paths64 slab_sweeps(const Path64& ring, const Path64& k, int64_t span) {
  std::vector<int64_t> xs;
  int64_t min_y = k[0].y, max_y = k[0].y;
  for (const Point64& p : k) {
    xs.push_back(p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Paths64 solid;
  for (size_t s = 0; s + 1 < xs.size(); ++s) {
    const Path64 left{{xs.front(), min_y}, {xs[s], min_y}, {xs[s], max_y}, {xs.front(), max_y}};
    const Path64 right{{xs[s + 1], min_y}, {xs.back(), min_y}, {xs.back(), max_y}, {xs[s + 1], max_y}};
    Paths64 cut;
    if (s > 0) cut.push_back(left);
    if (s + 2 < xs.size()) cut.push_back(right);
    for (const Path64& piece : cut.empty() ? Paths64{k} : Difference({k}, cut)) {
      if (area_sign(piece) <= 0) return {};
      const PreparedOutline slab = prepare(piece);
      if (!slab.convex ||
          std::max(slab.max_x - slab.min_x, slab.max_y - slab.min_y) < span ||
          ring.size() > kNfpPairLimit / (slab.ring.size() + 2))
        return {};
      for (Path64& path : united_edge_sweeps(ring, slab.ring, kNfpPairLimit))
        solid.push_back(std::move(path));
    }
  }
  return solid;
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
  // A convex partner against an outline of many edges: a large partner
  // makes the convolution cross itself about once per pair of features it
  // swallows, which one union pays for all at once. Where the partner spans
  // a few features, its copies swallow them early in the sweeps' union; a
  // smaller one crosses little, and the convolution is cheaper. The sweeps
  // take a copy of the partner per edge, so a partner of many vertices
  // stays with the convolution too.
  // Outlines of many edges: the outer face of the reduced convolution,
  // whose walk costs about the boundary it follows plus the segments near
  // it, where every union pays for the crossings inside as well.
  if (pa.ring.size() + pb.ring.size() >= kEdgeSweepMinEdges) {
    Paths64 outer = outer_face_nfp(pa, pb);
    if (!outer.empty()) return outer;
  }
  if (pa.convex != pb.convex) {
    const PreparedOutline& outline = pa.convex ? pb : pa;
    const PreparedOutline& partner = pa.convex ? pa : pb;
    const size_t edges = outline.ring.size();
    const int64_t span = std::max(partner.max_x - partner.min_x, partner.max_y - partner.min_y);
    if (edges >= kEdgeSweepMinEdges && edges <= kNfpPairLimit / (partner.ring.size() + 2) &&
        span >= 2 * feature_size(outline.ring))
      return edge_sweep_nfp(pa, pb);
  }
  // A small non-convex partner cut into convex slabs: the sum is the union
  // of the slabs' sums.
  if (!pa.convex && !pb.convex) {
    const bool small_b = pb.ring.size() <= kSlabMaxVertices;
    const size_t partner = (small_b ? pb : pa).ring.size();
    const size_t edges = (small_b ? pa : pb).ring.size();
    if (partner <= kSlabMaxVertices && edges >= kEdgeSweepMinEdges) {
      Paths64 solid = small_b ? slab_sweeps(pa.ring, negated(pb.ring), 2 * feature_size(pa.ring))
                              : slab_sweeps(negated(pb.ring), pa.ring, 2 * feature_size(pb.ring));
      if (!solid.empty()) return solid_paths(Union(union_dropping_collinear(solid)));
    }
  }
  return convolution_nfp(a, pa, b, pb);
}

Paths64 edge_sweep_nfp(const PreparedOutline& pa, const PreparedOutline& pb) {
  const Path64 c = negated(pb.ring);
  Paths64 solid = pa.convex ? united_edge_sweeps(c, pa.ring, kNfpPairLimit)
                            : united_edge_sweeps(pa.ring, c, kNfpPairLimit);
  return solid_paths(Union(union_dropping_collinear(solid)));
}

Paths64 convolution_nfp(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb) {
  const Path64 c = negated(pb.ring);
  // Many more segments than the outlines have edges, most of them deep
  // inside the sum: its outer boundary is traced along them instead.
  {
    const std::vector<Segment64> reduced = reduced_convolution(pa.ring, c, kNfpPairLimit);
    if (reduced.size() > 4 * (pa.ring.size() + c.size())) {
      const Path64 outer = outer_face(reduced);
      if (!outer.empty()) return solid_paths(Union(union_dropping_collinear({outer})));
    }
  }
  Paths64 cycles = convolution_cycles(pa.ring, c, kNfpPairLimit);
  if (cycles.empty())
    return boundary_sweep_nfp(without_straight_vertices(a), without_straight_vertices(b));
  // Many more segments than the outlines have edges: most of them lie deep
  // inside the sum. The sum of convex cores of the two outlines lies inside
  // it; what is inside that need not be united.
  size_t segments = 0;
  for (const Path64& cycle : cycles) segments += cycle.size();
  if (segments > 8 * (pa.ring.size() + c.size())) {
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
