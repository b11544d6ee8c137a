// The variable declarations of section 1000 of a post definition.
#pragma once

#include "post/post_definition.h"

namespace mt {

// Fills def.string_vars and def.number_vars from the lines of section 1000.
void read_post_variables(PostDefinition& def);

}  // namespace mt
