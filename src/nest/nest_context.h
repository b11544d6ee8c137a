// The nest context: parts and sheet size fixed at creation, plus the cache of
// no-fit polygons computed for them.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/nfp_cache.h"
#include "nest/polygon.h"

namespace mt {

// One part. Its reference point is the origin of its outline; the outline is
// assumed to lie within (0, 0)-(width, height), which nothing checks.
struct NestPart {
  Path64 outline;
  int64_t width = 0;
  int64_t height = 0;
};

struct NestContext {
  std::vector<NestPart> parts;
  int64_t sheet_width = 0;
  int64_t sheet_height = 0;
  // Added to every position the exports hand out and taken off every one
  // they receive: the margin of a context with spacing, whose sheet starts
  // that far in from the caller's.
  int64_t shift = 0;
  NfpCache nfp_cache;
};

// Number of parts as the exports count them.
inline int32_t part_count(const NestContext& context) {
  return static_cast<int32_t>(context.parts.size());
}

}  // namespace mt

// What the exports' opaque handle points at.
struct mt_nest {
  mt::NestContext context;
};
