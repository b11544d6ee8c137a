#include "vectric/vectric_writer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "frame/number_format.h"
#include "moltracore.h"
#include "vectric/vectric_text.h"

namespace mt {
namespace {

// Longest program text the boundary can report and copy (its length and the
// NUL must fit a signed 32-bit capacity).
constexpr size_t kMaxText = static_cast<size_t>(INT32_MAX) - 1;

constexpr std::string_view kBlockNames[kBlockCount] = {
    "HEADER",      "TOOLCHANGE",        "RAPID_MOVE", "FIRST_FEED_MOVE",    "FEED_MOVE",
    "FIRST_CW_ARC_MOVE", "CW_ARC_MOVE", "FIRST_CCW_ARC_MOVE", "CCW_ARC_MOVE", "FOOTER"};

constexpr std::string_view kSlotNames[kSlotCount] = {"S", "T", "H", "SAFEZ", "ZH", "XH", "YH",
                                                     "X", "Y", "Z", "F", "I", "J", "N"};

// Upper bound of what append_number writes, so that a program that would
// outgrow a 32-bit length is refused before it is built. The text of zero
// shows the padding and fraction digits the formatter grants the format (it
// caps what a format may ask for); a value adds at most 309 integer digits,
// its '-' and a '+'.
size_t number_size_bound(const VectricVarFormat& format) {
  return format.prefix.size() + format_fixed(0.0, format.min_int_digits, format.decimals).size() +
         320;
}

int32_t slot_for(VectricWriter& w, std::string upper_name) {
  auto found = w.slot_of.find(upper_name);
  if (found != w.slot_of.end()) return found->second;
  VectricSlot slot;
  auto format = w.post.var_formats.find(upper_name);
  if (format != w.post.var_formats.end()) {
    slot.has_format = true;
    slot.format = format->second;
    slot.text_bound = number_size_bound(slot.format);
  }
  const auto index = static_cast<int32_t>(w.slots.size());
  w.slots.push_back(std::move(slot));
  w.slot_of.emplace(std::move(upper_name), index);
  return index;
}

VectricTemplate compile_template(VectricWriter& w, std::string_view tmpl) {
  VectricTemplate out;
  out.numbered = tmpl.find("[N]") != std::string_view::npos;
  std::string literal;
  size_t i = 0;
  while (i < tmpl.size()) {
    const size_t open = tmpl.find('[', i);
    const size_t close = open == std::string_view::npos ? open : tmpl.find(']', open + 1);
    // With no ']' after this '[', none of the rest is a field.
    if (close == std::string_view::npos) {
      literal.append(tmpl.substr(i));
      break;
    }
    literal.append(tmpl.substr(i, open - i));
    const int32_t slot = slot_for(w, vectric_upper(tmpl.substr(open + 1, close - open - 1)));
    out.pieces.push_back(VectricPiece{std::move(literal), slot});
    literal.clear();
    i = close + 1;
  }
  if (!literal.empty()) out.pieces.push_back(VectricPiece{std::move(literal), -1});
  return out;
}

const VectricBlock* compiled_block(VectricWriter& w, std::string upper_name) {
  auto done = w.compiled.find(upper_name);
  if (done != w.compiled.end()) return &done->second;
  auto source = w.post.blocks.find(upper_name);
  if (source == w.post.blocks.end()) return nullptr;
  VectricBlock block;
  block.reserve(source->second.size());
  for (const std::string& tmpl : source->second) block.push_back(compile_template(w, tmpl));
  return &w.compiled.emplace(std::move(upper_name), std::move(block)).first->second;
}

bool has_lines(const VectricBlock* block) { return block != nullptr && !block->empty(); }

// Ties go to the even integer; the current rounding mode plays no part.
double round_half_even(double v) {
  const double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
  return r;
}

void append_number(const VectricVarFormat& format, double value, std::string& out) {
  out += format.prefix;
  if (format.force_sign && value >= 0.0) out.push_back('+');  // NaN is not >= 0
  out += format_fixed(value, format.min_int_digits, format.decimals);
}


bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The text of value under the slot's format, from the cache when it holds
// this value.
const std::string& slot_text(VectricSlot& slot, double value) {
  if (!slot.has_cached || !same_bits(slot.cached_value, value)) {
    slot.cached_text.clear();
    append_number(slot.format, value, slot.cached_text);
    slot.cached_value = value;
    slot.has_cached = true;
  }
  return slot.cached_text;
}

// Appends the field text of a slot to out; base is the length of program
// text that out will follow.
void append_field(VectricWriter& w, int32_t index, std::string& out, size_t base) {
  VectricSlot& slot = w.slots[static_cast<size_t>(index)];
  if (!slot.has_value) return;
  if (!slot.has_format) {
    if (std::isfinite(slot.value)) out += format_fixed(round_half_even(slot.value), 1, 0);
    return;
  }
  if (base + out.size() + slot.text_bound > kMaxText) {
    w.too_long = true;
    return;
  }
  const std::string& text = slot_text(slot, slot.value);
  if (slot.format.mode == 'C') {
    if (slot.has_last_output && slot.last_output == text) return;
    if (!slot.has_last_output) w.remembered.push_back(index);
    slot.last_output = text;
    slot.has_last_output = true;
  }
  out += text;
}

void append_line(VectricWriter& w, const VectricTemplate& tmpl, std::string& out, size_t base) {
  for (const VectricPiece& piece : tmpl.pieces) {
    out += piece.literal;
    if (piece.slot >= 0) append_field(w, piece.slot, out, base);
  }
}

void emit_compiled(VectricWriter& w, const VectricBlock* block) {
  if (block == nullptr) return;
  for (const VectricTemplate& tmpl : *block) {
    if (tmpl.numbered) {
      VectricSlot& n = w.slots[kSlotN];
      n.value = static_cast<double>(w.line_number);
      n.has_value = true;
      w.line_number += w.line_step;
    }
    append_line(w, tmpl, w.text, 0);
    w.text += w.post.line_ending;
    ++w.line_count;
    if (w.text.size() > kMaxText) w.too_long = true;
    if (w.too_long) return;
  }
}

// A post that defines only one of a move's two blocks (FEED_MOVE without
// FIRST_FEED_MOVE is common) would otherwise lose every move that asks for
// the other one, so the defined block stands in for the missing or empty one.
void emit_move(VectricWriter& w, VectricBlockId first, VectricBlockId plain, bool is_first) {
  const VectricBlock* chosen = w.known[is_first ? first : plain];
  if (!has_lines(chosen)) chosen = w.known[is_first ? plain : first];
  emit_compiled(w, chosen);
}

void set_slot(VectricWriter& w, int32_t index, double value) {
  VectricSlot& slot = w.slots[static_cast<size_t>(index)];
  slot.value = value;
  slot.has_value = true;
}

}  // namespace

VectricWriter make_vectric_writer(VectricPost post, double safe_z) {
  VectricWriter w;
  w.post = std::move(post);
  w.safe_z = safe_z;
  w.line_number = w.post.first_line_number;
  w.line_step = w.post.line_number_increment == 0 ? 1 : w.post.line_number_increment;
  for (std::string_view name : kSlotNames) slot_for(w, std::string(name));
  for (int b = 0; b < kBlockCount; ++b) {
    w.known[b] = compiled_block(w, std::string(kBlockNames[b]));
  }
  return w;
}

void set_tool_values(VectricWriter& w, double spindle_speed, double tool_number) {
  set_slot(w, kSlotS, spindle_speed);
  set_slot(w, kSlotT, tool_number);
  set_slot(w, kSlotH, tool_number);
  set_slot(w, kSlotZH, w.safe_z);
  set_slot(w, kSlotSafeZ, w.safe_z);
  set_slot(w, kSlotXH, 0.0);
  set_slot(w, kSlotYH, 0.0);
}

void set_variable(VectricWriter& w, std::string_view name, double value) {
  set_slot(w, slot_for(w, vectric_upper(name)), value);
}

void emit_block(VectricWriter& w, std::string_view name) {
  emit_compiled(w, compiled_block(w, vectric_upper(name)));
}

std::string expand_template_line(VectricWriter& w, std::string_view tmpl) {
  std::string out;
  append_line(w, compile_template(w, tmpl), out, w.text.size());
  return out;
}

std::string expand_variable(VectricWriter& w, std::string_view name) {
  std::string out;
  append_field(w, slot_for(w, vectric_upper(name)), out, w.text.size());
  return out;
}

std::string variable_text(const VectricWriter& w, std::string_view name, double value) {
  auto format = w.post.var_formats.find(vectric_upper(name));
  std::string out;
  if (format != w.post.var_formats.end()) append_number(format->second, value, out);
  return out;
}

bool feed_changed(const VectricWriter& w, double feed) {
  const VectricSlot& f = w.slots[kSlotF];
  if (!f.has_last_output) return true;
  if (f.has_cached && same_bits(f.cached_value, feed)) return f.cached_text != f.last_output;
  if (f.text_bound > kMaxText) return true;  // never built, never equal
  std::string text;
  append_number(f.format, feed, text);
  return text != f.last_output;
}

bool write_vectric_move(VectricWriter& w, int32_t kind, const double* r) {
  switch (kind) {
    case 0:
      set_tool_values(w, r[0], r[1]);
      for (int32_t index : w.remembered) w.slots[static_cast<size_t>(index)].has_last_output = false;
      w.remembered.clear();
      w.last_motion = VectricMotion::none;
      emit_compiled(w, w.known[kBlockToolChange]);
      return true;
    case 1:
      set_slot(w, kSlotX, r[0]);
      set_slot(w, kSlotY, r[1]);
      set_slot(w, kSlotZ, r[2]);
      emit_compiled(w, w.known[kBlockRapid]);
      w.last_motion = VectricMotion::rapid;
      w.slots[kSlotF].has_last_output = false;
      return true;
    case 2: {
      set_slot(w, kSlotX, r[0]);
      set_slot(w, kSlotY, r[1]);
      set_slot(w, kSlotZ, r[2]);
      set_slot(w, kSlotF, r[3]);
      const bool first = feed_changed(w, r[3]) || w.last_motion != VectricMotion::feed;
      emit_move(w, kBlockFirstFeed, kBlockFeed, first);
      w.last_motion = VectricMotion::feed;
      return true;
    }
    case 3: {
      set_slot(w, kSlotX, r[0]);
      set_slot(w, kSlotY, r[1]);
      set_slot(w, kSlotZ, r[2]);
      set_slot(w, kSlotI, r[3]);
      set_slot(w, kSlotJ, r[4]);
      set_slot(w, kSlotF, r[5]);
      const VectricMotion direction = r[6] == 0.0 ? VectricMotion::ccw : VectricMotion::cw;
      const bool first = feed_changed(w, r[5]) || w.last_motion != direction;
      if (direction == VectricMotion::ccw) {
        emit_move(w, kBlockFirstCcw, kBlockCcw, first);
      } else {
        emit_move(w, kBlockFirstCw, kBlockCw, first);
      }
      w.last_motion = direction;
      return true;
    }
    default:
      return false;
  }
}

VectricProgram generate_vectric_program(std::string_view pp_text, const int32_t* kinds,
                                        const double* moves, int32_t count,
                                        double spindle_speed, double tool_number,
                                        double safe_z) {
  VectricProgram program;
  // An unknown kind fails the whole call, so look for one before any work.
  for (int32_t i = 0; i < count; ++i) {
    if (kinds[i] < 0 || kinds[i] > 3) {
      program.status = MT_EKIND;
      return program;
    }
  }
  VectricWriter w = make_vectric_writer(parse_vectric_post(pp_text), safe_z);
  set_tool_values(w, spindle_speed, tool_number);
  emit_compiled(w, w.known[kBlockHeader]);
  for (int32_t i = 0; i < count && !w.too_long; ++i) {
    write_vectric_move(w, kinds[i], moves + 8 * static_cast<size_t>(i));
  }
  if (!w.too_long) emit_compiled(w, w.known[kBlockFooter]);
  if (w.too_long) {
    program.status = MT_EINTERNAL;
    return program;
  }
  program.text = std::move(w.text);
  program.line_count = w.line_count;
  return program;
}

}  // namespace mt
