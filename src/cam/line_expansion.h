// Output template lines of a section: bracketed expressions replaced by
// formatted values.
#pragma once

#include <string>
#include <string_view>

#include "cam/run_context.h"
#include "post/post_definition.h"

namespace mt {

// The placeholder that [N] writes; G-code generation numbers or removes it.
inline constexpr std::string_view kLineNumberPlaceholder = "~LN~";

// Whether an upper-cased word is one of the 21 coordinate words that select
// coordinate formatting.
bool is_coordinate_word(std::string_view upper_word);

// The output text of a template line: each "[...]" is replaced by
// expand_bracket of its inner text; a "[" without a later "]" and everything
// after it is copied unchanged.
std::string expand_line(std::string_view line, const PostDefinition& def, RunContext& ctx);

// The text that replaces a bracket whose inner text is `inner`.
std::string expand_bracket(std::string_view inner, const PostDefinition& def, RunContext& ctx);

}  // namespace mt
