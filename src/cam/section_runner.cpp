#include "cam/section_runner.h"

#include "cam/section_interpreter.h"
#include "frame/text.h"

namespace mt {

std::vector<std::string_view> split_pieces(const char* text, int32_t count) {
  if (text == nullptr || count < 1) return {};
  return split_lines(text, static_cast<size_t>(count));
}

std::vector<std::string> run_sections(const PostDefinition& def,
                                      std::span<const int32_t> sections, RunContext& ctx) {
  std::vector<std::string> lines;
  for (int32_t section : sections) run_section(def, section, ctx, lines);
  return lines;
}

}  // namespace mt
