// Expansion of a section's template lines: each bracket becomes the
// formatted value of its expression, variable or word.
#include "cam/line_expansion.h"

#include <array>
#include <string>

#include "cam/word_format.h"
#include "frame/number_format.h"
#include "post/post_text.h"

namespace mt {
namespace {

constexpr std::array<std::string_view, 21> kCoordinateWords = {
    "AX", "AY", "AZ", "OX", "OY", "R",  "I",  "J",  "K",  "ZB", "ZR",
    "ZS", "ZM", "ZP", "AI", "AJ", "CX", "CY", "CZ", "II", "IJ"};

bool is_name(std::string_view s) {
  if (s.empty() || !name_start(s[0])) return false;
  for (char c : s) {
    if (!name_char(c)) return false;
  }
  return true;
}

// The first name in s: the first letter or underscore and the name bytes
// after it; empty when s holds none.
std::string_view first_name(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && !name_start(s[start])) ++start;
  size_t end = start;
  while (end < s.size() && name_char(s[end])) ++end;
  return s.substr(start, end - start);
}

// As the expression evaluator tells a number token from a name. The only
// names that read as numbers are INF, INFINITY and NAN in any case.
bool reads_as_number(std::string_view token) {
  const char first = ascii_upper(token.empty() ? '\0' : token[0]);
  if (first != 'I' && first != 'N') return false;
  size_t used = 0;
  parse_double(token.data(), token.size(), &used);
  return used == token.size();
}

std::string format_by_word(double value, const std::string& word, const PostDefinition& def) {
  if (is_coordinate_word(word)) {
    return format_coordinate(value, def.coord_decimals, def.plus_sign, def.decimal_separator);
  }
  if (word == "F" || word == "G83_F") {
    return format_rate(value, def.feed_decimals, def.feed_step, def.feed_max,
                       def.decimal_separator);
  }
  if (word == "S") {
    return format_rate(value, def.spindle_decimals, def.spindle_step, def.spindle_max,
                       def.decimal_separator);
  }
  return format_integer(value);
}

}  // namespace

bool is_coordinate_word(std::string_view upper_word) {
  for (std::string_view w : kCoordinateWords) {
    if (w == upper_word) return true;
  }
  return false;
}

std::string expand_line(std::string_view line, const PostDefinition& def, RunContext& ctx) {
  std::string out;
  out.reserve(line.size());
  size_t pos = 0;
  while (const auto bracket = next_bracketed(line, pos)) {
    out.append(line.substr(pos, bracket->open - pos));
    out += expand_bracket(bracket->inner, def, ctx);
    pos = bracket->close + 1;
  }
  out.append(line.substr(pos));
  return out;
}

std::string expand_bracket(std::string_view inner, const PostDefinition& def, RunContext& ctx) {
  const std::string_view text = trim(inner);
  if (text.empty()) return {};
  if (text == "N" || text == "n") return std::string(kLineNumberPlaceholder);

  // A bracket that is a name is its own first name.
  const std::string_view name = first_name(text);
  const std::string word = upper_cased(name);
  if (is_name(text)) {
    const auto found = ctx.strings.find(word);
    if (found != ctx.strings.end()) return found->second;
    for (const StringVar& var : def.string_vars) {
      if (equal_ignoring_case(var.name, text)) return var.value;
    }
  }

  const auto number = ctx.numbers.find(word);
  if (!name.empty() && number == ctx.numbers.end() && ctx.strings.find(word) == ctx.strings.end()) {
    report_unsupported(ctx, name);
    return {};
  }

  // A bracket of one number variable, the usual case, evaluates to its entry
  // without tokenizing; names that read as numbers (INF, NAN) do not.
  const bool variable_only =
      name.size() == text.size() && number != ctx.numbers.end() && !reads_as_number(text);
  const double value = variable_only
                           ? number->second
                           : evaluate_expression(tokenize_expression(text), ctx.numbers);
  return format_by_word(value, word, def);
}

}  // namespace mt
