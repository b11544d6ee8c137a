// Sequence numbers for the line-number placeholder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cam/line_expansion.h"
#include "post/post_definition.h"

namespace mt {

// Numbering state carried from line to line.
struct LineNumbering {
  bool placeholders = false;  // some line carries the placeholder; else no line changes
  bool numbering = false;     // numbers are written (else placeholders are removed)
  int32_t digits = 0;
  int64_t step = 1;
  int64_t counter = 0;
};

// The state for numbering lines of post, in order.
LineNumbering start_line_numbering(const PostDefinition& post,
                                   const std::vector<std::string>& lines);

// Appends the numbered form of the next line to out.
void append_numbered_line(LineNumbering& state, std::string_view line, std::string& out);

// The lines as one text, each followed by a line feed: with the placeholder
// in some line, the lines that carry it (or, with numbering on, every line
// that is not blank or a comment) are numbered; with numbering off the
// placeholder is removed.
std::string numbered_program(const PostDefinition& post, const std::vector<std::string>& lines);

// The line without "N~LN~" and "~LN~" (and then without leading white space).
std::string remove_line_placeholders(std::string_view line);

}  // namespace mt
