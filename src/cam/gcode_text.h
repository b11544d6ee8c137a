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

}  // namespace mt::gcode_text
