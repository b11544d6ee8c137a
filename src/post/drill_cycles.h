// Recognising canned drill cycles and the tool length word in section texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "post/post_definition.h"

namespace mt {

// The first cycle word of a section text ("G81", "G83", ...): "G" at a free
// position (start of the text, or after a byte that is neither a letter nor a
// digit), one of the codes 73 74 76 81..89, and no digit after it.
std::optional<std::string> find_cycle_word(std::string_view text);

// A free position is the start of the text or one whose preceding byte is
// neither a letter nor a digit.
bool free_position(std::string_view text, size_t pos);

// Whether `fragment` occurs in text at a free position ("Z[", "X[").
bool has_free_text(std::string_view text, std::string_view fragment);

// Whether `word` occurs in text at a free position with no digit directly
// after it ("G99", "G98").
bool has_free_word(std::string_view text, std::string_view word);

// Fills def.drill_cycles from all sections.
void find_drill_cycles(PostDefinition& def);

// Whether a section text holds G43 or G44 at a free position, no digit after.
bool has_tool_length_word(std::string_view text);

}  // namespace mt
