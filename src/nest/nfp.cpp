// No-fit polygons: the Minkowski sum of the stationary outline and the
// mirrored moving one, by the cheapest method that gives the same region,
// and the cache lookup around it.
#include "nest/nfp.h"

#include <algorithm>
#include <utility>

#include "nest/nfp_convex.h"
#include "nest/nfp_convolution.h"
#include "nest/nfp_outline.h"

namespace mt {

namespace {

// Every NFP vertex is a difference of a point of a and one of b; the
// extreme differences come from the extents.
void check_nfp_range(const Path64& a, const Path64& b) {
  check_polygon_range({a, b});
  const auto [ax0, ax1] = std::minmax_element(a.begin(), a.end(), [](auto p, auto q) { return p.x < q.x; });
  const auto [ay0, ay1] = std::minmax_element(a.begin(), a.end(), [](auto p, auto q) { return p.y < q.y; });
  const auto [bx0, bx1] = std::minmax_element(b.begin(), b.end(), [](auto p, auto q) { return p.x < q.x; });
  const auto [by0, by1] = std::minmax_element(b.begin(), b.end(), [](auto p, auto q) { return p.y < q.y; });
  check_polygon_range({{{ax1->x - bx0->x, ay1->y - by0->y}, {ax0->x - bx1->x, ay0->y - by1->y}}});
}

// The paths of a union that are not holes, in the union's order.
Paths64 solid_paths(Paths64 united) {
  Paths64 result;
  result.reserve(united.size());
  for (Path64& path : united)
    if (area_sign(path) >= 0) result.push_back(std::move(path));
  return result;
}

}  // namespace

Paths64 boundary_sweep_nfp(const Path64& a, const Path64& b) {
  if (a.empty() || b.empty()) return {};
  // The Minkowski result is united already; the second union normalises the
  // vertex lists the same way as every other boolean result of the engine.
  return solid_paths(Union(MinkowskiDiff(b, a)));
}

Paths64 compute_nfp(const Path64& a, const Path64& b) {
  if (a.empty() || b.empty()) return {};
  check_nfp_range(a, b);
  const Path64 pa = prepare_outline(a);
  Path64 c = prepare_outline(b);
  // Outlines without area are swept along their boundaries.
  if (pa.size() < 3 || c.size() < 3) return boundary_sweep_nfp(a, b);
  // -b: turned half round, so it stays counter-clockwise.
  for (Point64& p : c) p = {-p.x, -p.y};
  const bool a_convex = is_convex(pa), c_convex = is_convex(c);
  if (a_convex && c_convex) return solid_paths(Union({convex_sum(pa, c)}));
  // Self-overlapping outlines are swept too: the convolution's fill is the
  // sum only for outlines that cover their region once.
  if ((!a_convex && !fills_once(pa)) || (!c_convex && !fills_once(c)))
    return boundary_sweep_nfp(a, b);
  const Paths64 cycles = convolution_cycles(pa, c);
  if (cycles.empty()) return boundary_sweep_nfp(a, b);
  return solid_paths(Union(union_dropping_collinear(cycles)));
}

const Paths64& get_nfp(NestContext& context, int32_t a, int32_t b) {
  const uint64_t key = nfp_key(a, b);
  if (const Paths64* found = find_nfp(context.nfp_cache, key)) return *found;
  Paths64 nfp = compute_nfp(context.parts[static_cast<size_t>(a)].outline,
                            context.parts[static_cast<size_t>(b)].outline);
  return insert_nfp(context.nfp_cache, key, std::move(nfp));
}

}  // namespace mt
