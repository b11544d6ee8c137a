// Packing pieces onto sheets at the best-scoring vertex of the free region.
#pragma once

#include <cstdint>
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
// placements) with the lowest score of `mode`.
PlaceResult try_place(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                      int32_t mode);

// Depth inside an NFP that counts as none: where slanted edges meet,
// positions are crossings of NFP edges rounded to the grid, and the NFPs'
// own crossings are rounded too, together up to about 1.5 units. A position
// inside across an edge parallel to an axis lies a whole unit in, and
// never passes.
inline constexpr double kPlacementRounding = 2.0;

// True when part p at (x, y) lies less than kPlacementRounding inside the
// NFP of every placement whose extent comes near its own, and not at all
// across an NFP edge parallel to an axis: the exact test every position
// passes before a layout takes it.
bool depth_within_rounding(const Paths64& nfp, int64_t tx, int64_t ty);

bool placement_clear(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                     int64_t x, int64_t y);

// Score of placing part p at (x, y) on a sheet with the given bounds
// (layout_bounds of its placements; the empty start values for an empty
// sheet).
double placement_score(const NestContext& context, const LayoutBounds& bounds, int32_t p, int64_t x,
                       int64_t y, int32_t mode);

// Packs the pieces in order; pack_shelves and pack_shelves_by_height pack in
// shelves, every other mode places by no-fit polygons.
PackResult pack_pieces(NestContext& context, const PieceList& pieces, int32_t mode);

// The no-fit-polygon placement of pack_pieces.
PackResult nfp_pack(NestContext& context, const PieceList& pieces, int32_t mode);

}  // namespace mt
