// Small readers of program lines shared by the G-code steps, on the ASCII
// character classes of frame/text.h.
#pragma once

#include <string_view>

#include "frame/text.h"

namespace mt::gcode_text {

// True when position i of s starts a word: the byte before it is neither a
// letter nor a digit (or i is 0).
inline bool free_position(std::string_view s, size_t i) {
  return i == 0 || !ascii_alnum(s[i - 1]);
}

inline size_t skip_spaces(std::string_view s, size_t i) {
  while (i < s.size() && ascii_space(s[i])) ++i;
  return i;
}

}  // namespace mt::gcode_text
