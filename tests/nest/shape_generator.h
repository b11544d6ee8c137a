// Deterministic generated nesting instances: rectangles, random simple
// polygons, L and T shapes, each with a second alternative turned a quarter.
// Shared by the property tests and the benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "nest/random.h"
#include "nest_fixtures.h"

namespace nest_test {

// Random numbers for generated jobs (splitmix64: the same on every platform).
struct Rng {
  uint64_t state;
  uint64_t next() {
    return mt::splitmix64(state);
  }
  int64_t range(int64_t lo, int64_t hi) {  // inclusive
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

// Shifts the outline to start its bounding box at the origin and sets the size.
inline TestPart normalized(std::vector<int64_t> xy) {
  int64_t min_x = xy[0], min_y = xy[1], max_x = xy[0], max_y = xy[1];
  for (size_t i = 0; i < xy.size(); i += 2) {
    min_x = std::min(min_x, xy[i]);
    max_x = std::max(max_x, xy[i]);
    min_y = std::min(min_y, xy[i + 1]);
    max_y = std::max(max_y, xy[i + 1]);
  }
  for (size_t i = 0; i < xy.size(); i += 2) {
    xy[i] -= min_x;
    xy[i + 1] -= min_y;
  }
  return {std::move(xy), max_x - min_x, max_y - min_y};
}

// The part turned a quarter counter-clockwise.
inline TestPart quarter_turn(const TestPart& p) {
  std::vector<int64_t> xy;
  for (size_t i = 0; i < p.xy.size(); i += 2) {
    xy.push_back(-p.xy[i + 1]);
    xy.push_back(p.xy[i]);
  }
  return normalized(std::move(xy));
}

// A star-shaped, hence simple, counter-clockwise polygon of 6 to 16 vertices.
inline TestPart random_polygon(Rng& rng, int64_t size) {
  const int64_t n = rng.range(6, 16);
  std::vector<int64_t> xy;
  for (int64_t k = 0; k < n; ++k) {
    const double angle =
        6.283185307179586 *
        (static_cast<double>(k) + 0.8 * static_cast<double>(rng.range(0, 1000)) / 1000.0) /
        static_cast<double>(n);
    const double radius = static_cast<double>(size) *
                          (0.25 + 0.25 * static_cast<double>(rng.range(0, 1000)) / 1000.0);
    xy.push_back(std::llround(radius * std::cos(angle)));
    xy.push_back(std::llround(radius * std::sin(angle)));
  }
  return normalized(std::move(xy));
}

inline TestPart random_shape(Rng& rng, int64_t size) {
  const int64_t w = rng.range(size / 4, size);
  const int64_t h = rng.range(size / 4, size);
  const int64_t t = std::max<int64_t>(1, std::min(w, h) / 3);
  switch (rng.range(0, 3)) {
    case 0:
      return rect_part(w, h);
    case 1:
      return random_polygon(rng, size);
    case 2:
      return l_part(w, h, t);
    default: {
      // T: a full-width bar on top of a centred stem.
      const int64_t s0 = (w - t) / 2;
      return {{s0, 0, s0 + t, 0, s0 + t, h - t, w, h - t, w, h, 0, h, 0, h - t, s0, h - t}, w, h};
    }
  }
}

// Outlines as CAD programs export them, rounded to the grid: a star of n
// points alternating between two radii, a disc of n vertices, a gear of
// teeth of five vertices (up a flank, along the tip, down, along the root),
// a comb of `teeth` teeth of `pitch` with gaps as wide on a spine.
inline TestPart star_part(int n, double outer, double inner) {
  std::vector<int64_t> xy;
  for (int k = 0; k < n; ++k) {
    const double r = k % 2 == 0 ? outer : inner;
    const double a = 6.283185307179586 * k / n;
    xy.push_back(std::llround(outer + r * std::cos(a)));
    xy.push_back(std::llround(outer + r * std::sin(a)));
  }
  return normalized(std::move(xy));
}

inline TestPart disc_part(int n, double r) {
  std::vector<int64_t> xy;
  for (int k = 0; k < n; ++k) {
    xy.push_back(std::llround(r + r * std::cos(6.283185307179586 * k / n)));
    xy.push_back(std::llround(r + r * std::sin(6.283185307179586 * k / n)));
  }
  return normalized(std::move(xy));
}

inline TestPart gear_part(int teeth, double root, double tip) {
  std::vector<int64_t> xy;
  for (int t = 0; t < teeth; ++t)
    for (int k = 0; k < 5; ++k) {
      const double r = (k == 1 || k == 2) ? tip : root;
      const double a = 6.283185307179586 * (t + k / 5.0) / teeth;
      xy.push_back(std::llround(tip + r * std::cos(a)));
      xy.push_back(std::llround(tip + r * std::sin(a)));
    }
  return normalized(std::move(xy));
}

inline TestPart comb_part(int teeth, int64_t pitch, int64_t spine, int64_t depth) {
  const int64_t width = (2 * teeth - 1) * pitch;
  std::vector<int64_t> xy{0, 0, width, 0};
  int64_t x = width;
  for (int t = 0; t < teeth; ++t) {
    xy.insert(xy.end(), {x, spine + depth, x - pitch, spine + depth});
    x -= pitch;
    if (t + 1 < teeth) {
      xy.insert(xy.end(), {x, spine, x - pitch, spine});
      x -= pitch;
    }
  }
  return normalized(std::move(xy));
}

// A random polygon with three pairs of its points swapped: its outline
// mostly crosses itself.
inline TestPart self_crossing_polygon(Rng& rng, int64_t size) {
  TestPart p = random_polygon(rng, size);
  const int64_t n = static_cast<int64_t>(p.xy.size() / 2);
  for (int s = 0; s < 3; ++s) {
    const auto j = static_cast<size_t>(rng.range(0, n - 1));
    const auto k = static_cast<size_t>(rng.range(0, n - 1));
    std::swap(p.xy[2 * j], p.xy[2 * k]);
    std::swap(p.xy[2 * j + 1], p.xy[2 * k + 1]);
  }
  return p;
}

struct Instance {
  std::vector<TestPart> parts;  // shape k is parts 2k and 2k + 1 (turned)
  std::vector<std::vector<int32_t>> pieces;
  int64_t sheet_width = 0, sheet_height = 0;
};

// `pieces` pieces drawn from `shapes` distinct shapes of up to `size` units,
// each piece with its two alternatives.
inline Instance make_instance(uint64_t seed, int32_t pieces, int32_t shapes, int64_t size,
                              int64_t sheet_width, int64_t sheet_height) {
  Rng rng{seed};
  Instance inst;
  inst.sheet_width = sheet_width;
  inst.sheet_height = sheet_height;
  for (int32_t k = 0; k < shapes; ++k) {
    const TestPart shape = random_shape(rng, size);
    inst.parts.push_back(shape);
    inst.parts.push_back(quarter_turn(shape));
  }
  for (int32_t i = 0; i < pieces; ++i) {
    const auto k = static_cast<int32_t>(rng.range(0, shapes - 1));
    inst.pieces.push_back({2 * k, 2 * k + 1});
  }
  return inst;
}

}  // namespace nest_test
