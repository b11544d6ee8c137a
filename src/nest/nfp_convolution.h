// The convolution of two polygons: the closed cycles whose non-zero fill is
// their Minkowski sum, built from edge-vertex pairs only (no n x m quads).
#pragma once

#include <cstddef>

#include "nest/polygon.h"

namespace mt {

// Cycles of the convolution of prepared outlines a and c (counter-clockwise,
// no straight or repeated vertices, each filling its region once). Every
// edge of one outline is paired with the vertices of the other whose turn
// passes its direction, traversed backwards at vertices that turn right;
// points with a non-zero winding number about the cycles are the interior
// of a + c. Ties between parallel edges are broken as if a's directions were
// turned a little counter-clockwise, so the pairs always close into cycles.
// Returns no path when they do not (which well-formed input never gives).
// Throws std::length_error when there would be more than limit segments.
Paths64 convolution_cycles(const Path64& a, const Path64& c, std::size_t limit);

}  // namespace mt
