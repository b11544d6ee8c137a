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

// At most `count` pieces of a line-feed separated text: each piece runs to
// the next line feed; splitting stops when no line feed follows or when
// `count` pieces exist. A text ending in a line feed yields a last, empty
// piece. Pieces are not trimmed. A null text or a count below 1 yields none.
std::vector<std::string_view> split_pieces(const char* text, int32_t count);

// Runs the sections in order in ctx and returns the lines they produced.
std::vector<std::string> run_sections(const PostDefinition& def,
                                      std::span<const int32_t> sections, RunContext& ctx);

}  // namespace mt
