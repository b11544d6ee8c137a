// A convex region known to lie inside a Minkowski sum, and trimming the
// convolution cycles inside it: what lies deep inside the sum never reaches
// its boundary, so the union need not resolve it.
#pragma once

#include "nest/polygon.h"

namespace mt {

// A convex counter-clockwise polygon inside the prepared outline: the hull
// of its right-turning vertices when that hull lies inside it; no point
// when it has fewer than three such vertices or the hull leaves it.
Path64 inner_convex(const Path64& prepared);

// The cycles with everything strictly inside the convex polygon core
// replaced by chords through it: a cycle wholly inside is dropped, and each
// run of points inside, with the points before and after it, becomes one
// segment. Outside core the cycles' winding numbers do not change, so the
// non-zero fill of the result together with core is that of the cycles
// wherever core lies inside it.
Paths64 trim_inside(const Paths64& cycles, const Path64& core);

}  // namespace mt
