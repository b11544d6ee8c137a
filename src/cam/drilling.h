// Drill holes: canned cycles kept in force across holes, and plunging when
// the post has no usable cycle.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "cam/gcode_job.h"

namespace mt {

void process_drill_record(GcodeJob& job, const ToolpathRecord& record);

// Index into post.drill_cycles of the cycle to use for a hole with the
// given preference (already truncated), or -1.
int32_t choose_drill_cycle(const PostDefinition& post, int32_t preference,
                           const std::set<int32_t>& failed_cycles);

// Whether a line from index `first` on holds an address letter without a
// value, as a cycle line with an empty bracket does.
bool block_lacks_value(const std::vector<std::string>& lines, size_t first);

// One hole without a cycle: rapid above it, feed down, retract.
void drill_by_plunge(GcodeJob& job, const ToolpathRecord& record);

}  // namespace mt
