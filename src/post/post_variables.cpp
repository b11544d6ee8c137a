#include "post/post_variables.h"

namespace mt {

void read_post_variables(PostDefinition&) {}

}  // namespace mt
