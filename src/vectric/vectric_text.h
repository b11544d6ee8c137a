// Byte-string helpers of the Vectric reader and writer: ASCII-only white
// space, case folding and integer reading, independent of the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mt {

inline bool vectric_is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::string_view vectric_trim(std::string_view s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && vectric_is_space(s[first])) ++first;
  while (last > first && vectric_is_space(s[last - 1])) --last;
  return s.substr(first, last - first);
}

inline char vectric_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string vectric_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = vectric_upper(c);
  return out;
}

// Case-blind comparison of the start of s with an upper-case prefix.
inline bool vectric_starts_with_nocase(std::string_view s, std::string_view upper_prefix) {
  if (s.size() < upper_prefix.size()) return false;
  for (size_t i = 0; i < upper_prefix.size(); ++i) {
    if (vectric_upper(s[i]) != upper_prefix[i]) return false;
  }
  return true;
}

// Reads a decimal integer the way atoi does: leading white space, an optional
// sign, then digits up to the first other character; no digits give 0.
// Values beyond the int32 range saturate instead of overflowing.
inline int32_t vectric_read_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && vectric_is_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (value <= INT32_MAX) value = value * 10 + (s[i] - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace mt
