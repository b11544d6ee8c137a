// Writing a program with a Vectric-format post: which block each move takes,
// how its template lines are filled, and what the machine is left doing.
#include "vectric/vectric_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "frame/number_format.h"
#include "vectric/vectric_arc.h"
#include "frame/text.h"
#include "vectric/vectric_integer.h"

namespace mt {
namespace {

// Longest program text the boundary can report and copy (its length and the
// NUL must fit a signed 32-bit capacity).
constexpr size_t kMaxText = static_cast<size_t>(INT32_MAX) - 1;

constexpr std::string_view kBlockNames[kBlockCount] = {
    "HEADER", "TOOLCHANGE", "RAPID_MOVE", "FIRST_FEED_MOVE", "FEED_MOVE",
    "FIRST_CW_ARC_MOVE", "CW_ARC_MOVE", "FIRST_CCW_ARC_MOVE", "CCW_ARC_MOVE", "FOOTER",
    "FIRST_PLUNGE_MOVE", "PLUNGE_MOVE", "RETRACT_MOVE", "CW_HELICAL_ARC_MOVE",
    "CCW_HELICAL_ARC_MOVE", "NEW_SEGMENT", "SPINDLE_ON", "JET_TOOL_ON", "JET_TOOL_OFF",
    "JET_TOOL_POWER", "DWELL_MOVE", "FEED_RATE_CHANGE"};

constexpr std::string_view kSlotNames[kSlotCount] = {
    "S", "T", "H", "SAFEZ", "ZH", "XH", "YH", "X", "Y", "Z", "F", "I", "J", "N",
    "FC", "FP", "P", "RADIUS", "DWELL", "TP"};

// The feed words share one register on the controller: writing one of them
// makes the others' remembered texts stale.
constexpr int32_t kFeedSlots[] = {kSlotF, kSlotFC, kSlotFP};

int32_t slot_for(VectricWriter& w, std::string upper_name) {
  return vectric_slot(w.vars, w.post, std::move(upper_name));
}

const VectricBlock* compiled_block(VectricWriter& w, std::string upper_name) {
  auto done = w.compiled.find(upper_name);
  if (done != w.compiled.end()) return &done->second;
  auto source = w.post.blocks.find(upper_name);
  if (source == w.post.blocks.end()) return nullptr;
  VectricBlock block = compile_block(w.vars, w.post, source->second);
  return &w.compiled.emplace(std::move(upper_name), std::move(block)).first->second;
}

bool has_lines(const VectricBlock* block) { return block != nullptr && !block->lines.empty(); }

void append_number(const VectricVarFormat& format, double value, std::string& out) {
  value *= format.scale;
  out += format.prefix;
  if (format.force_sign && value >= 0.0) out.push_back('+');  // NaN is not >= 0
  out += format_fixed(value, format.min_int_digits, format.decimals);
}

bool is_feed_slot(int32_t index) {
  return std::find(std::begin(kFeedSlots), std::end(kFeedSlots), index) != std::end(kFeedSlots);
}

uint32_t feed_bit(int32_t index) {
  return index == kSlotF    ? kFeedBitF
         : index == kSlotFC ? kFeedBitFC
         : index == kSlotFP ? kFeedBitFP
                            : 0u;
}

void forget_feeds(VectricWriter& w) {
  for (int32_t index : kFeedSlots) {
    w.vars.slots[static_cast<size_t>(index)].has_last_output = false;
  }
}

std::string substituted(const VectricPost& post, std::string text) {
  for (char& c : text) {
    for (const auto& [from, to] : post.substitutions) {
      if (c == from) {
        c = to;
        break;
      }
    }
  }
  return text;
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
  VectricSlot& slot = w.vars.slots[static_cast<size_t>(index)];
  if (!slot.has_value) return;
  if (slot.is_text) {
    if (base + out.size() + slot.text_value.size() > kMaxText) {
      w.too_long = true;
      return;
    }
    out += slot.text_value;
    return;
  }
  w.line_feeds |= feed_bit(index);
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
  if (is_feed_slot(index)) {
    for (int32_t other : kFeedSlots) {
      if (other != index) w.vars.slots[static_cast<size_t>(other)].has_last_output = false;
    }
  }
}

void append_line(VectricWriter& w, const VectricTemplate& tmpl, std::string& out, size_t base) {
  for (const VectricPiece& piece : tmpl.pieces) {
    out += piece.literal;
    if (piece.slot >= 0) append_field(w, piece.slot, out, base);
  }
}

VectricFeedRegister feed_register(const VectricWriter& w, int32_t index) {
  return VectricFeedRegister{true, index, w.vars.slots[static_cast<size_t>(index)].value};
}

void note_line_feeds(VectricWriter& w) {
  const uint32_t bits = w.line_feeds;
  if (bits == 0) return;
  // FC and FP on one line: a controller with a plunge feed of its own.
  constexpr uint32_t split = kFeedBitFC | kFeedBitFP;
  if ((bits & split) == split) {
    w.cut_feed = feed_register(w, kSlotFC);
    w.plunge_feed = feed_register(w, kSlotFP);
    return;
  }
  const int32_t index = (bits & kFeedBitF) != 0    ? kSlotF
                        : (bits & kFeedBitFC) != 0 ? kSlotFC
                                                   : kSlotFP;
  w.cut_feed = w.plunge_feed = feed_register(w, index);
}

void emit_compiled(VectricWriter& w, const VectricBlock* block) {
  if (block == nullptr) return;
  for (const VectricTemplate& tmpl : block->lines) {
    if (tmpl.numbered) {
      VectricSlot& n = w.vars.slots[kSlotN];
      n.value = static_cast<double>(w.line_number);
      n.has_value = true;
      w.line_number += w.line_step;
    }
    w.line_feeds = 0;
    append_line(w, tmpl, w.text, 0);
    note_line_feeds(w);
    w.text += w.post.line_ending;
    ++w.line_count;
    if (w.text.size() > kMaxText) w.too_long = true;
    if (w.too_long) return;
  }
}

void set_slot(VectricWriter& w, int32_t index, double value) {
  VectricSlot& slot = w.vars.slots[static_cast<size_t>(index)];
  slot.value = value;
  slot.has_value = true;
  slot.is_text = false;
}

// SPINDLE_SPEED_RANGE maps the speed range of the spindle onto the range
// the controller takes, in proportion; speeds beyond it are held at its ends.
double spindle_output(const VectricPost& post, double speed) {
  if (!post.has_speed_range || !std::isfinite(speed)) return speed;
  const VectricSpeedRange& r = post.speed_range;
  const double t = (speed - r.low_speed) / (r.high_speed - r.low_speed);
  const double out = r.low_output + std::clamp(t, 0.0, 1.0) * (r.high_output - r.low_output);
  return std::isfinite(out) ? out : speed;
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
    if (w.known[b] == nullptr) continue;
    if ((w.known[b]->own_fields & (1u << kSlotF | 1u << kSlotFC | 1u << kSlotFP)) != 0) {
      w.writes_feeds = true;
    }
    if ((w.known[b]->own_fields & 1u << kSlotS) != 0) w.writes_speed = true;
  }
  return w;
}

void set_tool_values(VectricWriter& w, double spindle_speed, double tool_number) {
  w.spindle_speed = spindle_speed;
  w.tool = tool_number;
  set_slot(w, kSlotS, spindle_output(w.post, spindle_speed));
  set_slot(w, kSlotT, tool_number);
  set_slot(w, kSlotH, tool_number);
  set_slot(w, kSlotZH, w.safe_z);
  set_slot(w, kSlotSafeZ, w.safe_z);
  set_slot(w, kSlotXH, 0.0);
  set_slot(w, kSlotYH, 0.0);
}

void set_variable(VectricWriter& w, std::string_view name, double value) {
  set_slot(w, slot_for(w, upper_cased(name)), value);
}

std::string expand_template_line(VectricWriter& w, std::string_view tmpl) {
  std::string out;
  append_line(w, compile_template(w.vars, w.post, tmpl), out, w.text.size());
  return out;
}

std::string expand_variable(VectricWriter& w, std::string_view name) {
  std::string out;
  append_field(w, slot_for(w, upper_cased(name)), out, w.text.size());
  return out;
}

std::string variable_text(const VectricWriter& w, std::string_view name, double value) {
  auto format = w.post.var_formats.find(upper_cased(name));
  std::string out;
  if (format != w.post.var_formats.end()) append_number(format->second, value, out);
  return out;
}

bool feed_changed(const VectricWriter& w, double feed) {
  const VectricSlot& f = w.vars.slots[kSlotF];
  if (!f.has_last_output) return true;
  if (f.has_cached && same_bits(f.cached_value, feed)) return f.cached_text != f.last_output;
  if (f.text_bound > kMaxText) return true;  // never built, never equal
  std::string text;
  append_number(f.format, feed, text);
  return text != f.last_output;
}

namespace {

const double* record_at(const VectricJob& job, int32_t i) {
  return job.moves + kVectricRecordDoubles * static_cast<size_t>(i);
}

// Equal, or both NaN: a tool number or feed that is not a number is still
// the same one when it comes again.
bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool block_has_slot(const VectricBlock* block, int32_t slot) {
  return block != nullptr && (block->own_fields >> slot & 1u) != 0;
}

bool block_writes_feed(const VectricBlock* block) {
  return block_has_slot(block, kSlotF) || block_has_slot(block, kSlotFC) ||
         block_has_slot(block, kSlotFP);
}

// Whether the controller holds `feed`: the same value, or a value whose
// text under the field's format is the same.
bool register_holds(const VectricWriter& w, const VectricFeedRegister& r, double feed) {
  if (!r.known) return false;
  if (same_number(r.value, feed)) return true;
  const VectricSlot& slot = w.vars.slots[static_cast<size_t>(r.slot)];
  if (!slot.has_format || slot.text_bound > kMaxText) return false;
  std::string held, wanted;
  append_number(slot.format, r.value, held);
  append_number(slot.format, feed, wanted);
  return held == wanted;
}

// A block that writes no coordinate replaces the move by the post's own
// action (a plasma post fires its torch instead of plunging): no feed to
// hold then.
bool block_moves(const VectricBlock* block) {
  return block_has_slot(block, kSlotX) || block_has_slot(block, kSlotY) ||
         block_has_slot(block, kSlotZ);
}

// Before a move's block: a block without a feed field leaves the feed in
// force, so a different feed goes out through FEED_RATE_CHANGE.
void prepare_feed(VectricWriter& w, const VectricBlock* block, bool plunge, double feed) {
  if (!w.writes_feeds || !block_moves(block) || block_writes_feed(block)) return;
  if (register_holds(w, plunge ? w.plunge_feed : w.cut_feed, feed)) return;
  emit_compiled(w, w.known[kBlockFeedRateChange]);
}

// After it: a feed the controller does not hold is one the post could not
// write.
void check_feed(VectricWriter& w, const VectricBlock* block, bool plunge, double feed) {
  if (!w.writes_feeds || !block_moves(block) || w.status != VectricStatus::kOk) return;
  if (!register_holds(w, plunge ? w.plunge_feed : w.cut_feed, feed)) {
    w.status = VectricStatus::kUnwritableFeed;
  }
}

bool defined(const VectricWriter& w, VectricBlockId id) { return has_lines(w.known[id]); }

// Which of a pair of blocks a move writes: the one asked for, or the other
// when the one asked for is missing or empty. Null when both are.
const VectricBlock* pick(const VectricWriter& w, VectricBlockId first, VectricBlockId plain,
                         bool is_first) {
  const VectricBlock* chosen = w.known[is_first ? first : plain];
  if (!has_lines(chosen)) chosen = w.known[is_first ? plain : first];
  return has_lines(chosen) ? chosen : nullptr;
}

void forget_remembered(VectricWriter& w) {
  for (int32_t index : w.remembered) {
    w.vars.slots[static_cast<size_t>(index)].has_last_output = false;
  }
  w.remembered.clear();
}

void set_point(VectricWriter& w, double x, double y, double z) {
  set_slot(w, kSlotX, x);
  set_slot(w, kSlotY, y);
  set_slot(w, kSlotZ, z);
}

void move_to(VectricWriter& w, double x, double y, double z) {
  w.x = x;
  w.y = y;
  w.z = z;
  w.position_known = true;
}

// A job field's value: a number where the post formats the field and the
// text reads whole as a finite number, otherwise the text itself.
void set_job_field(VectricWriter& w, const VectricJobField& field) {
  VectricSlot& slot = w.vars.slots[static_cast<size_t>(slot_for(w, field.name))];
  size_t used = 0;
  const double number = parse_double(field.value.data(), field.value.size(), &used);
  slot.has_value = true;
  if (slot.has_format && !field.value.empty() && used == field.value.size() &&
      std::isfinite(number)) {
    slot.is_text = false;
    slot.value = number;
  } else {
    slot.is_text = true;
    slot.text_value = substituted(w.post, field.value);
  }
}

// The fields given for some tools: the plain value (or none) unless the
// job gives one for this tool.
void set_tool_fields(VectricWriter& w, double tool) {
  for (const VectricJobField& field : w.job_fields) {
    if (!field.for_tool) continue;
    w.vars.slots[static_cast<size_t>(slot_for(w, field.name))].has_value = false;
    for (const VectricJobField& plain : w.job_fields) {
      if (!plain.for_tool && plain.name == field.name) set_job_field(w, plain);
    }
  }
  for (const VectricJobField& field : w.job_fields) {
    if (field.for_tool && field.tool == tool) set_job_field(w, field);
  }
}

// The cut and plunge feeds a segment of the toolpath starts with, so that a
// header, tool change or new segment that names [FC] or [FP] writes the
// feeds that follow it.
void set_segment_feeds(VectricWriter& w, const VectricJob& job, int32_t from) {
  bool cut = false;
  bool plunge = false;
  bool known = w.position_known;
  double x = w.x, y = w.y, z = w.z;
  for (int32_t i = from; i < job.count && !(cut && plunge); ++i) {
    const double* r = record_at(job, i);
    const auto kind = static_cast<VectricMoveKind>(job.kinds[i]);
    if (kind == VectricMoveKind::kToolChange) break;
    if (kind == VectricMoveKind::kFeed) {
      const bool down = known && r[0] == x && r[1] == y && r[2] < z;
      if (down && !plunge) {
        set_slot(w, kSlotFP, r[3]);
        plunge = true;
      } else if (!down && !cut) {
        set_slot(w, kSlotFC, r[3]);
        cut = true;
      }
    } else if (kind == VectricMoveKind::kArc && !cut) {
      set_slot(w, kSlotFC, r[5]);
      cut = true;
    }
    if (kind == VectricMoveKind::kRapid || kind == VectricMoveKind::kFeed ||
        kind == VectricMoveKind::kArc) {
      x = r[0];
      y = r[1];
      z = r[2];
      known = true;
    }
  }
}

// SPINDLE_ON follows the header and each change of tool, just before the
// next move; laser toolpaths and negative speeds skip it.
void start_spindle(VectricWriter& w) {
  if (!w.spindle_due) return;
  w.spindle_due = false;
  if (w.power > 0.0 || !(w.spindle_speed >= 0.0)) return;
  emit_compiled(w, w.known[kBlockSpindleOn]);
}

void jet_on(VectricWriter& w) {
  if (w.jet_on || !(w.power > 0.0)) return;
  emit_compiled(w, w.known[kBlockJetOn]);
  w.jet_on = true;
}

void jet_off(VectricWriter& w) {
  if (!w.jet_on) return;
  emit_compiled(w, w.known[kBlockJetOff]);
  w.jet_on = false;
}

void write_rapid(VectricWriter& w, const double* r) {
  start_spindle(w);
  jet_off(w);
  const bool cutting = w.last_motion == VectricMotion::kFeed ||
                       w.last_motion == VectricMotion::kPlunge ||
                       w.last_motion == VectricMotion::kCw || w.last_motion == VectricMotion::kCcw;
  const bool retract = cutting && w.position_known && r[0] == w.x && r[1] == w.y && r[2] > w.z;
  const VectricBlock* block =
      retract && defined(w, kBlockRetract) ? w.known[kBlockRetract] : w.known[kBlockRapid];
  // Without a block the rapid would be lost and the next cut would start
  // from where the tool last was.
  if (!has_lines(block)) {
    w.status = VectricStatus::kUnwritableMove;
    return;
  }
  set_point(w, r[0], r[1], r[2]);
  emit_compiled(w, block);
  w.last_motion = VectricMotion::kRapid;
  forget_feeds(w);
  move_to(w, r[0], r[1], r[2]);
}

// A straight feed move to (x, y, z). A move straight down is a plunge: it
// takes the plunge blocks where the post has them and [FP] is its feed;
// otherwise it takes the feed blocks, and [FC] is its feed.
void write_feed(VectricWriter& w, double x, double y, double z, double feed) {
  start_spindle(w);
  jet_on(w);
  const bool down = w.position_known && x == w.x && y == w.y && z < w.z;
  const bool plunge_blocks = defined(w, kBlockFirstPlunge) || defined(w, kBlockPlunge);
  set_point(w, x, y, z);
  set_slot(w, kSlotF, feed);
  const VectricBlock* block = nullptr;
  if (down && plunge_blocks) {
    set_slot(w, kSlotFP, feed);
    const bool first = feed_changed(w, feed) || w.last_motion != VectricMotion::kPlunge;
    block = pick(w, kBlockFirstPlunge, kBlockPlunge, first);
    w.last_motion = VectricMotion::kPlunge;
  } else {
    if (down) set_slot(w, kSlotFP, feed);
    set_slot(w, kSlotFC, feed);
    const bool first = feed_changed(w, feed) || w.last_motion != VectricMotion::kFeed;
    block = pick(w, kBlockFirstFeed, kBlockFeed, first);
    w.last_motion = VectricMotion::kFeed;
  }
  if (block == nullptr) {
    w.status = VectricStatus::kUnwritableMove;
    return;
  }
  prepare_feed(w, block, down, feed);
  emit_compiled(w, block);
  check_feed(w, block, down, feed);
  w.has_cut = true;
  move_to(w, x, y, z);
}

// The smallest step a field's format writes, in the values the writer
// holds (its scale undone); 0 for a field without a format.
double format_step(const VectricWriter& w, int32_t slot) {
  const VectricSlot& s = w.vars.slots[static_cast<size_t>(slot)];
  if (!s.has_format || !(s.format.scale != 0.0)) return 0.0;
  const int32_t decimals = std::clamp(s.format.decimals, 0, 15);
  return std::pow(10.0, -decimals) / std::fabs(s.format.scale);
}

// Arcs below this radius go out as feed moves: five steps of the post's arc
// words, and no less than controllers take for a zero radius (0.005 mm,
// 0.0005 inch).
double smallest_arc_radius(const VectricWriter& w, bool by_radius) {
  const double step = by_radius ? format_step(w, kSlotRadius)
                                : std::max(format_step(w, kSlotI), format_step(w, kSlotJ));
  const double controller = w.post.units == VectricUnit::kInch ? 0.0005 : 0.005;
  return std::max(5.0 * step, controller);
}

// Whether the block writes the same X and Y text for (x, y) as for the
// position the tool is at.
bool writes_same_point(const VectricWriter& w, const VectricBlock* block, double x, double y) {
  auto same = [&](int32_t slot, double a, double b) {
    const VectricSlot& s = w.vars.slots[static_cast<size_t>(slot)];
    if (!s.has_format) return round_half_even(a) == round_half_even(b);
    std::string ta, tb;
    append_number(s.format, a, ta);
    append_number(s.format, b, tb);
    return ta == tb;
  };
  if (!block_has_slot(block, kSlotX) && !block_has_slot(block, kSlotY)) return false;
  return same(kSlotX, w.x, x) && same(kSlotY, w.y, y);
}

void write_arc_block(VectricWriter& w, const VectricBlock* block, VectricMotion direction,
                     double x, double y, double z, double i, double j, double feed) {
  set_point(w, x, y, z);
  set_slot(w, kSlotI, i);
  set_slot(w, kSlotJ, j);
  set_slot(w, kSlotRadius, std::hypot(i, j));
  set_slot(w, kSlotF, feed);
  set_slot(w, kSlotFC, feed);
  prepare_feed(w, block, false, feed);
  emit_compiled(w, block);
  check_feed(w, block, false, feed);
  w.last_motion = direction;
  w.has_cut = true;
  move_to(w, x, y, z);
}

// An arc move. Posts without arc blocks for its direction get it as chords
// (feed moves along the arc); so does a helical arc when the post has no
// helical block and its arc block does not write Z. Arc blocks that give a
// radius instead of a centre get the arc in pieces of at most a quarter
// turn, which a radius describes without doubt.
void write_arc(VectricWriter& w, const double* r) {
  start_spindle(w);
  jet_on(w);
  const double feed = r[5];
  const bool clockwise = r[6] != 0.0;
  const VectricMotion direction = clockwise ? VectricMotion::kCw : VectricMotion::kCcw;
  const bool first = feed_changed(w, feed) || w.last_motion != direction;
  const VectricBlock* block = clockwise ? pick(w, kBlockFirstCw, kBlockCw, first)
                                        : pick(w, kBlockFirstCcw, kBlockCcw, first);
  if (!w.position_known) {
    // Without a start there is no centre to follow: the arc's own words are
    // all that can be written.
    if (block != nullptr) {
      write_arc_block(w, block, direction, r[0], r[1], r[2], r[3], r[4], feed);
    } else {
      write_feed(w, r[0], r[1], r[2], feed);
    }
    return;
  }
  const ArcGeometry arc{{w.x, w.y, w.z}, {r[0], r[1], r[2]}, w.x + r[3], w.y + r[4], clockwise};
  if (r[2] != w.z && block != nullptr) {
    const VectricBlock* helical = w.known[clockwise ? kBlockCwHelical : kBlockCcwHelical];
    if (has_lines(helical)) {
      block = helical;
    } else if (!block_has_slot(block, kSlotZ)) {
      block = nullptr;
    }
  }
  if (block == nullptr) {
    for (const ArcPoint& p : arc_points(arc, chord_count(arc, w.chord_tolerance))) {
      write_feed(w, p.x, p.y, p.z, feed);
      if (w.too_long || w.status != VectricStatus::kOk) return;
    }
    return;
  }
  const bool by_radius = block_has_slot(block, kSlotRadius) && !block_has_slot(block, kSlotI) &&
                         !block_has_slot(block, kSlotJ);
  // An arc too small for the post's arc words would reach the controller
  // as a zero radius (or one it cannot match at both ends).
  if (std::hypot(r[3], r[4]) < smallest_arc_radius(w, by_radius)) {
    write_feed(w, r[0], r[1], r[2], feed);
    return;
  }
  if (!by_radius) {
    if (writes_same_point(w, block, r[0], r[1])) {
      // The end point's words are those of the start: a controller reads a
      // full circle. That is right only for an arc meant to turn (nearly)
      // all the way round; a short one is the step between its ends.
      if (!(arc_sweep(arc) > std::numbers::pi)) {
        write_feed(w, r[0], r[1], r[2], feed);
        return;
      }
      // Controllers want an axis word on every arc, so a full circle writes
      // its end point although its words repeat.
      w.vars.slots[kSlotX].has_last_output = false;
      w.vars.slots[kSlotY].has_last_output = false;
    }
    write_arc_block(w, block, direction, r[0], r[1], r[2], r[3], r[4], feed);
    return;
  }
  bool piece_first = first;
  for (const ArcPoint& p : arc_points(arc, quarter_count(arc))) {
    const VectricBlock* piece = block;
    if (piece != w.known[kBlockCwHelical] && piece != w.known[kBlockCcwHelical]) {
      piece_first = piece_first || feed_changed(w, feed) || w.last_motion != direction;
      piece = clockwise ? pick(w, kBlockFirstCw, kBlockCw, piece_first)
                        : pick(w, kBlockFirstCcw, kBlockCcw, piece_first);
    }
    write_arc_block(w, piece, direction, p.x, p.y, p.z, arc.cx - w.x, arc.cy - w.y, feed);
    piece_first = false;
    if (w.too_long || w.status != VectricStatus::kOk) return;
  }
}

// A tool change record. Before the first cut it sets the tool silently
// (with TOOLCHANGE where the post has it); a record of the tool, speed and
// power the header already set writes nothing at all, as headers select the
// first tool themselves. Afterwards another tool needs the TOOLCHANGE block;
// the same tool starts a new segment (NEW_SEGMENT, else TOOLCHANGE), and a
// change of speed needs one of those or SPINDLE_ON. TOOLCHANGE is followed
// by NEW_SEGMENT: posts stop the spindle to change the tool and start it
// again there. Where the post writes speeds at all, a change of tool or of
// speed must reach a block that writes [S], or the next cut would run with
// the spindle stopped or at the old speed. `job` and `next` give the moves
// that follow, for the feeds of the new segment; a lone record has none.
bool write_tool_change(VectricWriter& w, const double* r, bool extended, const VectricJob* job,
                       int32_t next) {
  const double power = extended && std::isfinite(r[2]) ? r[2] : 0.0;
  const bool same_tool = same_number(r[1], w.tool);
  const bool speed_kept = same_number(r[0], w.spindle_speed);
  if (!w.has_cut && same_tool && speed_kept && power == w.power) return true;
  const VectricBlock* change = w.known[kBlockToolChange];
  const VectricBlock* segment = defined(w, kBlockNewSegment) ? w.known[kBlockNewSegment] : nullptr;
  const VectricBlock* block = change;
  if (w.has_cut) {
    if (!same_tool) {
      if (!has_lines(block)) {
        w.status = VectricStatus::kUnwritableToolChange;
        return false;
      }
    } else {
      if (segment != nullptr) block = segment;
      if (!has_lines(block) && !speed_kept && !defined(w, kBlockSpindleOn)) {
        w.status = VectricStatus::kUnwritableToolChange;
        return false;
      }
    }
  }
  const bool changes = has_lines(block);
  const VectricBlock* then = changes && block == change ? segment : nullptr;
  // Before the first cut a post without TOOLCHANGE has its header select
  // the tool the cut uses; only after it does a record have to reach the
  // spindle itself.
  const bool spindle_wanted = !(power > 0.0) && r[0] >= 0.0;
  const bool needs_speed = w.writes_speed && spindle_wanted && (w.has_cut || changes) &&
                           (!speed_kept || (!same_tool && changes));
  if (needs_speed && !block_has_slot(block, kSlotS) && !block_has_slot(then, kSlotS) &&
      !block_has_slot(w.known[kBlockSpindleOn], kSlotS)) {
    w.status = VectricStatus::kUnwritableToolChange;
    return false;
  }
  const bool keep_jet = w.jet_on && same_tool && power > 0.0;
  if (!keep_jet) jet_off(w);
  set_slot(w, kSlotTP, w.tool);
  set_tool_values(w, r[0], r[1]);
  set_tool_fields(w, r[1]);
  const double old_power = w.power;
  w.power = power;
  if (power > 0.0) set_slot(w, kSlotP, power);
  if (job != nullptr) set_segment_feeds(w, *job, next);
  forget_remembered(w);
  w.last_motion = VectricMotion::kNone;
  // The change block may set feeds of its own (probing, say); where it writes
  // nothing the controller keeps the feeds it holds.
  if (changes) w.cut_feed = w.plunge_feed = VectricFeedRegister{};
  emit_compiled(w, block);
  if (then != nullptr) {
    // The change may move the machine in ways of its own (to a change
    // position, probing): nothing it wrote is known to hold.
    forget_remembered(w);
    forget_feeds(w);
    emit_compiled(w, then);
  }
  forget_feeds(w);  // as after the header
  if (keep_jet && power != old_power) emit_compiled(w, w.known[kBlockJetPower]);
  w.spindle_due = true;
  return true;
}

// A dwell needs the post's DWELL_MOVE: dwell words differ by controller
// (seconds or milliseconds, P or S), so none is made up.
void write_dwell(VectricWriter& w, const double* r) {
  if (!defined(w, kBlockDwell)) {
    w.status = VectricStatus::kUnwritableDwell;
    return;
  }
  start_spindle(w);
  set_slot(w, kSlotDwell, r[0]);
  emit_compiled(w, w.known[kBlockDwell]);
}

void set_extent_fields(VectricWriter& w, const VectricJob& job) {
  const VectricExtents e = toolpath_extents(job.kinds, job.moves, job.count);
  if (!e.found) return;
  static constexpr std::string_view kAxes[3] = {"X", "Y", "Z"};
  for (int axis = 0; axis < 3; ++axis) {
    const std::string name(kAxes[axis]);
    set_variable(w, name + "MIN", e.min[axis]);
    set_variable(w, name + "MAX", e.max[axis]);
    set_variable(w, name + "LENGTH", e.max[axis] - e.min[axis]);
  }
}

// The name the job gives a tool: its own TOOLNAME, else the plain one.
const VectricJobField* tool_name(const VectricWriter& w, double tool) {
  const VectricJobField* plain = nullptr;
  for (const VectricJobField& field : w.job_fields) {
    if (field.name != "TOOLNAME") continue;
    if (field.for_tool && field.tool == tool) return &field;
    if (!field.for_tool && plain == nullptr) plain = &field;
  }
  return plain;
}

// [TOOLS_USED]: the tools that cut, in the order they first do, as
// "T1 name, T2 name" (a tool without a name is its number alone). Job
// information that gives the field wins over it.
void set_tools_used(VectricWriter& w, const VectricJob& job) {
  const std::vector<double> tools =
      tools_that_cut(job.kinds, job.moves, job.count, job.tool_number);
  if (tools.empty()) return;
  std::string text;
  for (const double tool : tools) {
    if (!text.empty()) text += ", ";
    text += 'T';
    text += format_fixed(round_half_even(tool), 1, 0);
    const VectricJobField* name = tool_name(w, tool);
    if (name != nullptr && !name->value.empty()) text += ' ' + name->value;
  }
  VectricSlot& slot = w.vars.slots[static_cast<size_t>(slot_for(w, "TOOLS_USED"))];
  slot.has_value = true;
  slot.is_text = true;
  slot.text_value = substituted(w.post, std::move(text));
}

}  // namespace

bool write_vectric_move(VectricWriter& w, VectricMoveKind kind, const double* r, bool extended) {
  switch (kind) {
    case VectricMoveKind::kToolChange:
      return write_tool_change(w, r, extended, nullptr, 0);
    case VectricMoveKind::kRapid:
      write_rapid(w, r);
      return true;
    case VectricMoveKind::kFeed:
      write_feed(w, r[0], r[1], r[2], r[3]);
      return true;
    case VectricMoveKind::kArc:
      write_arc(w, r);
      return true;
    case VectricMoveKind::kDwell:
      if (!extended) break;
      write_dwell(w, r);
      return true;
  }
  w.status = VectricStatus::kUnknownKind;
  return false;
}

namespace {

bool has_motion_blocks(const VectricPost& post) {
  static constexpr std::string_view kMotionBlocks[] = {
      "RAPID_MOVE", "FIRST_FEED_MOVE", "FEED_MOVE", "FIRST_PLUNGE_MOVE", "PLUNGE_MOVE",
      "FIRST_CW_ARC_MOVE", "CW_ARC_MOVE", "FIRST_CCW_ARC_MOVE", "CCW_ARC_MOVE"};
  for (std::string_view name : kMotionBlocks) {
    auto found = post.blocks.find(std::string(name));
    if (found != post.blocks.end() && !found->second.empty()) return true;
  }
  return false;
}

// The toolpath's unit from the job information (UNITS=MM or UNITS=INCHES,
// the last one given); false for a value that names neither.
bool toolpath_units(const std::vector<VectricJobField>& fields, VectricUnit& units) {
  const VectricJobField* given = nullptr;
  for (const VectricJobField& field : fields) {
    if (!field.for_tool && field.name == "UNITS") given = &field;
  }
  if (given == nullptr) return true;
  units = read_vectric_unit(given->value);
  return units != VectricUnit::kUnknown;
}

// What one toolpath unit is in the post's unit; 1 when either is unknown.
double unit_factor(VectricUnit toolpath, VectricUnit post) {
  if (toolpath == VectricUnit::kUnknown || post == VectricUnit::kUnknown || toolpath == post) {
    return 1.0;
  }
  return toolpath == VectricUnit::kMm ? 1.0 / 25.4 : 25.4;
}

// The move records with their lengths and feeds multiplied by factor.
std::vector<double> converted_moves(const VectricJob& job, double factor) {
  std::vector<double> moves(job.moves, job.moves + kVectricRecordDoubles * static_cast<size_t>(job.count));
  for (int32_t i = 0; i < job.count; ++i) {
    double* r = moves.data() + kVectricRecordDoubles * static_cast<size_t>(i);
    size_t scaled = 0;  // leading elements that are lengths or feeds
    switch (static_cast<VectricMoveKind>(job.kinds[i])) {
      case VectricMoveKind::kRapid: scaled = 3; break;
      case VectricMoveKind::kFeed: scaled = 4; break;
      case VectricMoveKind::kArc: scaled = 6; break;
      case VectricMoveKind::kToolChange:
      case VectricMoveKind::kDwell: break;
    }
    for (size_t k = 0; k < scaled; ++k) r[k] *= factor;
  }
  return moves;
}

VectricProgram write_program(VectricPost post, const VectricJob& job,
                             std::vector<VectricJobField> job_fields, double factor) {
  VectricProgram program;
  VectricWriter w = make_vectric_writer(std::move(post), job.safe_z);
  w.chord_tolerance = kChordTolerance * factor;
  // A post without TOOLCHANGE cannot change tools once its header has
  // selected one, so the header selects the tool and speed of the tool
  // change records that come before the first cut.
  double first_speed = job.spindle_speed;
  double first_tool = job.tool_number;
  if (!has_lines(w.known[kBlockToolChange])) {
    for (int32_t i = 0; i < job.count; ++i) {
      const auto kind = static_cast<VectricMoveKind>(job.kinds[i]);
      if (kind == VectricMoveKind::kFeed || kind == VectricMoveKind::kArc) break;
      if (kind == VectricMoveKind::kToolChange) {
        first_speed = record_at(job, i)[0];
        first_tool = record_at(job, i)[1];
      }
    }
  }
  set_tool_values(w, first_speed, first_tool);
  if (job.extended) {
    w.job_fields = std::move(job_fields);
    set_extent_fields(w, job);
    set_tools_used(w, job);
    for (const VectricJobField& field : w.job_fields) {
      if (!field.for_tool) set_job_field(w, field);
    }
    set_tool_fields(w, first_tool);
  }
  // The header's feeds are those of the first cut, past any tool change
  // records that come before the first move.
  int32_t first_move = 0;
  while (first_move < job.count &&
         job.kinds[first_move] == static_cast<int32_t>(VectricMoveKind::kToolChange)) {
    ++first_move;
  }
  set_segment_feeds(w, job, first_move);
  emit_compiled(w, w.known[kBlockHeader]);
  // Headers often name the feeds in comments; the first move writes its feed
  // whatever the header did.
  forget_feeds(w);
  for (int32_t i = 0; i < job.count && !w.too_long; ++i) {
    const auto kind = static_cast<VectricMoveKind>(job.kinds[i]);
    const bool written = kind == VectricMoveKind::kToolChange
                             ? write_tool_change(w, record_at(job, i), job.extended, &job, i + 1)
                             : write_vectric_move(w, kind, record_at(job, i), job.extended);
    if (!written || w.status != VectricStatus::kOk) {
      program.status = w.status;
      return program;
    }
  }
  if (!w.too_long) jet_off(w);
  if (!w.too_long) emit_compiled(w, w.known[kBlockFooter]);
  if (w.too_long) {
    program.status = VectricStatus::kTooLong;
    return program;
  }
  program.text = std::move(w.text);
  program.line_count = w.line_count;
  return program;
}

}  // namespace

VectricProgram generate_vectric_program(const VectricJob& job) {
  VectricProgram program;
  // The job information's unit is an argument: a bad one is refused before
  // the kinds or the post are looked at.
  std::vector<VectricJobField> job_fields;
  if (job.extended) job_fields = parse_job_fields(job.job_info);
  VectricUnit units = VectricUnit::kUnknown;
  if (!toolpath_units(job_fields, units)) {
    program.status = VectricStatus::kBadUnits;
    return program;
  }
  // An unknown kind fails the whole call, so look for one before any work.
  const int32_t last_kind = job.extended ? kLastExtendedKind : kLastPlainKind;
  for (int32_t i = 0; i < job.count; ++i) {
    if (job.kinds[i] < 0 || job.kinds[i] > last_kind) {
      program.status = VectricStatus::kUnknownKind;
      return program;
    }
  }
  VectricPost post = parse_vectric_post(job.post_text);
  if (!post.base_name.empty()) {
    if (!job.base_text) {
      program.status = VectricStatus::kMissingBase;
      return program;
    }
    VectricPost base = parse_vectric_post(*job.base_text);
    // A base that names a base of its own cannot be completed from here.
    if (!base.base_name.empty()) {
      program.status = VectricStatus::kMissingBase;
      return program;
    }
    post = merge_base_post(std::move(base), post);
  }
  if (post.unterminated_line != 0 || !has_motion_blocks(post)) {
    program.status = VectricStatus::kNotAPost;
    return program;
  }
  if (!post.rotary_wrap.empty()) {
    program.status = VectricStatus::kRotary;
    return program;
  }
  // Lengths and feeds in the post's unit, when the toolpath's is known.
  const double factor = unit_factor(units, post.units);
  std::vector<double> converted;
  VectricJob in_post_units = job;
  if (factor != 1.0) {
    converted = converted_moves(job, factor);
    in_post_units.moves = converted.data();
    in_post_units.safe_z = job.safe_z * factor;
  }
  return write_program(std::move(post), in_post_units, std::move(job_fields), factor);
}

}  // namespace mt
