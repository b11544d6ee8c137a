// Names near a misspelt one: the hint of "did you mean" for job keys and
// command-line options.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace moltra {

// Edit distance (insertions, deletions, substitutions) of two short names.
size_t edit_distance(const std::string& a, const std::string& b);

// The known name closest to `given` when it is fewer than `below` edits
// away (the first of equally close ones); empty when none is that close.
std::string nearest_name(const std::string& given, const std::vector<std::string>& known,
                         size_t below);

}  // namespace moltra
