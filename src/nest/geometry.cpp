// Placements, translations with overflow checks, exact wide products and the
// placement rectangle and layout bounds that packing and compaction share.
#include "nest/geometry.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace mt {

int64_t checked_add(int64_t a, int64_t b) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  if ((b > 0 && a > max - b) || (b < 0 && a < min - b))
    throw std::range_error("coordinate overflow");
  return a + b;
}

int64_t checked_sub(int64_t a, int64_t b) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  if ((b < 0 && a > max + b) || (b > 0 && a < min + b))
    throw std::range_error("coordinate overflow");
  return a - b;
}

WideInt wide_product(int64_t a, int64_t b) {
  // Magnitudes in unsigned arithmetic (well defined for INT64_MIN too), then
  // the schoolbook product of their 32-bit halves.
  const uint64_t ua = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  const uint64_t ub = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  const uint64_t a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32;
  const uint64_t b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  uint64_t lo = (p00 & 0xFFFFFFFFu) | (mid << 32);
  uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  if ((a < 0) != (b < 0) && (lo != 0 || hi != 0)) {
    lo = ~lo + 1;
    hi = ~hi + (lo == 0 ? 1 : 0);
  }
  return {static_cast<int64_t>(hi), lo};
}

int orientation(const Point64& a, const Point64& b, const Point64& p) {
  const int64_t ux = b.x - a.x, uy = b.y - a.y, vx = p.x - a.x, vy = p.y - a.y;
  constexpr int64_t small = int64_t{1} << 31;
  const auto is_small = [](int64_t v) { return v > -small && v < small; };
  if (is_small(ux) && is_small(uy) && is_small(vx) && is_small(vy)) {
    // Both products fit 63 bits.
    const int64_t cross = ux * vy - vx * uy;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
  }
  const WideInt left = wide_product(ux, vy);
  const WideInt right = wide_product(vx, uy);
  if (wide_less(right, left)) return 1;
  if (wide_less(left, right)) return -1;
  return 0;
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
