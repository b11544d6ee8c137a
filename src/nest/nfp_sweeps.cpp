// Minkowski sums with a convex partner by divide and conquer over the edge
// sweeps: each level unites two neighbouring runs of edges and keeps only
// their outer boundaries, so a large partner that covers many small features
// removes them near the leaves instead of leaving one union to resolve every
// crossing of the whole convolution.
#include "nest/nfp_sweeps.h"

#include <stdexcept>
#include <utility>

#include "nest/nfp_convex.h"

namespace mt {

namespace {

// Edges united in one call at the leaves: enough that the calls do not
// dominate, few enough that the sweeps of one run cross little.
constexpr std::size_t kLeafEdges = 8;

void keep_solid(Paths64& united, Paths64& into) {
  for (Path64& path : united)
    if (area_sign(path) > 0) into.push_back(std::move(path));
}

// The solid union of the sweeps of edges [from, to) of ring.
Paths64 unite(const Path64& ring, const Path64& k, std::size_t from, std::size_t to) {
  Paths64 parts;
  if (to - from <= kLeafEdges) {
    parts.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
      parts.push_back(segment_sweep(ring[i], ring[(i + 1) % ring.size()], k));
  } else {
    const std::size_t mid = from + (to - from) / 2;
    parts = unite(ring, k, from, mid);
    Paths64 right = unite(ring, k, mid, to);
    for (Path64& path : right) parts.push_back(std::move(path));
  }
  Paths64 united = Union(parts);
  Paths64 solid;
  solid.reserve(united.size());
  keep_solid(united, solid);
  return solid;
}

}  // namespace

Path64 segment_sweep(Point64 p, Point64 q, const Path64& k) {
  return convex_sum({p, q}, k);
}

Paths64 united_edge_sweeps(const Path64& ring, const Path64& k, std::size_t limit) {
  if (ring.size() < 3 || k.size() < 3) return {};
  if (ring.size() > limit / (k.size() + 2)) throw std::length_error("edge sweeps too large");
  return unite(ring, k, 0, ring.size());
}

}  // namespace mt
