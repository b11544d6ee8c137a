#include "post/drill_cycles.h"

namespace mt {

std::optional<std::string> find_cycle_word(std::string_view) { return std::nullopt; }

bool has_free_word(std::string_view, std::string_view) { return false; }

void find_drill_cycles(PostDefinition&) {}

bool has_tool_length_word(std::string_view) { return false; }

}  // namespace mt
