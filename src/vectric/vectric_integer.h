// Integers in Vectric post texts (line numbers, character codes, digit
// counts), read as atoi reads them but without overflow.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/text.h"

namespace mt {

// Reads a decimal integer the way atoi does: leading white space, an optional
// sign, then digits up to the first other character; no digits give 0.
// Values beyond the int32 range saturate instead of overflowing.
inline int32_t vectric_read_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && ascii_space(s[i])) ++i;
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
