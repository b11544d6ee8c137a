// Sequence numbers for the line-number placeholder.
#pragma once

#include <string>
#include <vector>

#include "cam/line_expansion.h"
#include "post/post_definition.h"

namespace mt {

// Numbers the lines that carry the placeholder (or, with numbering on, every
// line that is not blank or a comment); removes the placeholder when
// numbering is off.
std::vector<std::string> number_lines(const PostDefinition& post, std::vector<std::string> lines);

// The line without "N~LN~" and "~LN~" (and then without leading white space).
std::string remove_line_placeholders(std::string_view line);

}  // namespace mt
