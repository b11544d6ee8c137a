// The small operations on a generation's state that every G-code step uses:
// reading the settings, running a section into the job's lines, storing a
// number variable and marking cycle lines.
#include "cam/gcode_job.h"

#include <string>

namespace mt {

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

void set_numbers(GcodeJob& job,
                 std::initializer_list<std::pair<std::string_view, double>> values) {
  for (const auto& [name, value] : values) set_number(job, name, value);
}

void refuse_move(GcodeJob& job, int32_t section) {
  if (job.move_refused) return;
  job.move_refused = true;
  job.run.messages.push_back("Post khong viet duoc chuyen dong cua ban ghi " +
                             std::to_string(job.record_index) + " o $" +
                             std::to_string(section) + " - khong tao chuong trinh.");
}

void mark_cycle_lines(GcodeJob& job, size_t first) {
  for (size_t i = first; i < job.lines.size(); ++i) job.cycle_lines.push_back(i);
}

}  // namespace mt
