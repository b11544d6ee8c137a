// The toolpath records, job settings and state of one G-code generation.
// The steps of the pipeline, in the order the driver runs them:
//   program_header.cpp  job variables, rapid word, header check
//   motion_output.cpp   moves and tool changes
//   drilling.cpp        canned cycles and the plunge fallback
//   modal_filter.cpp    dropping repeated modal words
//   line_numbering.cpp  sequence numbers for the [N] placeholder
// tool_state.cpp holds the steps several of them take (the retract to safe
// Z, the rapid and feed moves, the position, the end of a cycle),
// gcode_job.cpp the operations on the job's state, gcode_driver the
// sequence itself and exports.cpp the export.
#pragma once

#include <array>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cam/section_interpreter.h"
#include "post/post_definition.h"

namespace mt {

// Record type codes of the toolpath array; a record of any other type only
// ends a canned cycle in force.
enum ToolpathType : int32_t {
  ToolChange = 0,  // d0 tool, d1 spindle speed, d2 feed
  Rapid = 1,       // d0 X, d1 Y at safe Z
  LinearFrom = 2,  // d0 d1 start XY, d2 d3 end XY, d4 end Z, d5 feed
  Linear = 3,      // d0 X, d1 Y, d2 Z, d3 feed
  Arc = 4,         // d0-d2 end, d3 I, d4 J, d5 R, d6 CX, d7 CY, d8 AI, d9 AJ, d10 feed,
                   // d11 direction (0: section 60, anything else: section 50)
  Position = 5,    // d0 X, d1 Y without a motion section
  DrillHole = 6,   // d0 d1 hole, d2 R plane, d3 d4 plunge XY, d5 bottom, d6 feed,
                   // d7 cycle preference
};

inline constexpr size_t kRecordDoubles = 12;
inline constexpr size_t kJobSettingCount = 8;

struct ToolpathRecord {
  int32_t type = 0;
  std::array<double, kRecordDoubles> d{};
};

struct JobSettings {
  double safe_z = 0.0;
  double zm = 0.0;
  double zb = 0.0;
  double zp = 0.0;
  double tool_number = 0.0;
  double spindle_speed = 0.0;
  double feed_rate = 0.0;
  double g83_feed = 0.0;
};

// The first eight entries of a settings array, in the order above.
JobSettings job_settings_from(std::span<const double> values);

struct GcodeJob {
  PostDefinition post;
  RunContext run;
  JobSettings settings;
  std::vector<std::string> lines;
  // Indices into lines written by cycle and cycle-end sections. Lines are
  // only ever appended after the header check, so the indices grow.
  std::vector<size_t> cycle_lines;
  double current_z = std::numeric_limits<double>::quiet_NaN();
  bool retract_inserted = false;
  bool skip_next_retract = false;
  std::string rapid_word = "G0";
  bool position_known = false;
  double last_x = 0.0;
  double last_y = 0.0;
  int32_t active_cycle = -1;  // index into post.drill_cycles
  // R plane, bottom and feed of the hole whose cycle words are in force: a
  // further hole may only use the cycle's next-hole section when it asks for
  // the same values, since that section may write nothing but X and Y.
  double cycle_r_plane = 0.0;
  double cycle_bottom = 0.0;
  double cycle_feed = 0.0;
  std::set<int32_t> failed_cycles;
  bool no_cycle_reported = false;
  // Index of the record being written, for messages.
  size_t record_index = 0;
  // Arc sections already reported as writing no arc (one message each).
  std::set<int32_t> linearised_sections;
  // Set when a record asks for a move the post writes nothing for; the
  // generation stops and gives no program.
  bool move_refused = false;
};

// Runs one post section in the job's context, appending to lines; returns
// the index of the first line it added (lines.size() when none).
size_t run_job_section(GcodeJob& job, int32_t section);

// Stores a number variable of the job under an upper-case name.
void set_number(GcodeJob& job, std::string_view name, double value);

// Stores several number variables, in order.
void set_numbers(GcodeJob& job,
                 std::initializer_list<std::pair<std::string_view, double>> values);

// Refuses the job: the motion section of the current record wrote no line,
// so the program would leave the move out and the next one would start from
// the wrong place.
void refuse_move(GcodeJob& job, int32_t section);

// Adds the indices from `first` to the end of lines to cycle_lines.
void mark_cycle_lines(GcodeJob& job, size_t first);

}  // namespace mt
