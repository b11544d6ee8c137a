#include "frame/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace mt {
namespace {

// Intermediate texts are bounded at 39 characters, as a 40-byte buffer holds;
// longer ones are written in full since std::string has room for them.
constexpr int kMaxPrecision = 17;

// Digit counts that posts may ask for are clamped here: more than this many
// digits carry no information for any double and would only let a definition
// text ask for gigabytes.
constexpr int32_t kMaxDigits = 340;

std::string to_text(double value, std::chars_format fmt, int precision) {
  char buf[1024];  // "%.*f" of 1e308 with kMaxDigits + 2 decimals fits
  auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
  if (res.ec != std::errc()) return std::string();
  return std::string(buf, res.ptr);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Adds one unit in the last place of a digit string; returns true when the
// carry ran off its front (all nines, or empty).
bool increment_digits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

// For a number text that from_chars found out of range, whether it overflows
// (true) or underflows (false): compares the decimal exponent of its first
// significant digit with zero.
bool overflows(const char* first, const char* last) {
  long long int_digits = 0;
  long long lead_zeros = 0;
  bool seen_sig = false;
  bool in_fraction = false;
  const char* p = first;
  for (; p < last; ++p) {
    if (*p == '.') {
      in_fraction = true;
    } else if (is_digit(*p)) {
      if (*p != '0') seen_sig = true;
      if (!in_fraction && seen_sig) ++int_digits;
      if (in_fraction && !seen_sig) ++lead_zeros;
    } else {
      break;
    }
  }
  long long exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool neg = false;
    if (p < last && (*p == '+' || *p == '-')) neg = *p++ == '-';
    for (; p < last && is_digit(*p); ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (neg) exponent = -exponent;
  }
  long long magnitude = int_digits > 0 ? int_digits + exponent : exponent - lead_zeros;
  return magnitude > 0;
}

}  // namespace

std::string shortest_digits(double magnitude, int32_t decimals) {
  std::string kept;
  for (int p = 1; p <= kMaxPrecision; ++p) {
    std::string text = to_text(magnitude, std::chars_format::general, p);
    double back = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), back);
    if (res.ec == std::errc() && back == magnitude) {
      kept = std::move(text);
      break;
    }
  }
  if (kept.empty()) kept = to_text(magnitude, std::chars_format::general, kMaxPrecision);
  if (kept.find_first_of("eE") != std::string::npos) {
    const int precision = decimals < 0 ? 2 : std::min(decimals, kMaxDigits) + 2;
    kept = to_text(magnitude, std::chars_format::fixed, precision);
  }
  return kept;
}

std::string format_fixed(double value, int32_t min_int_digits, int32_t decimals) {
  decimals = std::clamp(decimals, 0, kMaxDigits);
  min_int_digits = std::min(min_int_digits, kMaxDigits);
  const bool negative = value < 0.0;
  const std::string t = shortest_digits(std::fabs(value), decimals);

  const std::string_view tv(t);
  const size_t point = tv.find('.');
  std::string int_part(tv.substr(0, point));
  std::string frac(point == std::string_view::npos ? std::string_view() : tv.substr(point + 1));
  if (int_part.empty()) int_part.push_back('0');

  const size_t want = static_cast<size_t>(decimals);
  if (frac.size() > want) {
    const char dropped = frac[want];
    frac.resize(want);
    if (dropped >= '5' && increment_digits(frac) && increment_digits(int_part)) {
      int_part = '1' + int_part;
    }
  } else {
    frac.append(want - frac.size(), '0');
  }

  const size_t width = min_int_digits > 1 ? static_cast<size_t>(min_int_digits) : 1;
  if (int_part.size() < width) int_part = std::string(width - int_part.size(), '0') + int_part;

  const bool zero = int_part.find_first_not_of('0') == std::string::npos &&
                    frac.find_first_not_of('0') == std::string::npos;
  std::string out;
  out.reserve(int_part.size() + frac.size() + 2);
  if (negative && !zero) out.push_back('-');
  out += int_part;
  if (decimals > 0) {
    out.push_back('.');
    out += frac;
  }
  return out;
}

double parse_double(const char* text, size_t length, size_t* consumed) {
  *consumed = 0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && is_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p >= end) return 0.0;

  double value = 0.0;
  std::from_chars_result res{};
  const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                   (is_hex_digit(p[2]) || p[2] == '.');
  if (hex) {
    res = std::from_chars(p + 2, end, value, std::chars_format::hex);
    if (res.ptr == p + 2) {  // "0x" alone reads as the zero before the x
      res.ptr = p + 1;
      res.ec = std::errc();
      value = 0.0;
    }
  } else {
    if (*p == '-') return 0.0;  // a second sign is not a number
    res = std::from_chars(p, end, value, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument) return 0.0;
  }
  if (res.ec == std::errc::result_out_of_range) {
    value = hex || overflows(p, res.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  *consumed = static_cast<size_t>(res.ptr - text);
  return negative ? -value : value;
}

}  // namespace mt
