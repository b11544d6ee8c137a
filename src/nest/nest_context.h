// The nest context: parts and sheet size fixed at creation, plus the cache of
// no-fit polygons computed for them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nest/nfp_cache.h"
#include "nest/polygon.h"

namespace mt {

// What a part covers relative to its reference point: its box, grown by
// whatever of its outline lies outside the box.
struct PartExtent {
  int64_t left = 0, bottom = 0, right = 0, top = 0;
};

inline PartExtent outline_extent(const Path64& outline, int64_t width, int64_t height) {
  PartExtent e{0, 0, width, height};
  for (const Point64& v : outline) {
    e.left = std::min(e.left, v.x);
    e.bottom = std::min(e.bottom, v.y);
    e.right = std::max(e.right, v.x);
    e.top = std::max(e.top, v.y);
  }
  return e;
}

// One part. Its reference point is the origin of its outline; the outline is
// assumed to lie within (0, 0)-(width, height), which nothing checks.
struct NestPart {
  Path64 outline;
  int64_t width = 0;
  int64_t height = 0;
  // Set from the outline and the box when the part is made; whatever
  // changes either afterwards sets it again.
  PartExtent extent;

  NestPart() = default;
  NestPart(Path64 outline_, int64_t width_, int64_t height_)
      : outline(std::move(outline_)),
        width(width_),
        height(height_),
        extent(outline_extent(outline, width, height)) {}
};

// For each ordered pair of parts (fixed a, moving b), the translations of b
// relative to a at which a convex corner of one sits snugly in a reflex
// corner of the other: where a slot of b's exact size in a, or a notch of
// b around a corner of a, can put b. Computed on first use; guarded like
// the NFP cache.
// The turns of each part's corners (corner_turns) are kept alongside, by
// part index, since every pair with that part needs them.
// Whether two parts share no area at a translation of one against the
// other is asked again on every sheet a corner fit is tried on, so the
// answers are kept too, by ordered pair and translation.
struct CornerFitKey {
  uint64_t pair;
  int64_t dx, dy;
  friend bool operator==(const CornerFitKey&, const CornerFitKey&) = default;
};

struct CornerFitKeyHash {
  size_t operator()(const CornerFitKey& k) const {
    uint64_t h = k.pair * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.dx) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.dy) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

struct CornerFitCache {
  std::unordered_map<uint64_t, std::vector<Point64>> offsets;
  std::unordered_map<int32_t, std::vector<int>> turns;
  std::unordered_map<CornerFitKey, bool, CornerFitKeyHash> apart;
  mutable std::mutex mutex;
};

struct NestContext {
  std::vector<NestPart> parts;
  int64_t sheet_width = 0;
  int64_t sheet_height = 0;
  // Added to every position the exports hand out and taken off every one
  // they receive: the margin of a context with spacing, whose sheet starts
  // that far in from the caller's.
  int64_t shift = 0;
  // How far every outline was grown for the spacing (each width and height
  // by twice this).
  int64_t growth = 0;
  NfpCache nfp_cache;
  CornerFitCache corner_fits;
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
