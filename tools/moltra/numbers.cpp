/*
 * Reads numbers from text and writes them back. Both readers trim blanks, drop one leading plus
 * and then insist that the whole text is used up. parse_double tells apart the ways a text can
 * fail; read_double reduces that to a missing value, and number_problem parses the same text again
 * to name the reason, so the two cannot disagree.
 */
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace moltra {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// from_chars takes no leading '+'; a single one is accepted here before a
// digit or a point.
std::string_view drop_plus(std::string_view text) {
  // The plus stays in "+-5" and in a lone "+", and from_chars then refuses the text.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

namespace {

enum class Parsed { ok, not_a_number, not_finite, out_of_range };

Parsed parse_double(std::string_view text, double& value) {
  text = drop_plus(trim_blanks(text));
  if (text.empty()) return Parsed::not_a_number;
  value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checked before the range, so "1e999x" is not a number while "1e999" is out of range.
  if (end != text.data() + text.size()) return Parsed::not_a_number;
  if (ec == std::errc::result_out_of_range) return Parsed::out_of_range;
  if (ec != std::errc()) return Parsed::not_a_number;
  // from_chars accepts "inf" and "nan" as valid text, so they are caught here.
  if (!std::isfinite(value)) return Parsed::not_finite;
  return Parsed::ok;
}

}  // namespace

std::optional<double> read_double(std::string_view text) {
  double value = 0;
  if (parse_double(text, value) != Parsed::ok) return std::nullopt;
  return value;
}

std::string number_problem(std::string_view text) {
  double value = 0;
  switch (parse_double(text, value)) {
    case Parsed::not_finite: return "not a finite number";
    case Parsed::out_of_range: return "out of range";
    default: return "not a number";
  }
}

std::optional<int64_t> read_integer(std::string_view text) {
  text = drop_plus(trim_blanks(text));
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses overflow through ec and leftovers through end: "1.5" stops at the point.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string shortest_text(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "nan";
  // Negative zero, for example from rounding a tiny negative coordinate, is written as plain 0.
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') return std::string(1, '0');
  return std::string(buf, end);
}

std::string fixed_text(double value, int decimals) {
  // The largest double has 309 digits before the point, which leaves room for 89 decimals besides
  // sign and point. A text that does not fit falls back to the shortest form.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return shortest_text(value);
  return std::string(buf, end);
}

}  // namespace moltra
