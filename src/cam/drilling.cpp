// Drill holes: choosing a canned cycle, keeping it in force across holes,
// and plunging when the post has no usable cycle.
#include "cam/drilling.h"

#include <array>
#include <cmath>
#include <string_view>

#include "cam/gcode_text.h"
#include "cam/line_numbering.h"
#include "cam/tool_state.h"

namespace mt {
namespace {

using namespace gcode_text;

// One of X Y Z R Q P I J K F S H D, the addresses a cycle line must give a
// value to.
bool is_address_letter(char c) {
  switch (c) {
    case 'X': case 'Y': case 'Z': case 'R': case 'Q': case 'P': case 'I':
    case 'J': case 'K': case 'F': case 'S': case 'H': case 'D':
      return true;
    default:
      return false;
  }
}

constexpr std::array<std::string_view, 4> kPeckFirst = {"G83", "G73", "G81", "G82"};
constexpr std::array<std::string_view, 4> kDrillFirst = {"G81", "G83", "G73", "G82"};

// The preference truncated toward zero; only the value 1 changes the order,
// so NaN and huge values need no conversion.
int32_t preference_of(double d7) { return d7 >= 1.0 && d7 < 2.0 ? 1 : 0; }

// Whether a line from `first` on is a program line: one that is not blank
// once its line-number placeholder is gone and is no comment or tape mark
// ('%'). A cycle section that writes none (its statements skipped every
// template line) has not drilled the hole.
bool writes_program_line(const std::vector<std::string>& lines, size_t first) {
  for (size_t n = first; n < lines.size(); ++n) {
    const std::string line = remove_line_placeholders(lines[n]);
    const size_t i = skip_spaces(line, 0);
    if (i == line.size()) continue;
    const char c = line[i];
    if (c != '(' && c != ';' && c != '%' && c != '\'') return true;
  }
  return false;
}

}  // namespace

// The order of codes outranks the retract mode, because each code is searched through the whole
// post before the next is tried. With G83 at index 0 (mode 0) and G81 at index 1 (mode 1),
// preference 0 gives 1 and preference 1 gives 0; once 1 has failed, both give 0.
int32_t choose_drill_cycle(const PostDefinition& post, int32_t preference,
                           const std::set<int32_t>& failed_cycles) {
  const auto& order = preference == 1 ? kPeckFirst : kDrillFirst;
  const auto& cycles = post.drill_cycles;
  for (std::string_view code : order) {
    int32_t first = -1;
    for (size_t i = 0; i < cycles.size(); ++i) {
      const auto index = static_cast<int32_t>(i);
      if (cycles[i].code != code || failed_cycles.count(index) != 0) continue;
      // Retract mode 0 wins at once within a code; otherwise the first usable entry of that code
      // is kept as second choice.
      if (cycles[i].retract_mode == 0) return index;
      if (first == -1) first = index;
    }
    if (first != -1) return first;
  }
  return -1;
}

// Works on expanded text, where an empty bracket leaves its letter bare: "X10 Q" gives true, "X10
// Q2" false. A space after the letter also counts as a missing value, and a letter inside a longer
// word is skipped.
bool block_lacks_value(const std::vector<std::string>& lines, size_t first) {
  for (size_t n = first; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    for (size_t i = 0; i < line.size(); ++i) {
      if (!is_address_letter(line[i]) || !free_position(line, i))
        continue;
      if (i + 1 == line.size()) return true;
      char next = line[i + 1];
      if (!(ascii_digit(next) || next == '+' || next == '-' || next == '.')) return true;
    }
  }
  return false;
}

void drill_by_plunge(GcodeJob& job, const ToolpathRecord& r) {
  retract_to_safe_z(job);
  rapid_at_safe_z(job, r.d[0], r.d[1]);
  feed_to(job, r.d[3], r.d[4], r.d[5], r.d[6]);
  retract_to_safe_z(job);
}

void process_drill_record(GcodeJob& job, const ToolpathRecord& r) {
  const JobSettings& s = job.settings;
  if (job.skip_next_retract) {
    job.skip_next_retract = false;
    rapid_at_safe_z(job, r.d[0], r.d[1]);
    moved_to(job, r.d[0], r.d[1]);
  }

  const int32_t k = choose_drill_cycle(job.post, preference_of(r.d[7]), job.failed_cycles);
  if (k == -1) {
    if (!job.no_cycle_reported) {
      job.run.messages.emplace_back(
          "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.");
      job.no_cycle_reported = true;
    }
    end_active_cycle(job);
    drill_by_plunge(job, r);
    moved_to(job, r.d[0], r.d[1]);
    return;
  }

  const bool continuing = job.active_cycle == k;
  if (!continuing) {
    end_active_cycle(job);
    retract_to_safe_z(job);
  }

  set_numbers(job, {{"AZ", r.d[2]},
                    {"ZR", r.d[2]},
                    {"ZB", r.d[5]},
                    {"ZS", s.safe_z},
                    {"SAFE_Z", s.safe_z},
                    {"ZM", s.zm},
                    {"ZP", s.zp},
                    {"G83_F", r.d[6]},
                    {"DW", 0.0},
                    {"F", r.d[6]},
                    {"AX", r.d[0]},
                    {"AY", r.d[1]}});

  // The next-hole section may write nothing but X and Y, leaving the R
  // plane, depth and feed of the first hole in force; a hole that asks for
  // other ones restates them with the cycle's own section, which a
  // controller takes as a new cycle without ending the one in force.
  const DrillCycle& cycle = job.post.drill_cycles[static_cast<size_t>(k)];
  const bool same_words = continuing && r.d[2] == job.cycle_r_plane &&
                          r.d[5] == job.cycle_bottom && r.d[6] == job.cycle_feed;
  const int32_t section =
      same_words && cycle.next_section != 0 ? cycle.next_section : cycle.section;
  const size_t first = run_job_section(job, section);

  const bool wrote = writes_program_line(job.lines, first);
  if (wrote && !block_lacks_value(job.lines, first)) {
    mark_cycle_lines(job, first);
    job.active_cycle = k;
    job.cycle_r_plane = r.d[2];
    job.cycle_bottom = r.d[5];
    job.cycle_feed = r.d[6];
    job.current_z = cycle.retract_mode == 0 ? s.safe_z : r.d[2];
    moved_to(job, r.d[0], r.d[1]);
    return;
  }

  job.lines.resize(first);
  job.failed_cycles.insert(k);
  // Either way the hole is not drilled by the cycle's lines: it is plunged,
  // and the cycle is not trusted with another hole.
  job.run.messages.emplace_back(
      wrote ? "Chu trinh khoan cua post thieu gia tri dia chi - bo, chuyen sang dam thang G1."
            : "Chu trinh khoan cua post khong viet dong nao - bo, chuyen sang dam thang G1.");
  end_active_cycle(job);
  drill_by_plunge(job, r);
  moved_to(job, r.d[0], r.d[1]);
}

}  // namespace mt
