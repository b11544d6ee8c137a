// Reading a Vectric-format post definition into a VectricPost, and joining a
// derived post with the base post it names.
#include "vectric/vectric_post.h"

#include <cmath>

#include "frame/number_format.h"
#include "frame/text.h"
#include "vectric/vectric_integer.h"

namespace mt {

VectricPost parse_vectric_post(std::string_view text) {
  VectricPost post;
  // Editors on Windows may save the file with a UTF-8 byte order mark.
  text = without_byte_order_mark(text);
  // Pointers into an unordered_map stay valid while other keys are added.
  std::vector<std::string>* current = nullptr;  // set from the first block start on

  int32_t line_number = 0;
  for (const std::string_view line : split_lines(text)) {
    if (line_number < INT32_MAX) ++line_number;
    const std::string_view t = trim(line);

    if (t.empty() || t.front() == '+') continue;

    if (t.size() >= 6 && starts_with_ignoring_case(t, "BEGIN ")) {
      // A block named again keeps its lines and gets the new ones appended.
      current = &post.blocks[upper_cased(trim(t.substr(6)))];
      continue;
    }

    if (t.size() >= 3 && starts_with_ignoring_case(t, "VAR")) {
      const size_t open = t.find('[');
      const size_t close = open == std::string_view::npos ? open : t.find(']', open + 1);
      if (close != std::string_view::npos) {
        parse_var_format(post, t.substr(open + 1, close - open - 1));
        continue;
      }
    }

    if (current != nullptr && t.front() == '"') {
      const bool closed = t.size() >= 2 && t.back() == '"';
      if (!closed && post.unterminated_line == 0) post.unterminated_line = line_number;
      current->emplace_back(closed ? t.substr(1, t.size() - 2) : t);
      continue;
    }

    if (current == nullptr) {
      const size_t eq = t.find('=');
      if (eq != std::string_view::npos && (eq > 0 || t.find('=', 1) != std::string_view::npos)) {
        apply_post_setting(post, trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
      }
    }
    // Anything else (settings after the first block, unquoted lines inside a
    // block, lines without '=') is skipped.
  }
  return post;
}

namespace {

// A number at the start of s (after white space); NaN when none starts there.
double read_number(std::string_view s, size_t* used = nullptr) {
  size_t i = 0;
  while (i < s.size() && ascii_space(s[i])) ++i;
  size_t consumed = 0;
  const double v = parse_double(s.data() + i, s.size() - i, &consumed);
  // The count includes the skipped white space, so a caller can drop that many characters and read
  // the next number.
  if (used != nullptr) *used = i + consumed;
  return consumed == 0 ? std::nan("") : v;
}

// Takes four numbers, outputs before speeds: "0 255 0 24000" maps speeds 0 to 24000 onto 0 to 255.
// A missing or non-finite number returns false and leaves range untouched.
bool read_speed_range(std::string_view value, VectricSpeedRange& range) {
  double numbers[4];
  for (double& n : numbers) {
    size_t used = 0;
    n = read_number(value, &used);
    if (!std::isfinite(n)) return false;
    value.remove_prefix(used);
  }
  range = VectricSpeedRange{numbers[0], numbers[1], numbers[2], numbers[3]};
  // Equal speeds would make spindle_output divide by zero, so such a range counts as none.
  return numbers[2] != numbers[3];
}

}  // namespace

void apply_post_setting(VectricPost& post, std::string_view key, std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  const std::string upper_key = upper_cased(key);
  if (upper_key == "LINE_ENDING") {
    post.line_ending = decode_line_ending(value);
    post.settings_given |= kSettingLineEnding;
  } else if (upper_key == "LINE_NUMBER_START") {
    post.first_line_number = vectric_read_int(value);
    post.settings_given |= kSettingFirstLineNumber;
  } else if (upper_key == "LINE_NUMBER_INCREMENT") {
    post.line_number_increment = vectric_read_int(value);
    post.settings_given |= kSettingLineNumberIncrement;
  } else if (upper_key == "SUBSTITUTE") {
    post.substitutions = decode_substitutions(value);
    post.settings_given |= kSettingSubstitute;
  } else if (upper_key == "SPINDLE_SPEED_RANGE") {
    post.has_speed_range = read_speed_range(value, post.speed_range);
    post.settings_given |= kSettingSpeedRange;
  } else if (upper_key == "POST_BASE") {
    post.base_name = std::string(trim(value));
  } else if (upper_key == "UNITS") {
    post.units = read_vectric_unit(value);
    post.settings_given |= kSettingUnits;
  } else if (upper_key == "ROTARY_WRAP_X" || upper_key == "ROTARY_WRAP_Y") {
    post.rotary_wrap = std::string(trim(value));
    post.settings_given |= kSettingRotaryWrap;
  }
}

VectricUnit read_vectric_unit(std::string_view text) {
  const std::string word = upper_cased(trim(text));
  if (word == "MM" || word == "MILLIMETRE" || word == "MILLIMETRES" || word == "MILLIMETER" ||
      word == "MILLIMETERS") {
    return VectricUnit::kMm;
  }
  if (word == "IN" || word == "INCH" || word == "INCHES") return VectricUnit::kInch;
  return VectricUnit::kUnknown;
}

// Example: ([91])[93] decodes to the four characters ( [ ) ] and so to two pairs, ( to [ and ) to
// ]. Blanks between entries count as characters.
std::vector<std::pair<char, char>> decode_substitutions(std::string_view value) {
  std::vector<char> chars;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '[') {
      const size_t close = value.find(']', i + 1);
      if (close != std::string_view::npos) {
        const int32_t code = vectric_read_int(value.substr(i + 1, close - i - 1));
        if (code >= 1 && code <= 255) chars.push_back(static_cast<char>(static_cast<unsigned char>(code)));
        i = close + 1;
        continue;
      }
    }
    // A '[' with no ']' after it also lands here, as a plain character.
    chars.push_back(value[i++]);
  }
  std::vector<std::pair<char, char>> pairs;
  // A last character without a partner is dropped.
  for (size_t k = 0; k + 1 < chars.size(); k += 2) pairs.emplace_back(chars[k], chars[k + 1]);
  return pairs;
}

VectricPost merge_base_post(VectricPost base, const VectricPost& derived) {
  const uint32_t given = derived.settings_given;
  if (given & kSettingLineEnding) base.line_ending = derived.line_ending;
  if (given & kSettingFirstLineNumber) base.first_line_number = derived.first_line_number;
  if (given & kSettingLineNumberIncrement) {
    base.line_number_increment = derived.line_number_increment;
  }
  if (given & kSettingSubstitute) base.substitutions = derived.substitutions;
  if (given & kSettingSpeedRange) {
    base.has_speed_range = derived.has_speed_range;
    base.speed_range = derived.speed_range;
  }
  if (given & kSettingUnits) base.units = derived.units;
  if (given & kSettingRotaryWrap) base.rotary_wrap = derived.rotary_wrap;
  if (derived.unterminated_line != 0) base.unterminated_line = derived.unterminated_line;
  base.settings_given |= given;
  base.base_name.clear();
  for (const auto& [name, format] : derived.var_formats) base.var_formats[name] = format;
  for (const auto& [name, lines] : derived.blocks) base.blocks[name] = lines;
  return base;
}

std::string decode_line_ending(std::string_view value) {
  std::string bytes;
  size_t i = 0;
  while (i < value.size()) {
    const size_t open = value.find('[', i);
    if (open == std::string_view::npos) break;
    const size_t close = value.find(']', open + 1);
    // With no ']' left, no later '[' can have one either.
    if (close == std::string_view::npos) break;
    const int32_t code = vectric_read_int(value.substr(open + 1, close - open - 1));
    if (code >= 1 && code <= 255) bytes.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    i = close + 1;
  }
  // Without this fallback the writer would run all program lines together.
  if (bytes.empty()) bytes = "\r\n";
  return bytes;
}

void parse_var_format(VectricPost& post, std::string_view bracket_text) {
  std::string_view fields[5];
  size_t count = 0;
  size_t start = 0;
  // Text after a fifth field is ignored.
  while (count < 5) {
    const size_t bar = bracket_text.find('|', start);
    const size_t end = bar == std::string_view::npos ? bracket_text.size() : bar;
    fields[count++] = trim(bracket_text.substr(start, end - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // Too few fields leave the post unchanged, as the format field is required.
  if (count < 4) return;

  const std::string_view name = fields[0];
  const std::string_view mode = fields[1];
  const std::string_view format = fields[3];

  VectricVarFormat var;
  var.mode = mode.empty() ? 'A' : ascii_upper(mode.front());
  var.prefix = std::string(fields[2]);
  var.force_sign = !format.empty() && format.front() == '+';
  const size_t point = format.find('.');
  if (point != std::string_view::npos) {
    // "1.3" gives one integer digit and three decimals; ".3" keeps the default of one integer
    // digit.
    if (point > 0) var.min_int_digits = vectric_read_int(format.substr(0, point));
    var.decimals = vectric_read_int(format.substr(point + 1));
  } else if (!format.empty()) {
    var.min_int_digits = vectric_read_int(format);
  }
  // The fifth field scales the value (mm/min to mm/s, plotter units, a
  // power range); an unreadable or non-finite one leaves it unscaled.
  if (count == 5) {
    const double scale = read_number(fields[4]);
    if (std::isfinite(scale)) var.scale = scale;
  }

  if (name.empty()) return;
  // Upper-casing matches the writer's lookups. A repeated name replaces the earlier format whole.
  post.var_formats[upper_cased(name)] = std::move(var);
}

}  // namespace mt
