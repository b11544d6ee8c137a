// The G-code generation sequence and its export: program start, every
// record, program end, then the modal filter and the line numbering.
#include <cstring>

#include "cam/drilling.h"
#include "cam/gcode_job.h"
#include "cam/line_numbering.h"
#include "cam/modal_filter.h"
#include "cam/motion_output.h"
#include "cam/program_header.h"
#include "frame/boundary.h"
#include "frame/text.h"

namespace mt {
namespace {

constexpr int32_t kProgramStartSection = 10;
constexpr int32_t kProgramStartSecondSection = 12;
constexpr int32_t kProgramEndSection = 15;
constexpr int32_t kProgramEndSecondSection = 17;
constexpr int32_t kToolChangeEndSection = 80;

ToolpathRecord record_at(std::span<const int32_t> types, std::span<const double> data,
                         size_t i) {
  ToolpathRecord r;
  r.type = types[i];
  std::memcpy(r.d.data(), data.data() + i * kRecordDoubles, sizeof(double) * kRecordDoubles);
  return r;
}

}  // namespace

JobSettings job_settings_from(std::span<const double> v) {
  JobSettings s;
  if (v.size() < kJobSettingCount) return s;
  s.safe_z = v[0];
  s.zm = v[1];
  s.zb = v[2];
  s.zp = v[3];
  s.tool_number = v[4];
  s.spindle_speed = v[5];
  s.feed_rate = v[6];
  s.g83_feed = v[7];
  return s;
}

size_t run_job_section(GcodeJob& job, int32_t section) {
  const size_t first = job.lines.size();
  run_section(job.post, section, job.run, job.lines);
  return first;
}

void set_number(GcodeJob& job, std::string_view name, double value) {
  auto it = job.run.numbers.find(std::string(name));
  if (it != job.run.numbers.end())
    it->second = value;
  else
    job.run.numbers.emplace(std::string(name), value);
}

void mark_cycle_lines(GcodeJob& job, size_t first) {
  for (size_t i = first; i < job.lines.size(); ++i) job.cycle_lines.push_back(i);
}

GcodeOutput generate_gcode(std::string_view post_text, std::span<const int32_t> types,
                           std::span<const double> data, const JobSettings& settings) {
  GcodeJob job;
  job.post = parse_post_definition(post_text);
  job.settings = settings;

  set_job_variables(job);
  job.rapid_word = find_rapid_word(job.post);

  run_job_section(job, kProgramStartSection);
  run_job_section(job, kProgramStartSecondSection);
  job.current_z = check_program_header(job);
  run_job_section(job, kToolChangeEndSection);
  if (job.post.tool_length_in_20_21)
    job.skip_next_retract = true;
  else
    retract_to_safe_z(job, true);

  for (size_t i = 0; i < types.size(); ++i) {
    const ToolpathRecord record = record_at(types, data, i);
    if (record.type == DrillHole)
      process_drill_record(job, record);
    else
      process_motion_record(job, record);
  }

  if (job.active_cycle != -1) end_cycle(job);
  retract_to_safe_z(job, false);
  run_job_section(job, kProgramEndSection);
  run_job_section(job, kProgramEndSecondSection);
  if (job.retract_inserted)
    job.run.messages.emplace_back(
        "Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. "
        "Kiem tra lai post.");

  filter_modal_words(job.post, job.lines, job.cycle_lines);
  GcodeOutput out;
  out.program = numbered_program(job.post, job.lines);
  out.messages = join_lines(job.run.messages);
  out.line_count = job.lines.size();
  return out;
}

}  // namespace mt

extern "C" MT_API int32_t mt_cam_gcode_legacy(const char* post_text, const int32_t* types,
                                              const double* data, int32_t count,
                                              const double* settings, int32_t settings_count,
                                              char* buf, int32_t cap, int32_t* out_len,
                                              int32_t* out_lines, char* msg_buf, int32_t msg_cap,
                                              int32_t* msg_len) {
  return mt::guarded([&]() -> int32_t {
    if (post_text == nullptr || settings == nullptr || settings_count < 8 || out_len == nullptr ||
        out_lines == nullptr || msg_len == nullptr || !mt::array_ok(types, count) ||
        !mt::array_ok(data, count))
      return MT_EBADARGS;
    const auto n = static_cast<size_t>(count);
    const mt::GcodeOutput out = mt::generate_gcode(
        post_text, std::span<const int32_t>(types, n),
        std::span<const double>(data, n * mt::kRecordDoubles),
        mt::job_settings_from(std::span<const double>(settings, mt::kJobSettingCount)));

    *out_len = mt::text_length(out.program);
    *out_lines = out.line_count >= static_cast<size_t>(INT32_MAX)
                     ? INT32_MAX
                     : static_cast<int32_t>(out.line_count);
    *msg_len = mt::text_length(out.messages);
    const bool fits = mt::text_fits(out.program, buf, cap) &&
                      (msg_buf == nullptr || mt::text_fits(out.messages, msg_buf, msg_cap));
    if (!fits) return MT_EBUFS;
    mt::copy_text(out.program, buf);
    if (msg_buf != nullptr) mt::copy_text(out.messages, msg_buf);
    return mt::text_length(out.program);
  });
}
