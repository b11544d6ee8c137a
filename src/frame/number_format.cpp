// format_fixed and the shortest round-trip digits it rounds on, and the
// locale-independent reading of numbers.
#include "frame/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "frame/text.h"

namespace mt {
namespace {

// Significant digits that always give a double back exactly: the last
// precision the search for the shortest round-trip text tries.
constexpr int kMaxPrecision = 17;

// Digit counts that posts may ask for are clamped here: more than this many
// digits carry no information for any double and would only let a definition
// text ask for gigabytes.
constexpr int32_t kMaxDigits = 340;

// Big enough for "%.*f" of 1e308 with kMaxDigits + 2 decimals.
constexpr size_t kTextBuffer = 1024;

// Writes value into buf (kTextBuffer bytes); returns the length, 0 on failure.
size_t write_text(char* buf, double value, std::chars_format fmt, int precision) {
  const auto res = std::to_chars(buf, buf + kTextBuffer, value, fmt, precision);
  if (res.ec != std::errc()) return 0;
  return static_cast<size_t>(res.ptr - buf);
}

// The shortest round-trip digits of a finite value as std::to_chars writes
// them, and the decimal exponent of the first digit.
struct ShortestDecimal {
  char digits[24];
  int count = 0;
  int exponent = 0;
  bool small_whole = false;  // a whole number below 2^53
};

// A whole number below 2^53 is exactly its integer and lies less than one
// unit from its neighbours, so its digits without trailing zeros are the
// shortest text; the integer conversion gives them much faster.
bool small_whole_decimal(double value, ShortestDecimal& out) {
  if (!(value >= 0.0 && value < 9007199254740992.0) || std::trunc(value) != value) return false;
  const auto res = std::to_chars(out.digits, out.digits + sizeof out.digits,
                                 static_cast<int64_t>(value));
  const auto length = static_cast<int>(res.ptr - out.digits);
  out.exponent = length - 1;
  out.count = length;
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  out.small_whole = true;
  return true;
}

bool shortest_decimal(double value, ShortestDecimal& out) {
  if (small_whole_decimal(value, out)) return true;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  if (e == std::string_view::npos) return false;  // inf or nan
  out.count = 0;
  for (size_t i = 0; i < e; ++i) {
    if (ascii_digit(text[i])) out.digits[out.count++] = text[i];
  }
  const char* exponent_text = text.data() + e + (text[e + 1] == '+' ? 2 : 1);
  std::from_chars(exponent_text, text.data() + text.size(), out.exponent);
  return out.count > 0;
}

// The shortest text has the fewest characters, which is the fewest digits
// unless a shorter digit string needs a three-digit exponent: below decimal
// exponent 99 no "%.*g" precision under its digit count can read back.
bool digit_count_is_least(const ShortestDecimal& d) {
  return d.exponent < 99 && d.exponent > -99;
}

// Where the neighbours of a value lie at the same distance on both sides
// (anything but a power of two), the rounding interval is symmetric, so the
// value correctly rounded to the shortest digit count lies in it and, being
// the nearest such decimal, is the shortest text itself: "%.*g" at that
// precision round-trips and writes exactly those digits. The same holds for
// small whole numbers, whose shortest text is their own digits.
bool general_text_is_shortest(double magnitude, const ShortestDecimal& d) {
  constexpr uint64_t kFractionBits = (uint64_t{1} << 52) - 1;
  return d.small_whole ||
         (digit_count_is_least(d) && (std::bit_cast<uint64_t>(magnitude) & kFractionBits) != 0);
}

// "%.*g" of the shortest digits at their own precision where that is not
// scientific: the digits need no trailing zeros removed, having none.
size_t write_plain(char* buf, const ShortestDecimal& d) {
  char* p = buf;
  if (d.exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -d.exponent - 1, '0');
    p = std::copy_n(d.digits, d.count, p);
  } else {
    const int int_digits = d.exponent + 1;
    p = std::copy_n(d.digits, int_digits, p);
    if (d.count > int_digits) {
      *p++ = '.';
      p = std::copy_n(d.digits + int_digits, d.count - int_digits, p);
    }
  }
  return static_cast<size_t>(p - buf);
}

// "%.*f" of magnitude; a whole number below 2^63 is its integer digits and
// zeros.
size_t write_fixed(char* buf, double magnitude, int precision) {
  if (magnitude < 9223372036854775808.0 && std::trunc(magnitude) == magnitude) {
    const auto res = std::to_chars(buf, buf + kTextBuffer, static_cast<int64_t>(magnitude));
    char* p = res.ptr;
    if (precision > 0) {
      *p++ = '.';
      p = std::fill_n(p, precision, '0');
    }
    return static_cast<size_t>(p - buf);
  }
  return write_text(buf, magnitude, std::chars_format::fixed, precision);
}

bool is_hex_digit(char c) {
  return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Adds one unit in the last place of the digits [first, last); returns true
// when the carry ran off the front (all nines, or empty).
bool increment_digits(char* first, char* last) {
  while (last != first) {
    --last;
    if (*last == '9') {
      *last = '0';
    } else {
      ++*last;
      return false;
    }
  }
  return true;
}

// shortest_digits into buf (kTextBuffer bytes); returns the length.
size_t write_shortest_digits(char* buf, double magnitude, int32_t decimals) {
  const int fixed_precision = decimals < 0 ? 2 : std::min(decimals, kMaxDigits) + 2;
  ShortestDecimal d;
  const bool finite = shortest_decimal(magnitude, d);
  if (finite && general_text_is_shortest(magnitude, d)) {
    if (d.exponent >= -4 && d.exponent < d.count) return write_plain(buf, d);
    return write_fixed(buf, magnitude, fixed_precision);  // "%.*g" would be scientific
  }

  // Powers of two, huge and tiny exponents, inf and nan: search the
  // precisions that can round-trip.
  size_t length = 0;
  const int first = finite && digit_count_is_least(d) ? std::min(d.count, kMaxPrecision) : 1;
  for (int p = first; p <= kMaxPrecision && length == 0; ++p) {
    const size_t n = write_text(buf, magnitude, std::chars_format::general, p);
    double back = 0.0;
    const auto res = std::from_chars(buf, buf + n, back);
    if (n > 0 && res.ec == std::errc() && back == magnitude) length = n;
  }
  if (length == 0) length = write_text(buf, magnitude, std::chars_format::general, kMaxPrecision);
  if (std::string_view(buf, length).find_first_of("eE") != std::string_view::npos)
    length = write_fixed(buf, magnitude, fixed_precision);
  return length;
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
    } else if (ascii_digit(*p)) {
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
    for (; p < last && ascii_digit(*p); ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (neg) exponent = -exponent;
  }
  long long magnitude = int_digits > 0 ? int_digits + exponent : exponent - lead_zeros;
  return magnitude > 0;
}

}  // namespace

std::string shortest_digits(double magnitude, int32_t decimals) {
  char buf[kTextBuffer];
  return std::string(buf, write_shortest_digits(buf, magnitude, decimals));
}

std::string format_fixed(double value, int32_t min_int_digits, int32_t decimals) {
  decimals = std::clamp(decimals, 0, kMaxDigits);
  min_int_digits = std::min(min_int_digits, kMaxDigits);
  const bool negative = value < 0.0;
  char text[kTextBuffer];
  const std::string_view t(text, write_shortest_digits(text, std::fabs(value), decimals));

  const size_t point = t.find('.');
  std::string_view int_part = t.substr(0, point);
  const std::string_view frac =
      point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  if (int_part.empty()) int_part = "0";

  // The integer digits and the wanted fraction digits side by side, with a
  // byte in front for a carry out of the integer part.
  const size_t want = static_cast<size_t>(decimals);
  char body[kTextBuffer + 1];
  char* const digits = body + 1;
  char* end = std::copy(int_part.begin(), int_part.end(), digits);
  const size_t kept = std::min(frac.size(), want);
  end = std::copy_n(frac.begin(), kept, end);
  end = std::fill_n(end, want - kept, '0');
  char* first = digits;
  if (frac.size() > want && frac[want] >= '5' && increment_digits(digits, end)) *--first = '1';
  const auto int_size = static_cast<size_t>(end - first) - want;

  const size_t width = min_int_digits > 1 ? static_cast<size_t>(min_int_digits) : 1;
  const size_t padding = int_size < width ? width - int_size : 0;
  const bool zero = std::all_of(first, end, [](char c) { return c == '0'; });
  std::string out;
  out.reserve(padding + static_cast<size_t>(end - first) + 2);
  if (negative && !zero) out.push_back('-');
  out.append(padding, '0');
  out.append(first, int_size);
  if (decimals > 0) {
    out.push_back('.');
    out.append(first + int_size, want);
  }
  return out;
}

double parse_double(const char* text, size_t length, size_t* consumed) {
  *consumed = 0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && ascii_space(*p)) ++p;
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
