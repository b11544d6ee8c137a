// The G-code generation sequence: program start, every record, program end,
// then the modal filter and the line numbering.
#include "cam/gcode_driver.h"

#include <cstring>
#include <string>
#include <utility>

#include "cam/drilling.h"
#include "cam/gcode_job.h"
#include "cam/line_numbering.h"
#include "cam/modal_filter.h"
#include "cam/motion_output.h"
#include "cam/program_header.h"
#include "cam/post_check.h"
#include "cam/post_sections.h"
#include "cam/program_check.h"
#include "cam/tool_state.h"
#include "frame/text.h"

namespace mt {
namespace {

// The caller must supply kRecordDoubles values per record, as nothing is checked here: record 2
// copies doubles 24 to 35.
ToolpathRecord record_at(std::span<const int32_t> types, std::span<const double> data,
                         size_t i) {
  ToolpathRecord r;
  r.type = types[i];
  std::memcpy(r.d.data(), data.data() + i * kRecordDoubles, sizeof(double) * kRecordDoubles);
  return r;
}

}  // namespace

GcodeOutput generate_gcode(std::string_view post_text, std::span<const int32_t> types,
                           std::span<const double> data, const JobSettings& settings) {
  GcodeJob job;
  job.post = parse_post_definition(post_text);
  job.settings = settings;
  GcodeOutput out;
  bool has_moves = false;
  for (int32_t type : types)
    has_moves = has_moves || type == Rapid || type == LinearFrom || type == Linear ||
                type == Arc || type == DrillHole;
  std::string unusable = unusable_post_message(post_text, job.post, has_moves);
  if (!unusable.empty()) {
    out.refusal = GcodeRefusal::UnusablePost;
    out.messages = std::move(unusable);
    return out;
  }

  set_job_variables(job);
  job.rapid_word = find_rapid_word(job.post);

  run_job_section(job, kProgramStartSection);
  run_job_section(job, kProgramStartSecondSection);
  job.current_z = check_header_and_remove_low_lines(job);
  run_job_section(job, kToolChangeEndSection);
  if (job.post.tool_length_in_20_21)
    job.skip_next_retract = true;
  else
    force_retract_to_safe_z(job);

  for (size_t i = 0; i < types.size(); ++i) {
    const ToolpathRecord record = record_at(types, data, i);
    job.record_index = i;
    if (record.type == DrillHole)
      process_drill_record(job, record);
    else
      process_motion_record(job, record);
    if (job.move_refused) {
      out.refusal = GcodeRefusal::UnwritableMove;
      out.messages = join_lines(job.run.messages);
      return out;
    }
  }

  end_active_cycle(job);
  retract_to_safe_z(job);
  run_job_section(job, kProgramEndSection);
  run_job_section(job, kProgramEndSecondSection);
  if (job.retract_inserted)
    job.run.messages.emplace_back(
        "Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. "
        "Kiem tra lai post.");

  filter_modal_words(job.post, job.lines, job.cycle_lines);
  out.program = numbered_program(job.post, job.lines);
  std::string valueless = valueless_word_message(out.program);
  if (!valueless.empty()) job.run.messages.push_back(std::move(valueless));
  out.messages = join_lines(job.run.messages);
  out.line_count = job.lines.size();
  return out;
}

}  // namespace mt
