// Comment cutting and the integer, number and word readers of post lines.
#include "post/post_text.h"

#include <limits>

#include "frame/number_format.h"

namespace mt {

// Small readers that pick comments, integers, numbers and words out of one post line. The
// string_view results point into the text passed in, which must outlive them, while split_words
// returns copies. first_number offers each position to number_token and converts the first hit
// with number_token_value; first_integer scans on its own and ignores decimal points.
std::string_view strip_comment(std::string_view line) {
  const size_t quote = line.find('\'');
  return quote == std::string_view::npos ? line : line.substr(0, quote);
}

std::optional<int32_t> first_integer(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const bool minus = s[i] == '-' && i + 1 < s.size() && ascii_digit(s[i + 1]);
    // A minus without a digit right after it is passed over: "A-B12" gives 12, "X-5" gives -5.
    if (!minus && !ascii_digit(s[i])) continue;
    size_t p = minus ? i + 1 : i;
    // Accumulate towards the sign so that INT32_MIN itself is reachable;
    // once past the limit the value stays at it.
    int64_t value = 0;
    const int64_t limit = minus ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    for (; p < s.size() && ascii_digit(s[p]); ++p) {
      value = value * 10 + (s[p] - '0');
      // Clamping after each digit also keeps the next multiplication by ten far inside int64,
      // however long the run is: "99999999999" ends at 2147483647.
      if (value > limit) value = limit;
    }
    return static_cast<int32_t>(minus ? -value : value);
  }
  return std::nullopt;
}

std::optional<std::string_view> number_token(std::string_view s, size_t pos, bool loose) {
  if (pos >= s.size()) return std::nullopt;
  const size_t start = pos;
  if (s[pos] == '-') ++pos;
  const auto digits_from = [&](size_t p) {
    while (p < s.size() && ascii_digit(s[p])) ++p;
    return p;
  };
  const size_t int_end = digits_from(pos);
  if (int_end > pos) {
    size_t end = int_end;
    if (end < s.size() && s[end] == '.') {
      const size_t frac_end = digits_from(end + 1);
      // For "12." the loose form takes the point along, while the strict form stops at "12";
      // "12.5" is taken whole by both.
      if (frac_end > end + 1 || loose) end = frac_end;
    }
    return s.substr(start, end - start);
  }
  // The position may have moved past a minus, so the bound is tested again: "-" alone would
  // otherwise be read beyond its end.
  if (!loose || pos >= s.size() || s[pos] != '.') return std::nullopt;
  const size_t frac_end = digits_from(pos + 1);
  if (frac_end == pos + 1) return std::nullopt;
  return s.substr(start, frac_end - start);
}

double number_token_value(std::string_view token) {
  size_t consumed = 0;
  return parse_double(token.data(), token.size(), &consumed);
}

double first_number(std::string_view s) {
  for (size_t pos = 0; pos < s.size(); ++pos) {
    // Going left to right lets a sign be seen before its digits: "X-.5" fails at the X and gives
    // -0.5 from the next position.
    if (const auto token = number_token(s, pos, true)) return number_token_value(*token);
  }
  return 0.0;
}

std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t begin = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Blanks at the end of the text leave an empty range here, which must not become a word.
    if (i > begin) words.emplace_back(s.substr(begin, i - begin));
  }
  return words;
}

}  // namespace mt
