#include "cam/line_expansion.h"

namespace mt {

bool is_coordinate_word(std::string_view) { return false; }

std::string expand_line(std::string_view line, const PostDefinition&, RunContext&) {
  return std::string(line);
}

std::string expand_bracket(std::string_view, const PostDefinition&, RunContext&) { return {}; }

}  // namespace mt
