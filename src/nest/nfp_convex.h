// The Minkowski sum of two convex polygons by merging their edges in the
// order of their directions: linear in the vertex counts.
#pragma once

#include "nest/polygon.h"

namespace mt {

// a + c for prepared convex outlines a and c (counter-clockwise, no
// straight or repeated vertices): a convex counter-clockwise path whose
// parallel edges are merged, so it has no straight vertex either.
Path64 convex_sum(const Path64& a, const Path64& c);

}  // namespace mt
