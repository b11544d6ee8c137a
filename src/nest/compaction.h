// Moving the items of a finished layout lower and further left.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "nest/nest_context.h"

namespace mt {

struct CompactItem {
  size_t index = 0;  // position in the caller's arrays
  int32_t part = 0;
  int64_t x = 0;
  int64_t y = 0;
};

struct CompactResult {
  std::vector<int64_t> x;
  std::vector<int64_t> y;
};

// Items with a part >= 0 are grouped by sheet value; within a group, each
// pass visits the items by y, x and index and moves each to the lowest, then
// leftmost free vertex among the others when that is strictly lower, or as
// low and strictly further left. At most `passes` passes (1 when passes < 1);
// a pass without a move ends the group. Unplaced items keep their position.
// All four spans have the same length.
CompactResult compact_layout(NestContext& context, std::span<const int32_t> parts,
                             std::span<const int32_t> sheets, std::span<const int64_t> xs,
                             std::span<const int64_t> ys, int32_t passes);

}  // namespace mt
