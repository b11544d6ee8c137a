// Moves and tool changes: every toolpath record except drill holes.
#pragma once

#include "cam/gcode_job.h"

namespace mt {

// Ends a canned cycle in force and retracts; run before every record except
// tool changes and drill holes.
void end_cycle_before_move(GcodeJob& job);

// Every record type except DrillHole.
void process_motion_record(GcodeJob& job, const ToolpathRecord& record);

}  // namespace mt
