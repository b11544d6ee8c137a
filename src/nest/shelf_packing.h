// Packing by rectangles in horizontal rows (shelves), without outlines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "nest/nest_context.h"
#include "nest/pieces.h"

namespace mt {

// Which alternative opens a new row: the one with the least height per piece
// across the row (pack_shelves), or the lowest one (pack_shelves_by_height).
enum class ShelfRule { height_per_piece, lowest };

struct ShelfRow {
  int64_t y = 0;       // bottom of the row
  int64_t height = 0;  // height of the part that opened it
  int64_t cursor = 0;  // x of the next part in the row
};

// The alternative that opens a new row of avail_width by avail_height by the
// rule; the earlier one on a tie. Nothing when none fits.
std::optional<int32_t> choose_row_part(const NestContext& context,
                                       std::span<const int32_t> alternatives, int64_t avail_width,
                                       int64_t avail_height, ShelfRule rule);

// Shelf packing of the pieces in order; touches no NFP.
PackResult shelf_pack(const NestContext& context, const PieceList& pieces, ShelfRule rule);

}  // namespace mt
