// Writing G-code with a Vectric-format post: block choice per move, template
// expansion with the VAR formats, line numbering.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vectric/vectric_job.h"
#include "vectric/vectric_moves.h"
#include "vectric/vectric_post.h"
#include "vectric/vectric_template.h"

namespace mt {

enum class VectricMotion { kNone, kRapid, kFeed, kPlunge, kCw, kCcw };

// The blocks the writer chooses by move; indexes of VectricWriter::known.
enum VectricBlockId : int {
  kBlockHeader, kBlockToolChange, kBlockRapid, kBlockFirstFeed, kBlockFeed,
  kBlockFirstCw, kBlockCw, kBlockFirstCcw, kBlockCcw, kBlockFooter,
  kBlockFirstPlunge, kBlockPlunge, kBlockRetract, kBlockCwHelical, kBlockCcwHelical,
  kBlockNewSegment, kBlockSpindleOn, kBlockJetOn, kBlockJetOff, kBlockJetPower,
  kBlockDwell, kBlockFeedRateChange, kBlockCount
};

// Slots of the variables the writer sets itself; indexes of
// VectricWriter::vars.slots.
enum VectricSlotId : int32_t {
  kSlotS, kSlotT, kSlotH, kSlotSafeZ, kSlotZH, kSlotXH, kSlotYH,
  kSlotX, kSlotY, kSlotZ, kSlotF, kSlotI, kSlotJ, kSlotN,
  kSlotFC, kSlotFP, kSlotP, kSlotRadius, kSlotDwell, kSlotTP, kSlotCount
};
static_assert(kSlotCount <= kVectricFieldBits);  // VectricBlock::own_fields has a bit for each

// Why a generation stopped without a program.
enum class VectricStatus {
  kOk,
  kUnknownKind,           // a record of a kind the call does not accept
  kUnwritableToolChange,  // another tool after the first cut, and no block to change it
  kUnwritableFeed,        // a feed the post has no field to write at that move
  kUnwritableMove,        // a rapid or feed move the post has no block for
  kUnwritableDwell,       // a dwell, and the post has no DWELL_MOVE
  kNotAPost,              // no motion blocks, or a quoted line left open
  kRotary,                // the post wraps an axis round a rotary one
  kBadUnits,              // the job information names a unit that is not mm or inches
  kMissingBase,           // the post names a base post and none was given
  kTooLong,               // the text would outgrow a 32-bit length
};

// A feed the controller holds: set by the feed field written last (F, FC or
// FP, its slot), unknown until one is written.
struct VectricFeedRegister {
  bool known = false;
  int32_t slot = 0;
  double value = 0.0;
};

// The feed fields a line has written, a bit each (VectricWriter::line_feeds).
enum VectricFeedBit : uint32_t {
  kFeedBitF = 1u << 0,
  kFeedBitFC = 1u << 1,
  kFeedBitFP = 1u << 2,
};

// The state of one generation. Not copyable: `known` points into `compiled`.
struct VectricWriter {
  VectricWriter() = default;
  VectricWriter(const VectricWriter&) = delete;
  VectricWriter& operator=(const VectricWriter&) = delete;
  VectricWriter(VectricWriter&&) = default;
  VectricWriter& operator=(VectricWriter&&) = default;

  VectricPost post;
  double safe_z = 0.0;
  VectricVariables vars;  // the writer's own first, by VectricSlotId
  // Slots whose last_output was set since the last tool change, so that a
  // tool change forgets them without visiting every slot.
  std::vector<int32_t> remembered;
  std::unordered_map<std::string, VectricBlock> compiled;  // upper-cased block name
  const VectricBlock* known[kBlockCount] = {};             // null when missing
  std::string text;  // the lines so far, each followed by the line ending
  int32_t line_count = 0;
  int64_t line_number = 0;
  int64_t line_step = 10;
  VectricMotion last_motion = VectricMotion::kNone;
  bool too_long = false;  // the program would not fit a 32-bit length
  VectricStatus status = VectricStatus::kOk;

  // The machine as the program leaves it.
  bool position_known = false;
  double x = 0.0, y = 0.0, z = 0.0;
  double tool = 0.0;
  double spindle_speed = 0.0;
  double power = 0.0;        // laser power; above 0 for a laser toolpath
  bool has_cut = false;      // a feed or arc move has been written
  bool spindle_due = true;   // SPINDLE_ON goes before the next move
  bool jet_on = false;       // JET_TOOL_ON written, JET_TOOL_OFF not yet
  std::vector<VectricJobField> job_fields;
  // Feeds in force: a line that writes both FC and FP sets the two apart
  // (a controller with its own plunge speed), any other feed field both.
  bool writes_feeds = false;  // some block of the post has a feed field
  bool writes_speed = false;  // some block of the post has an [S] field
  // Chords of arcs the post cannot write stay this close to the arc (the
  // program's unit).
  double chord_tolerance = 0.001;
  VectricFeedRegister cut_feed;
  VectricFeedRegister plunge_feed;
  // The feed fields written (or unchanged) in the current line, by
  // VectricFeedBit.
  uint32_t line_feeds = 0;
};

VectricWriter make_vectric_writer(VectricPost post, double safe_z);

// S, T, H from the arguments; SAFEZ and ZH from the safe Z; XH and YH zero.
void set_tool_values(VectricWriter& w, double spindle_speed, double tool_number);

void set_variable(VectricWriter& w, std::string_view name, double value);

// A template line with its [name] fields filled in.
std::string expand_template_line(VectricWriter& w, std::string_view tmpl);

// The text of one field; mode C formats remember what they wrote.
std::string expand_variable(VectricWriter& w, std::string_view name);

// Prefix, sign and number of value under the format of name; empty when the
// post declares no format for it. Changes nothing.
std::string variable_text(const VectricWriter& w, std::string_view name, double value);

// Whether feed would write a different F text than the one last written.
bool feed_changed(const VectricWriter& w, double feed);

// One move record (8 doubles). Sets w.status and returns false when the
// record cannot be written.
bool write_vectric_move(VectricWriter& w, VectricMoveKind kind, const double* record,
                        bool extended);

// What a generation is asked to do.
struct VectricJob {
  std::string_view post_text;
  std::optional<std::string_view> base_text;  // the post named by POST_BASE
  std::string_view job_info;                  // NAME=VALUE lines
  const int32_t* kinds = nullptr;
  const double* moves = nullptr;
  int32_t count = 0;
  double spindle_speed = 0.0;
  double tool_number = 0.0;
  double safe_z = 0.0;
  // Extended calls read dwell records, laser power and job information.
  bool extended = false;
};

struct VectricProgram {
  VectricStatus status = VectricStatus::kOk;
  std::string text;
  int32_t line_count = 0;
};

// The whole generation, arguments already checked.
VectricProgram generate_vectric_program(const VectricJob& job);

}  // namespace mt
