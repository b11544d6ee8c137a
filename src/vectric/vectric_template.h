// The template compiler of the Vectric writer: each template line of a post
// cut once into literal text and fields, each field bound to the slot of its
// variable, so that writing a move costs only the filling of its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vectric/vectric_post.h"

namespace mt {

// A variable of one generation: its current value (a number, or a text from
// the job information), its format (when the post declares one) and, for
// formats of mode C, the text last written for it.
struct VectricSlot {
  bool has_format = false;
  VectricVarFormat format;
  size_t text_bound = 0;  // most bytes the format can write for any value
  bool has_value = false;
  double value = 0.0;
  bool is_text = false;  // the value is text_value, written as it stands
  std::string text_value;
  bool has_last_output = false;
  std::string last_output;
  // The text of the value formatted last, reused while the value keeps the
  // same bits: coordinates and feeds repeat from move to move.
  bool has_cached = false;
  double cached_value = 0.0;
  std::string cached_text;
};

// The variables of one generation by slot, in the order they were first
// named, and the slot of each upper-cased name.
struct VectricVariables {
  std::unordered_map<std::string, int32_t> slot_of;
  std::vector<VectricSlot> slots;
};

// A template line cut into literal text, each piece optionally followed by a
// variable field (slot index, or -1 for none).
struct VectricPiece {
  std::string literal;
  int32_t slot = -1;
};

struct VectricTemplate {
  bool numbered = false;  // the template holds "[N]": it takes a line number
  std::vector<VectricPiece> pieces;
};

// Slots a block can tell it names: the first 32 (the writer's own
// variables among them).
constexpr int32_t kVectricFieldBits = 32;

// A block's template lines, and which of the first kVectricFieldBits slots
// they name (bit i for slot i), so that a move can ask what a block writes.
struct VectricBlock {
  std::vector<VectricTemplate> lines;
  uint32_t own_fields = 0;
};

// The slot of the variable upper_name; a name met for the first time gets
// a new slot, with the post's format for it when the post declares one.
int32_t vectric_slot(VectricVariables& vars, const VectricPost& post, std::string upper_name);

// One template line: the text up to each "[name]" and the slot of name (any
// case). A '[' with no ']' after it, and all that follows, is literal text.
VectricTemplate compile_template(VectricVariables& vars, const VectricPost& post,
                                 std::string_view tmpl);

// Every template line of a block.
VectricBlock compile_block(VectricVariables& vars, const VectricPost& post,
                           const std::vector<std::string>& lines);

}  // namespace mt
