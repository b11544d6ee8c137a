// Writing G-code with a Vectric-format post: block choice per move, template
// expansion with the VAR formats, line numbering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vectric/vectric_post.h"

namespace mt {

// A variable of one generation: its current value, its format (when the post
// declares one) and, for formats of mode C, the text last written for it.
struct VectricSlot {
  bool has_format = false;
  VectricVarFormat format;
  size_t text_bound = 0;  // most bytes the format can write for any value
  bool has_value = false;
  double value = 0.0;
  bool has_last_output = false;
  std::string last_output;
  // The text of the value formatted last, reused while the value keeps the
  // same bits: coordinates and feeds repeat from move to move.
  bool has_cached = false;
  double cached_value = 0.0;
  std::string cached_text;
};

// A template line cut into literal text, each piece optionally followed by a
// variable field (slot index, or -1 for none). Cutting happens once per
// template so that each move costs only the writing of its fields.
struct VectricPiece {
  std::string literal;
  int32_t slot = -1;
};

struct VectricTemplate {
  bool numbered = false;  // the template holds "[N]": it takes a line number
  std::vector<VectricPiece> pieces;
};

using VectricBlock = std::vector<VectricTemplate>;

enum class VectricMotion { none, rapid, feed, cw, ccw };

// The blocks the writer chooses by move; indexes of VectricWriter::known.
enum VectricBlockId : int {
  kBlockHeader, kBlockToolChange, kBlockRapid, kBlockFirstFeed, kBlockFeed,
  kBlockFirstCw, kBlockCw, kBlockFirstCcw, kBlockCcw, kBlockFooter, kBlockCount
};

// Slots of the variables the writer sets itself; indexes of
// VectricWriter::slots.
enum VectricSlotId : int32_t {
  kSlotS, kSlotT, kSlotH, kSlotSafeZ, kSlotZH, kSlotXH, kSlotYH,
  kSlotX, kSlotY, kSlotZ, kSlotF, kSlotI, kSlotJ, kSlotN, kSlotCount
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
  std::unordered_map<std::string, int32_t> slot_of;  // upper-cased name -> slot
  std::vector<VectricSlot> slots;
  // Slots whose last_output was set since the last tool change, so that a
  // tool change forgets them without visiting every slot.
  std::vector<int32_t> remembered;
  std::unordered_map<std::string, VectricBlock> compiled;  // upper-cased block name
  const VectricBlock* known[kBlockCount] = {};             // null when missing
  std::string text;  // the lines so far, each followed by the line ending
  int32_t line_count = 0;
  int64_t line_number = 0;
  int64_t line_step = 10;
  VectricMotion last_motion = VectricMotion::none;
  bool too_long = false;  // the program would not fit a 32-bit length
};

VectricWriter make_vectric_writer(VectricPost post, double safe_z);

// S, T, H from the arguments; SAFEZ and ZH from the safe Z; XH and YH zero.
void set_tool_values(VectricWriter& w, double spindle_speed, double tool_number);

void set_variable(VectricWriter& w, std::string_view name, double value);

// Writes every template line of the named block, numbering those that hold
// "[N]". A missing or empty block writes nothing and uses no line number.
void emit_block(VectricWriter& w, std::string_view name);

// A template line with its [name] fields filled in.
std::string expand_template_line(VectricWriter& w, std::string_view tmpl);

// The text of one field; mode C formats remember what they wrote.
std::string expand_variable(VectricWriter& w, std::string_view name);

// Prefix, sign and number of value under the format of name; empty when the
// post declares no format for it. Changes nothing.
std::string variable_text(const VectricWriter& w, std::string_view name, double value);

// Whether feed would write a different F text than the one last written.
bool feed_changed(const VectricWriter& w, double feed);

// One move record (8 doubles); false for a kind other than 0 to 3.
bool write_vectric_move(VectricWriter& w, int32_t kind, const double* record);

struct VectricProgram {
  int32_t status = 0;  // 0, MT_EKIND or MT_EINTERNAL (text beyond 32-bit lengths)
  std::string text;
  int32_t line_count = 0;
};

// The whole generation behind mt_gcode_vectric, arguments already checked.
VectricProgram generate_vectric_program(std::string_view pp_text, const int32_t* kinds,
                                        const double* moves, int32_t count,
                                        double spindle_speed, double tool_number,
                                        double safe_z);

}  // namespace mt
