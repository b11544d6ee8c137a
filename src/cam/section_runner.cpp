// Runs chosen sections of a post one after another in one context.
#include "cam/section_runner.h"

#include "cam/section_interpreter.h"

namespace mt {

std::vector<std::string> run_sections(const PostDefinition& def,
                                      std::span<const int32_t> sections, RunContext& ctx) {
  std::vector<std::string> lines;
  for (int32_t section : sections) run_section(def, section, ctx, lines);
  return lines;
}

}  // namespace mt
