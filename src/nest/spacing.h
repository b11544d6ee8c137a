// Spacing between parts and a margin along the sheet edges, built into a nest
// context: every outline is grown by half the spacing and the sheet shrunk by
// the margin, so that packing and compaction need nothing else.
#pragma once

#include <cstdint>

#include "nest/nest_context.h"

namespace mt {

// How far each outline of a context with this spacing is grown: half the
// spacing rounded up, plus what the round corners' chords may cut off.
int64_t spacing_growth(int64_t spacing);

// Turns a context made from the caller's parts and sheet into one whose
// placements keep `spacing` between outlines and `margin` to the sheet
// edges. Each outline becomes its offset by spacing_growth, moved by that
// growth so that it stays in the first quadrant; widths and heights grow by
// twice the growth; the sheet becomes (width - 2 margin + 2 growth) by
// (height - 2 margin + 2 growth), and context.shift = margin maps its
// positions back to the caller's outlines. Throws std::range_error when a
// size leaves 64 bits or an outline the offset's range.
void apply_spacing(NestContext& context, int64_t spacing, int64_t margin);

}  // namespace mt
