#include "cam/motion_output.h"

#include <cmath>
#include <string_view>

#include "cam/drilling.h"
#include "cam/gcode_text.h"
#include "cam/word_format.h"

namespace mt {
namespace {

using namespace gcode_text;

constexpr int32_t kRapidSection = 20;
constexpr int32_t kRetractSection = 25;
constexpr int32_t kFeedSection = 40;
constexpr int32_t kArcSection = 50;
constexpr int32_t kArcOtherSection = 60;
constexpr int32_t kToolChangeSection = 70;
constexpr int32_t kToolChangeEndSection = 80;

// A Z word with a value: "Z" or "z" not after a letter, optional white
// space, then a sign, a point or a digit.
bool has_z_value(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] != 'Z' && line[i] != 'z') || (i > 0 && is_letter(line[i - 1]))) continue;
    size_t j = skip_spaces(line, i + 1);
    if (j < line.size() && (line[j] == '-' || line[j] == '+' || line[j] == '.' || is_digit(line[j])))
      return true;
  }
  return false;
}

bool at_safe_z(const GcodeJob& job) {
  return job.current_z >= job.settings.safe_z - 1e-6;  // false for NaN
}

// The retract before travelling, unless the previous start or tool change
// left the tool-length move to make the approach itself.
void approach_retract(GcodeJob& job) {
  if (job.skip_next_retract) {
    job.skip_next_retract = false;
    return;
  }
  retract_to_safe_z(job, false);
}

void rapid_to(GcodeJob& job, double x, double y) {
  set_number(job, "AX", x);
  set_number(job, "AY", y);
  set_number(job, "AZ", job.settings.safe_z);
  run_job_section(job, kRapidSection);
  job.current_z = job.settings.safe_z;
}

void moved_to(GcodeJob& job, double x, double y) {
  job.last_x = x;
  job.last_y = y;
  job.position_known = true;
}

void tool_change(GcodeJob& job, const ToolpathRecord& r) {
  if (job.active_cycle != -1) {
    end_cycle(job);
    job.active_cycle = -1;
  }
  retract_to_safe_z(job, false);
  set_number(job, "T", r.d[0]);
  set_number(job, "OFS", r.d[0]);
  set_number(job, "H", r.d[0]);
  set_number(job, "S", r.d[1]);
  set_number(job, "F", r.d[2]);
  run_job_section(job, kToolChangeSection);
  run_job_section(job, kToolChangeEndSection);
  set_number(job, "CHANGE", 1.0);
  set_number(job, "COUNT25", 1.0);
  if (job.post.tool_length_in_20_21)
    job.skip_next_retract = true;
  else
    retract_to_safe_z(job, true);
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
    rapid_to(job, r.d[0], r.d[1]);
  }
  // Continuing from a position record leaves a skipped retract unused.
  fed_into_work(job);
  set_number(job, "AX", r.d[2]);
  set_number(job, "AY", r.d[3]);
  set_number(job, "AZ", r.d[4]);
  set_number(job, "F", r.d[5]);
  run_job_section(job, kFeedSection);
  job.current_z = r.d[4];
  moved_to(job, r.d[2], r.d[3]);
}

void linear(GcodeJob& job, const ToolpathRecord& r) {
  fed_into_work(job);
  set_number(job, "F", r.d[3]);
  set_number(job, "AX", r.d[0]);
  set_number(job, "AY", r.d[1]);
  set_number(job, "AZ", r.d[2]);
  run_job_section(job, kFeedSection);
  job.current_z = r.d[2];
  moved_to(job, r.d[0], r.d[1]);
}

void arc(GcodeJob& job, const ToolpathRecord& r) {
  fed_into_work(job);
  set_number(job, "F", r.d[10]);
  set_number(job, "I", r.d[3]);
  set_number(job, "J", r.d[4]);
  set_number(job, "II", r.d[3]);
  set_number(job, "IJ", r.d[4]);
  set_number(job, "R", r.d[5]);
  set_number(job, "CX", r.d[6]);
  set_number(job, "CY", r.d[7]);
  set_number(job, "AI", r.d[8]);
  set_number(job, "AJ", r.d[9]);
  set_number(job, "AX", r.d[0]);
  set_number(job, "AY", r.d[1]);
  set_number(job, "AZ", r.d[2]);
  // NaN compares unequal to 0, so an unknown direction takes section 50.
  run_job_section(job, r.d[11] == 0.0 ? kArcOtherSection : kArcSection);
  job.current_z = r.d[2];
  moved_to(job, r.d[0], r.d[1]);
}

}  // namespace

bool retract_to_safe_z(GcodeJob& job, bool force) {
  if (!force && at_safe_z(job)) return false;
  const double safe_z = job.settings.safe_z;
  set_number(job, "FRA", 1.0);
  set_number(job, "LRB", 0.0);
  set_number(job, "AZ", safe_z);
  const size_t first = run_job_section(job, kRetractSection);
  set_number(job, "FRA", 0.0);
  bool written = false;
  for (size_t i = first; i < job.lines.size() && !written; ++i) written = has_z_value(job.lines[i]);
  if (!written) {
    const PostDefinition& post = job.post;
    job.lines.push_back(job.rapid_word + " Z" +
                        format_coordinate(safe_z, post.coord_decimals, post.plus_sign,
                                          post.decimal_separator));
    job.retract_inserted = true;
  }
  job.current_z = safe_z;
  return true;
}

void end_cycle_before_move(GcodeJob& job) {
  if (job.active_cycle == -1) return;
  end_cycle(job);
  retract_to_safe_z(job, false);
  job.active_cycle = -1;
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
      rapid_to(job, r.d[0], r.d[1]);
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
      retract_to_safe_z(job, false);
      moved_to(job, r.d[0], r.d[1]);
      break;
    default:
      break;
  }
}

}  // namespace mt
