// Packing pieces onto sheets at the best-scoring vertex of the free region.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/pieces.h"

namespace mt {

// Modes of mt_nest_pack. Any other value scores as pack_smallest_area.
enum PackMode : int32_t {
  pack_lowest = 0,         // y * 1e7 + x
  pack_smallest_area = 1,  // area of the layout's bounds, then low, then left
  pack_lowest_top = 2,     // top of the layout, then low, then left
  pack_leftmost = 3,       // x * 1e7 + y
  pack_shelves = 4,        // rows; a new row by height per piece across
  pack_shelves_by_height = 5,  // rows; a new row by the lowest alternative
};

struct PlaceResult {
  bool found = false;
  int64_t x = 0;
  int64_t y = 0;
  double score = 0.0;
};

// Best position of part p on a sheet holding `placements`: the first vertex
// of the free region (placement rectangle minus the translated NFPs of the
// placements) with the lowest score of `mode` that passes placement_clear
// (placement_check.h), the exact test of the outlines.
PlaceResult try_place(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                      int32_t mode);

// Score of placing part p at (x, y) on a sheet with the given bounds
// (layout_bounds of its placements; the empty start values for an empty
// sheet).
double placement_score(const NestContext& context, const LayoutBounds& bounds, int32_t p, int64_t x,
                       int64_t y, int32_t mode);

// Packs the pieces in order; pack_shelves and pack_shelves_by_height pack in
// shelves, every other mode places by no-fit polygons.
PackResult pack_pieces(NestContext& context, const PieceList& pieces, int32_t mode);

// The no-fit-polygon placement of pack_pieces. `stop`, when given, is asked
// before each piece; true ends the packing there, with the later pieces
// unplaced.
PackResult nfp_pack(NestContext& context, const PieceList& pieces, int32_t mode,
                    const std::function<bool()>& stop = {});

}  // namespace mt
