// The public nesting-benchmark instance format: "items" with "demand",
// "allowed_orientations" and a "simple_polygon" shape, and a "strip_height".
#pragma once

#include "nest_job.h"

namespace moltra {

// True when the document looks like a benchmark instance.
bool is_benchmark_instance(const Json& root);

// Engine units per unit of a benchmark instance unless --scale says other.
inline constexpr double benchmark_default_scale = 100.0;

NestJob read_benchmark_instance(const Json& root, const JsonReader& reader);

}  // namespace moltra
