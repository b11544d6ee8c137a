// The summary text of a post definition that the host inspects.
#pragma once

#include <string>

#include "post/post_definition.h"

namespace mt {

// Number of values in the probe array of a post.
inline constexpr int kPostProbeCount = 25;

// Seven lines: SEC=, MOTION=, ABS=, INCR=, SVAR=, NVAR=, DRILL=.
std::string build_post_summary(const PostDefinition& def);

// Writes the 25 probe values of def into probe[0..24].
void fill_post_probe(const PostDefinition& def, double* probe);

}  // namespace mt
