#include "nest/geometry.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace mt {

int64_t checked_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw std::range_error("coordinate overflow");
  return sum;
}

int64_t checked_sub(int64_t a, int64_t b) {
  int64_t diff = 0;
  if (__builtin_sub_overflow(a, b, &diff)) throw std::range_error("coordinate overflow");
  return diff;
}

void append_translated(Paths64& out, const Paths64& paths, int64_t dx, int64_t dy) {
  for (const Path64& path : paths) {
    Path64& moved = out.emplace_back();
    moved.reserve(path.size());
    for (const Point64& p : path) moved.push_back({checked_add(p.x, dx), checked_add(p.y, dy)});
  }
}

Paths64 translate_paths(const Paths64& paths, int64_t dx, int64_t dy) {
  Paths64 out;
  out.reserve(paths.size());
  append_translated(out, paths, dx, dy);
  return out;
}

Paths64 placement_rect(const NestContext& context, int32_t p) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const int64_t dx = checked_sub(context.sheet_width, part.width);
  const int64_t dy = checked_sub(context.sheet_height, part.height);
  if (dx < 0 || dy < 0) return {};
  return {{{0, 0}, {dx, 0}, {dx, dy}, {0, dy}}};
}

LayoutBounds layout_bounds(const NestContext& context, const std::vector<Placement>& placements) {
  LayoutBounds b{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                 std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
  for (const Placement& q : placements) {
    const NestPart& part = context.parts[static_cast<size_t>(q.part)];
    b.min_x = std::min(b.min_x, q.x);
    b.min_y = std::min(b.min_y, q.y);
    b.max_x = std::max(b.max_x, checked_add(q.x, part.width));
    b.max_y = std::max(b.max_y, checked_add(q.y, part.height));
  }
  return b;
}

}  // namespace mt
