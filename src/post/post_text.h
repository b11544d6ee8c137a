// Text rules shared by every reader of a post definition: ASCII character
// classes, comment cutting, trimming, and reading numbers out of a line.
// Everything here is independent of the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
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
// First byte of a name: a letter or an underscore.
constexpr bool name_start(char c) { return ascii_letter(c) || c == '_'; }
// Later bytes of a name: letters, digits and underscores.
constexpr bool name_char(char c) { return ascii_alnum(c) || c == '_'; }
// Maps a..z onto A..Z; every other byte is returned unchanged.
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Copy of s with a..z upper-cased.
std::string upper_cased(std::string_view s);

// The line up to, not including, its first apostrophe (a comment starts at
// any apostrophe, inside double quotes too). The result views `line`.
std::string_view strip_comment(std::string_view line);

// s without leading and trailing white space. The result views `s`.
std::string_view trim(std::string_view s);

// The first integer in s: the first digit, or minus sign directly followed by
// a digit, and the run of digits after it, read as a decimal int32 that
// saturates at the int32 limits. Empty when s holds no digit.
std::optional<int32_t> first_integer(std::string_view s);

// The number that starts exactly at pos of s, or empty. The strict form is
// -?D+(.D+)? ; the loose form is -?(D+.?D*|.D+). A result views `s`.
std::optional<std::string_view> number_token(std::string_view s, size_t pos, bool loose);

// The first loose number token of s (tried at positions 0, 1, 2, ...) as a
// double; 0.0 when there is none.
double first_number(std::string_view s);

// Converts a number token (no exponent, point as decimal mark) to a double.
double number_token_value(std::string_view token);

// The words of s, split at runs of spaces and tabs only.
std::vector<std::string> split_words(std::string_view s);

}  // namespace mt
