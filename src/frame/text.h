// Byte-string helpers shared by every reader and writer of texts in the
// library: ASCII character classes, case folding, trimming, splitting and
// joining lines, finding bracketed parts, and the ties-to-even rounding of
// written numbers. Nothing
// here depends on the process locale.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// White space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool ascii_alnum(char c) { return ascii_letter(c) || ascii_digit(c); }

// Maps a..z onto A..Z; every other byte is returned unchanged.
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Copy of s with a..z upper-cased.
std::string upper_cased(std::string_view s);

// The first position from i on in s that holds no white space (s.size()
// when there is none).
constexpr size_t skip_spaces(std::string_view s, size_t i) {
  while (i < s.size() && ascii_space(s[i])) ++i;
  return i;
}

// s without leading and trailing white space. The result views `s`.
std::string_view trim(std::string_view s);

// Whether a and b are equal once a..z are upper-cased in both.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Whether s starts with upper_prefix once a..z of s are upper-cased;
// upper_prefix itself is compared as written.
bool starts_with_ignoring_case(std::string_view s, std::string_view upper_prefix);

// s without a UTF-8 byte order mark (EF BB BF) at its very start. The result
// views `s`.
std::string_view without_byte_order_mark(std::string_view s);

// At most max_pieces pieces of a line-feed separated text: each piece runs to
// the next line feed; splitting stops when no line feed follows or when
// max_pieces pieces exist. A text ending in a line feed yields a last, empty
// piece; an empty text yields one empty piece (none when max_pieces is 0).
// Pieces keep any carriage return and are not trimmed; they view `text`.
std::vector<std::string_view> split_lines(
    std::string_view text, size_t max_pieces = std::numeric_limits<size_t>::max());

// A bracketed part of a text: the positions of its '[' and of the first ']'
// after it, and the text between them.
struct Bracketed {
  size_t open = 0;
  size_t close = 0;
  std::string_view inner;
};

// The first '[' of s at or after pos that a ']' follows, with that ']';
// empty when there is none. Brackets do not nest: "[a[b]" gives "a[b".
std::optional<Bracketed> next_bracketed(std::string_view s, size_t pos);

// The lines with one line feed between them, none after the last.
std::string join_lines(const std::vector<std::string>& lines);

// Nearest integer with ties to even, independent of the floating-point
// rounding mode of the process. NaN and infinities are returned unchanged.
double round_half_even(double x);

}  // namespace mt
