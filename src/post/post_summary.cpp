#include "post/post_summary.h"

namespace mt {

std::string build_post_summary(const PostDefinition&) { return {}; }

void fill_post_probe(const PostDefinition&, double*) {}

}  // namespace mt
