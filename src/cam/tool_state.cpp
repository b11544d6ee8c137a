// The retract to safe height, the rapid at safe height, the record of the
// tool position and the end of a canned cycle, shared by the G-code steps.
#include "cam/tool_state.h"

#include <string_view>

#include "cam/gcode_text.h"
#include "cam/post_sections.h"
#include "cam/word_format.h"

namespace mt {
namespace {

using namespace gcode_text;

// A Z word with a value: "Z" or "z" not after a letter, optional white
// space, then a sign, a point or a digit.
bool has_z_value(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] != 'Z' && line[i] != 'z') || (i > 0 && ascii_letter(line[i - 1]))) continue;
    size_t j = skip_spaces(line, i + 1);
    if (j < line.size() && (line[j] == '-' || line[j] == '+' || line[j] == '.' || ascii_digit(line[j])))
      return true;
  }
  return false;
}

// Section 25 with FRA set while it runs; a rapid safe-Z line is inserted
// when the section writes no Z word.
void run_retract(GcodeJob& job) {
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
}

}  // namespace

bool at_safe_z(const GcodeJob& job) {
  return job.current_z >= job.settings.safe_z - 1e-6;  // false for NaN
}

bool retract_to_safe_z(GcodeJob& job) {
  if (at_safe_z(job)) return false;
  run_retract(job);
  return true;
}

void force_retract_to_safe_z(GcodeJob& job) { run_retract(job); }

bool run_move_section(GcodeJob& job, int32_t section, double x, double y, double z) {
  set_number(job, "AX", x);
  set_number(job, "AY", y);
  set_number(job, "AZ", z);
  const size_t first = run_job_section(job, section);
  job.current_z = z;
  return first < job.lines.size();
}

void rapid_at_safe_z(GcodeJob& job, double x, double y) {
  if (!run_move_section(job, kRapidSection, x, y, job.settings.safe_z))
    refuse_move(job, kRapidSection);
}

void feed_to(GcodeJob& job, double x, double y, double z, double feed) {
  set_number(job, "F", feed);
  if (!run_move_section(job, kFeedSection, x, y, z)) refuse_move(job, kFeedSection);
}

void moved_to(GcodeJob& job, double x, double y) {
  job.last_x = x;
  job.last_y = y;
  job.position_known = true;
}

void end_cycle(GcodeJob& job) {
  const size_t first = run_job_section(job, kCycleEndSection);
  mark_cycle_lines(job, first);
}

void end_active_cycle(GcodeJob& job) {
  if (job.active_cycle == -1) return;
  end_cycle(job);
  job.active_cycle = -1;
}

}  // namespace mt
