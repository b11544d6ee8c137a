// Small readers of program lines shared by the G-code steps; the character
// classes are the post language's ASCII ones.
#pragma once

#include <string_view>

#include "post/post_text.h"

namespace mt::gcode_text {

inline bool is_digit(char c) { return ascii_digit(c); }
inline bool is_letter(char c) { return ascii_letter(c); }
inline bool is_space(char c) { return ascii_space(c); }
inline char to_upper(char c) { return ascii_upper(c); }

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
