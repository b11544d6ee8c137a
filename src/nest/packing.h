// Packing pieces onto sheets at the best-scoring vertex of the free region.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "nest/geometry.h"
#include "nest/nest_context.h"

namespace mt {

// The pieces of one packing call as the caller passes them: piece i may use
// the parts candidates[starts[i] .. starts[i] + counts[i] - 1].
struct PieceList {
  const int32_t* candidates = nullptr;
  const int32_t* starts = nullptr;
  const int32_t* counts = nullptr;
  int32_t n = 0;
};

// The alternatives of piece i, empty when counts[i] < 1.
inline std::span<const int32_t> piece_alternatives(const PieceList& pieces, int32_t i) {
  const int32_t count = pieces.counts[i];
  if (count < 1) return {};
  return {pieces.candidates + pieces.starts[i], static_cast<size_t>(count)};
}

// Per piece: the chosen part (-1 when unplaced), its sheet and position.
// sheet, x and y mean nothing for an unplaced piece.
struct PackResult {
  std::vector<int32_t> part;
  std::vector<int32_t> sheet;
  std::vector<int64_t> x;
  std::vector<int64_t> y;
  int32_t placed = 0;
  int32_t sheets = 0;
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

// Score of placing part p at (x, y) on a sheet with the given bounds
// (layout_bounds of its placements; the empty start values for an empty
// sheet).
double placement_score(const NestContext& context, const LayoutBounds& bounds, int32_t p, int64_t x,
                       int64_t y, int32_t mode);

// Packs the pieces in order; modes 4 and 5 pack in shelves, every other mode
// places by no-fit polygons.
PackResult pack_pieces(NestContext& context, const PieceList& pieces, int32_t mode);

// The no-fit-polygon placement of pack_pieces.
PackResult nfp_pack(NestContext& context, const PieceList& pieces, int32_t mode);

}  // namespace mt
