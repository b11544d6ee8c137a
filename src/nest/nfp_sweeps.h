// The Minkowski sum of an outline and a convex polygon as the union of the
// convex sweeps of the outline's edges, united pairwise so that detail one
// sweep swallows is gone before the next level pays for its crossings.
#pragma once

#include <cstddef>

#include "nest/polygon.h"

namespace mt {

// The convex polygon swept by the segment p q moved over the convex
// counter-clockwise polygon k: the hull of p + k and q + k, counter-clockwise,
// without straight vertices.
Path64 segment_sweep(Point64 p, Point64 q, const Path64& k);

// The outer boundaries of the union of the sweeps of every edge of ring over
// the convex polygon k (prepared, counter-clockwise): their non-zero fill is
// ring + k with its holes filled, when ring covers its region once. Holes
// are dropped at every level of the union; the paths are not normalised.
// Throws std::length_error when the sweeps would hold more than limit
// vertices together.
Paths64 united_edge_sweeps(const Path64& ring, const Path64& k, std::size_t limit);

}  // namespace mt
