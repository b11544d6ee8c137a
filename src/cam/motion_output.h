// Moves, tool changes and the retract to safe height.
#pragma once

#include "cam/gcode_job.h"

namespace mt {

// Lifts the tool to safe Z with section 25 unless it is there already (or
// always, with force); inserts a rapid safe-Z line when section 25 writes no
// Z word. Returns whether section 25 was run.
bool retract_to_safe_z(GcodeJob& job, bool force);

// Ends a canned cycle in force and retracts; run before every record except
// tool changes and drill holes.
void end_cycle_before_move(GcodeJob& job);

// Every record type except DrillHole.
void process_motion_record(GcodeJob& job, const ToolpathRecord& record);

}  // namespace mt
