// Arc records: the arc sections, and what a controller needs when an arc
// cannot go out as one arc line.
#pragma once

#include "cam/gcode_job.h"

namespace mt {

// Writes an Arc record from the tool's position:
// - an arc whose I and J both round to zero at the post's coordinate
//   decimals has no centre a controller can use, and is a feed move;
// - a full circle (end and start the same at that resolution) is written
//   as two half circles, so that every arc line moves to a point of its own
//   and keeps its end words through the modal filter;
// - an arc that its section writes nothing for becomes feed moves of
//   section 40 within kArcChordTolerance of the arc.
void write_arc(GcodeJob& job, const ToolpathRecord& record);

// Largest distance of the feed moves that replace an arc from the arc.
inline constexpr double kArcChordTolerance = 0.001;

}  // namespace mt
