// The test every position passes before a layout takes it: the outlines
// themselves, not their no-fit polygons, decide whether two placed parts
// share area, so that no fault of an NFP or of the free region built from
// it lets one part onto another.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/pieces.h"
#include "nest/polygon.h"

namespace mt {

// True when the interiors of the simple closed outlines a and b, b moved by
// d, are disjoint: no two edges cross, no stretch of either boundary lies
// strictly inside the other and no two edges run along each other with both
// interiors on the same side. Touching along edges or at vertices is
// allowed. Exact in integers; the boxes of the two outlines prune the edges
// looked at. Either outline may run either way round. Throws
// std::range_error when a moved coordinate leaves +-2^61.
bool simple_outlines_apart(const Path64& a, const Path64& b, Point64 d);

// Depth of overlap that counts as the rounding to the grid where slanted
// edges meet: positions are rounded crossings of NFP edges, and the NFPs'
// own vertices are rounded too, so touching outlines may overlap in
// slivers up to about one and a half units wide.
inline constexpr int64_t kRoundingDepth = 1;

// True when the regions of a and b (b moved by d) share no area, or only
// slivers of the rounding: every piece of their intersection vanishes when
// shrunk by kRoundingDepth, and none lies between an edge of a and an
// edge of b that face each other parallel to an axis (there the engine is
// exact, and a whole unit of overlap is a fault). `simple` tells that both
// outlines are simple (PreparedOutline::simple); the exact test then
// settles most pairs without the polygon library.
bool outlines_clear(const Path64& a, const Path64& b, Point64 d, bool simple);

// True when part p at (x, y) passes outlines_clear against every placement
// whose extent comes near its own.
bool placement_clear(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                     int64_t x, int64_t y);

// True when every two placed pieces of the layout on one sheet pass
// outlines_clear: the test the optimising search's layouts pass before it
// hands them out.
bool layout_clear(NestContext& context, const PackResult& layout);

}  // namespace mt
