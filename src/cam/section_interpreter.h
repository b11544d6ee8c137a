// Runs one section of a post definition as a small script: "$" lines are
// statements (conditions, jumps, assignments, messages, exit), every other
// line is an output template.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cam/run_context.h"
#include "post/post_definition.h"

namespace mt {

// Lines visited by one run_section call before it stops silently; a section
// that loops for ever ends here.
inline constexpr int32_t kSectionStepLimit = 100000;

// A condition is true when the magnitude of its value is above this.
inline constexpr double kConditionTolerance = 1e-9;

// Label number to the index of the line that defines it (the last one when a
// number is defined twice).
using LabelTable = std::unordered_map<int32_t, int32_t>;

// One open condition.
struct IfFrame {
  bool outer_active = false;  // lines were active where the condition started
  bool taken = false;         // a branch of this condition has been chosen
  bool active = false;        // lines under the current branch are active
  int32_t end_line = 0;       // line that closes a line-bounded frame
  bool line_bounded = false;  // ends by position rather than by $ENDIF
};

// Runs section `section` of def in ctx and appends the lines it produces to
// out (entries already there stay). An undefined or empty section produces
// nothing and raises no message. The run stops silently after
// kSectionStepLimit visited lines, keeping what it produced.
// Label numbers above 2147483647 name no label: a $LL with one defines
// nothing, and a jump to one is reported as a jump to an undefined label,
// written with its digits (leading zeros dropped).
void run_section(const PostDefinition& def, int32_t section, RunContext& ctx,
                 std::vector<std::string>& out);

}  // namespace mt
