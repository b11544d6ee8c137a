// Placements, translations with overflow checks, the exact orientation test
// and the placement rectangle and layout bounds that packing and compaction share.
#include "nest/geometry.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace mt {

int64_t checked_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (add_overflows(a, b, &sum)) throw std::range_error("coordinate overflow");
  return sum;
}

int64_t checked_sub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (sub_overflows(a, b, &difference)) throw std::range_error("coordinate overflow");
  return difference;
}

// The sign is that of the cross product of b - a and p - a. For a = (0, 0), b = (4, 0), p = (1, 3)
// it is 4 * 3 - 1 * 0 = 12, so the result is 1.
int orientation(const Point64& a, const Point64& b, const Point64& p) {
  const int64_t ux = b.x - a.x, uy = b.y - a.y, vx = p.x - a.x, vy = p.y - a.y;
  // Factors below 2^31 in size give products below 2^62, so their difference still fits a signed
  // 64-bit value.
  constexpr int64_t kSmall = int64_t{1} << 31;
  const auto is_small = [](int64_t v) { return v > -kSmall && v < kSmall; };
  if (is_small(ux) && is_small(uy) && is_small(vx) && is_small(vy)) {
    // Both products fit 63 bits.
    const int64_t cross = ux * vy - vx * uy;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
  }
  return sign_of(wide_mul(ux, vy) - wide_mul(vx, uy));
}

void append_translated(Paths64& out, const Paths64& paths, int64_t dx, int64_t dy) {
  for (const Path64& path : paths) {
    // out must not be the same object as paths: growing it here would invalidate the loop over
    // paths.
    Path64& moved = out.emplace_back();
    moved.reserve(path.size());
    // A throw here leaves out with the paths moved so far and a partial last one.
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
  // Zero is kept as an exact fit: a 100 x 20 part on a 100 x 50 sheet gives dx = 0, dy = 30, a
  // vertical line of positions.
  if (dx < 0 || dy < 0) return {};
  return {{{0, 0}, {dx, 0}, {dx, dy}, {0, dy}}};
}

LayoutBounds layout_bounds(const NestContext& context, const std::vector<Placement>& placements) {
  // Inverted limits let the first placement replace all four values.
  LayoutBounds b{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                 std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
  for (const Placement& q : placements) {
    const NestPart& part = context.parts[static_cast<size_t>(q.part)];
    b.min_x = std::min(b.min_x, q.x);
    b.min_y = std::min(b.min_y, q.y);
    // The part's width and height count here, not its extent, so outline points outside that box
    // do not widen the bounds.
    b.max_x = std::max(b.max_x, checked_add(q.x, part.width));
    b.max_y = std::max(b.max_y, checked_add(q.y, part.height));
  }
  return b;
}

}  // namespace mt
