#include "post/post_definition.h"

#include "post/post_text.h"

namespace mt {

std::vector<std::string> split_post_lines(std::string_view) { return {}; }

bool is_content_line(std::string_view line) {
  const std::string_view view = trim(strip_comment(line));
  return !view.empty() && view.front() != '$';
}

std::string section_value_line(const PostDefinition&, int32_t) { return {}; }

bool section_has_value(const PostDefinition& def, int32_t n) {
  return !section_value_line(def, n).empty();
}

std::string section_text(const PostDefinition&, int32_t) { return {}; }

PostDefinition parse_post_definition(std::string_view) { return {}; }

}  // namespace mt
