// Steps that the driver, motion output and drilling all take to change what
// the job knows of the tool: lifting it to safe height, the rapid at safe
// height, recording where it went, and ending the canned cycle in force.
#pragma once

#include "cam/gcode_job.h"

namespace mt {

// Whether the tool is known to be at safe Z (within 1e-6); never when its
// height is unknown.
bool at_safe_z(const GcodeJob& job);

// Lifts the tool to safe Z with section 25 unless it is there already;
// returns whether section 25 was run.
bool retract_to_safe_z(GcodeJob& job);

// Lifts the tool to safe Z with section 25 wherever it is.
void force_retract_to_safe_z(GcodeJob& job);

// Runs a motion section with the target x, y, z in AX, AY, AZ; the tool is
// at height z afterwards. Returns whether the section wrote a line.
bool run_move_section(GcodeJob& job, int32_t section, double x, double y, double z);

// The rapid of section 20 to x, y at safe Z. A section that writes nothing
// refuses the job (refuse_move), as does an empty section 40 below.
void rapid_at_safe_z(GcodeJob& job, double x, double y);

// The feed move of section 40 to x, y, z at the given feed rate (F).
void feed_to(GcodeJob& job, double x, double y, double z, double feed);

// The tool now stands at x, y.
void moved_to(GcodeJob& job, double x, double y);

// Runs the cycle-end section and marks its lines as cycle lines.
void end_cycle(GcodeJob& job);

// Ends the canned cycle in force, if any, and leaves none in force.
void end_active_cycle(GcodeJob& job);

}  // namespace mt
