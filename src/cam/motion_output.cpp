// Motion output: the rapid, feed, arc, position and tool-change records.
#include "cam/motion_output.h"

#include <cmath>
#include <string_view>

#include "cam/arc_output.h"
#include "cam/post_sections.h"
#include "cam/tool_state.h"

namespace mt {
namespace {

// The retract before travelling, unless the previous start or tool change
// left the tool-length move to make the approach itself.
void approach_retract(GcodeJob& job) {
  if (job.skip_next_retract) {
    job.skip_next_retract = false;
    return;
  }
  retract_to_safe_z(job);
}

void tool_change(GcodeJob& job, const ToolpathRecord& r) {
  end_active_cycle(job);
  retract_to_safe_z(job);
  set_numbers(job, {{"T", r.d[0]}, {"OFS", r.d[0]}, {"H", r.d[0]}, {"S", r.d[1]}, {"F", r.d[2]}});
  run_job_section(job, kToolChangeSection);
  run_job_section(job, kToolChangeEndSection);
  set_number(job, "CHANGE", 1.0);
  set_number(job, "COUNT25", 1.0);
  if (job.post.tool_length_in_20_21)
    job.skip_next_retract = true;
  else
    force_retract_to_safe_z(job);
  job.position_known = false;
}

// The skipped retract is meant for the tool-length move that brings a new
// tool in from above. Once the tool has been fed into the work, the next
// approach must lift it again, or it would travel at cutting depth.
void fed_into_work(GcodeJob& job) { job.skip_next_retract = false; }

void linear_from(GcodeJob& job, const ToolpathRecord& r) {
  const bool continues = job.position_known && std::fabs(job.last_x - r.d[0]) <= 1e-6 &&
                         std::fabs(job.last_y - r.d[1]) <= 1e-6;
  if (!continues) {
    approach_retract(job);
    rapid_at_safe_z(job, r.d[0], r.d[1]);
  }
  // Continuing from a position record leaves a skipped retract unused.
  fed_into_work(job);
  feed_to(job, r.d[2], r.d[3], r.d[4], r.d[5]);
  moved_to(job, r.d[2], r.d[3]);
}

void linear(GcodeJob& job, const ToolpathRecord& r) {
  fed_into_work(job);
  feed_to(job, r.d[0], r.d[1], r.d[2], r.d[3]);
  moved_to(job, r.d[0], r.d[1]);
}

void arc(GcodeJob& job, const ToolpathRecord& r) {
  fed_into_work(job);
  write_arc(job, r);
}

}  // namespace

void end_cycle_before_move(GcodeJob& job) {
  if (job.active_cycle == -1) return;
  end_active_cycle(job);
  retract_to_safe_z(job);
}

void process_motion_record(GcodeJob& job, const ToolpathRecord& r) {
  if (r.type == ToolChange) {
    tool_change(job, r);
    return;
  }
  end_cycle_before_move(job);
  switch (r.type) {
    case Rapid:
      approach_retract(job);
      rapid_at_safe_z(job, r.d[0], r.d[1]);
      moved_to(job, r.d[0], r.d[1]);
      break;
    case LinearFrom:
      linear_from(job, r);
      break;
    case Linear:
      linear(job, r);
      break;
    case Arc:
      arc(job, r);
      break;
    case Position:
      set_number(job, "AX", r.d[0]);
      set_number(job, "AY", r.d[1]);
      retract_to_safe_z(job);
      moved_to(job, r.d[0], r.d[1]);
      break;
    default:
      break;
  }
}

}  // namespace mt
