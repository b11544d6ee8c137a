// The pieces of one packing call and the layout it gives, shared by the
// packers (no-fit placement, shelves, the optimiser).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// A layout of n pieces, none of them placed yet.
inline PackResult unplaced_layout(size_t n) {
  PackResult layout;
  layout.part.assign(n, -1);
  layout.sheet.assign(n, 0);
  layout.x.assign(n, 0);
  layout.y.assign(n, 0);
  return layout;
}

// Places piece i as `part` on `sheet` at (x, y) and counts it.
inline void record_placement(PackResult& layout, size_t i, int32_t part, int32_t sheet, int64_t x,
                             int64_t y) {
  layout.part[i] = part;
  layout.sheet[i] = sheet;
  layout.x[i] = x;
  layout.y[i] = y;
  ++layout.placed;
}

}  // namespace mt
