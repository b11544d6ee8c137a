// Start of a generation: the job variables, the rapid word and the check of
// the lines written by the program-start sections.
#pragma once

#include <string>

#include "cam/gcode_job.h"

namespace mt {

// Loads the post's variables and the fixed job variables into job.run.
void set_job_variables(GcodeJob& job);

// The post's spelling of the rapid word (G0, G00, ...), from sections 25,
// 20 and 21; "G0" when none of them writes one.
std::string find_rapid_word(const PostDefinition& post);

// Checks the lines written so far (the program header) for moves below safe
// Z: removes those without XY, raises the header messages and returns the Z
// the header leaves the tool at (NaN when it names none).
double check_header_and_remove_low_lines(GcodeJob& job);

}  // namespace mt
