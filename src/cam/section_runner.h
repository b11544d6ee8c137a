// Running chosen sections of a post with caller-given variables, as the
// section runner export does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cam/run_context.h"
#include "post/post_definition.h"

namespace mt {

// Runs the sections in order in ctx and returns the lines they produced.
std::vector<std::string> run_sections(const PostDefinition& def,
                                      std::span<const int32_t> sections, RunContext& ctx);

}  // namespace mt
