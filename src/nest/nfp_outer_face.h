// The outer boundary of a Minkowski sum from its reduced convolution: the
// segments (edge of one outline) + (convex vertex of the other) whose
// vertex faces the edge's way, and the boundary of the unbounded face of
// their arrangement, traced along it without resolving the crossings inside.
#pragma once

#include <cstddef>
#include <vector>

#include "nest/polygon.h"

namespace mt {

struct Segment64 {
  Point64 from, to;
};

// The segments a[i] a[i+1] + c[j] for the left-turning vertices c[j] whose
// turn takes the edge's direction (ends included), and the same with a and
// c swapped, for prepared outlines a and c (counter-clockwise, no straight
// or repeated vertices). Every segment lies in a + c, and the outer
// boundary of a + c lies on them. Throws std::length_error when there
// would be more than limit segments.
std::vector<Segment64> reduced_convolution(const Path64& a, const Path64& c, std::size_t limit);

// Whether the reduced convolution of a and c has more than count segments,
// found without building it.
bool reduced_convolution_exceeds(const Path64& a, const Path64& c, std::size_t count);

// The boundary of the unbounded face of the segments' arrangement,
// counter-clockwise from its lowest, leftmost point, crossings rounded to
// the grid: for segments that lie in a region and cover its outer boundary,
// that boundary (with its holes and inner detail left out). No point when
// the walk does not close within a bound on its steps, which consistent
// input never reaches.
Path64 outer_face(const std::vector<Segment64>& segments);

}  // namespace mt
