// ASCII text helpers shared by the post, G-code and Vectric code: trimming,
// case folding, line splitting and joining, brackets, ties-to-even rounding.
#include "frame/text.h"

#include <cmath>

namespace mt {

std::string upper_cased(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string_view trim(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && ascii_space(s[begin])) ++begin;
  while (end > begin && ascii_space(s[end - 1])) --end;
  // For a text of white space alone, begin has reached end, so the result is an empty view.
  return s.substr(begin, end - begin);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

bool starts_with_ignoring_case(std::string_view s, std::string_view upper_prefix) {
  if (s.size() < upper_prefix.size()) return false;
  for (size_t i = 0; i < upper_prefix.size(); ++i) {
    // Only s is folded here, so a lower-case letter in upper_prefix can never match: prefix "g"
    // fails even on "g1".
    if (ascii_upper(s[i]) != upper_prefix[i]) return false;
  }
  return true;
}

std::string_view without_byte_order_mark(std::string_view s) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // substr clamps its count, so a text shorter than the mark compares unequal instead of throwing.
  return s.substr(0, kMark.size()) == kMark ? s.substr(kMark.size()) : s;
}

std::vector<std::string_view> split_lines(std::string_view text, size_t max_pieces) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Once max_pieces is reached the rest is dropped, not added to the last piece: "a\nb\nc" with 2
  // gives "a" and "b".
  while (pieces.size() < max_pieces) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, feed - start));
    // After a final line feed start equals text.size(), which find and substr both accept; the
    // next turn then adds the last, empty piece.
    start = feed + 1;
  }
  return pieces;
}

std::optional<Bracketed> next_bracketed(std::string_view s, size_t pos) {
  const size_t open = s.find('[', pos);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = s.find(']', open + 1);
  // With no ']' after this '[', no later '[' has one either.
  if (close == std::string_view::npos) return std::nullopt;
  return Bracketed{open, close, s.substr(open + 1, close - open - 1)};
}

std::string join_lines(const std::vector<std::string>& lines) {
  size_t size = 0;
  // Counts one line feed per line, one more than is written, so the appends below never
  // reallocate.
  for (const std::string& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += lines[i];
  }
  return text;
}

double round_half_even(double x) {
  const double r = std::round(x);  // ties away from zero
  // Only an exact tie that std::round took to an odd integer is stepped back towards zero: 2.5
  // gives 3, then 2; -2.5 gives -3, then -2; 3.5 gives 4 and stays. For NaN and infinities the
  // difference is NaN, the test fails and r is returned as it is.
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0.0) {
    return r - std::copysign(1.0, x);
  }
  return r;
}

}  // namespace mt
