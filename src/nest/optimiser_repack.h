// Repacking part of a layout: the pieces taken out of it (and those left
// out before) are placed again into what remains, within the target.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/nest_context.h"
#include "nest/optimiser_decoder.h"
#include "nest/packing.h"

namespace mt {

// Places the pieces of `order`, one after another, into `layout` without
// them: each on the first of the target's sheets that takes one of its
// alternatives, at the vertex with the lowest score of the rule there. The
// other placed pieces of `layout` stay where they are, except any that lie
// outside the target, which are placed again after `order`. Pieces that find
// no room are left out (part -1); their area is the overflow, and repacking
// stops once it passes overflow_limit, or when `stop` says so.
Decoded repack(NestContext& context, const PieceList& pieces, const std::vector<double>& areas,
               const PackResult& layout, const std::vector<int32_t>& order,
               const DecodeTarget& target, int32_t rule, double overflow_limit,
               const StopCheck& stop = {});

}  // namespace mt
