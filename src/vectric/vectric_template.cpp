// Cutting Vectric template lines into literal text and variable fields.
#include "vectric/vectric_template.h"

#include <utility>

#include "frame/number_format.h"
#include "frame/text.h"

namespace mt {
namespace {

// Upper bound of what a number written under format takes, so that a
// program that would outgrow a 32-bit length is refused before it is built.
// The text of zero shows the padding and fraction digits the formatter
// grants the format (it caps what a format may ask for); a value adds at
// most 309 integer digits, its '-' and a '+'.
size_t number_size_bound(const VectricVarFormat& format) {
  return format.prefix.size() + format_fixed(0.0, format.min_int_digits, format.decimals).size() +
         320;
}

}  // namespace

int32_t vectric_slot(VectricVariables& vars, const VectricPost& post, std::string upper_name) {
  auto found = vars.slot_of.find(upper_name);
  if (found != vars.slot_of.end()) return found->second;
  VectricSlot slot;
  auto format = post.var_formats.find(upper_name);
  if (format != post.var_formats.end()) {
    slot.has_format = true;
    slot.format = format->second;
    slot.text_bound = number_size_bound(slot.format);
  }
  const auto index = static_cast<int32_t>(vars.slots.size());
  vars.slots.push_back(std::move(slot));
  vars.slot_of.emplace(std::move(upper_name), index);
  return index;
}

VectricTemplate compile_template(VectricVariables& vars, const VectricPost& post,
                                 std::string_view tmpl) {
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
    const int32_t slot =
        vectric_slot(vars, post, upper_cased(tmpl.substr(open + 1, close - open - 1)));
    out.pieces.push_back(VectricPiece{std::move(literal), slot});
    literal.clear();
    i = close + 1;
  }
  if (!literal.empty()) out.pieces.push_back(VectricPiece{std::move(literal), -1});
  return out;
}

VectricBlock compile_block(VectricVariables& vars, const VectricPost& post,
                           const std::vector<std::string>& lines) {
  VectricBlock block;
  block.lines.reserve(lines.size());
  for (const std::string& tmpl : lines) {
    block.lines.push_back(compile_template(vars, post, tmpl));
    for (const VectricPiece& piece : block.lines.back().pieces) {
      if (piece.slot >= 0 && piece.slot < kVectricFieldBits) block.own_fields |= 1u << piece.slot;
    }
  }
  return block;
}

}  // namespace mt
