// Layouts of the optimising search on strips of rectangles and L-shapes,
// turned by 180 degrees, at sizes of a few thousand units (a tenth of a
// millimetre): the search counts overlap below its rounding tolerance as
// none, and once handed out layouts overlapping by a unit along whole
// edges. Every part is a union of known rectangles, so any shared area
// shows exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "moltracore.h"
#include "nest_fixtures.h"

namespace {

using nest_test::make_nest;
using nest_test::NestPtr;
using nest_test::Pieces;
using nest_test::TestPart;

struct Rect {
  int64_t x0, y0, x1, y1;
};

struct Shape {
  TestPart part;
  std::vector<Rect> rects;  // its area, as rectangles that share none
};

struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int64_t between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

// A rectangle or an L (a foot of height t along the bottom, a leg of
// width t up the left side), and the same turned by 180 degrees.
std::vector<Shape> shape_pair(Random& random) {
  const int64_t w = random.between(800, 8000), h = random.between(800, 8000);
  Shape s;
  if (random.next() % 2 == 0) {
    s.part = nest_test::rect_part(w, h);
    s.rects = {{0, 0, w, h}};
  } else {
    const int64_t t = random.between(200, std::min(w, h) - 200);
    s.part = nest_test::l_part(w, h, t);
    s.rects = {{0, 0, w, t}, {0, t, t, h}};
  }
  Shape turned{{{}, w, h}, {}};
  for (size_t k = 0; k < s.part.xy.size(); k += 2) {
    turned.part.xy.push_back(w - s.part.xy[k]);
    turned.part.xy.push_back(h - s.part.xy[k + 1]);
  }
  for (const Rect& r : s.rects) turned.rects.push_back({w - r.x1, h - r.y1, w - r.x0, h - r.y0});
  return {s, turned};
}

TEST(OptimisedLayouts, RectilinearPartsNeverShareArea) {
  for (uint64_t seed = 0; seed < 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random random{seed};
    std::vector<Shape> shapes;
    std::vector<std::vector<int32_t>> alternatives;
    const int64_t kinds = random.between(2, 5);
    for (int64_t k = 0; k < kinds; ++k) {
      for (Shape& s : shape_pair(random)) shapes.push_back(s);
      const auto first = static_cast<int32_t>(shapes.size() - 2);
      const int64_t copies = random.between(2, 8);
      for (int64_t c = 0; c < copies; ++c) alternatives.push_back({first, first + 1});
    }
    std::vector<TestPart> parts;
    for (const Shape& s : shapes) parts.push_back(s.part);
    // A strip: one sheet far longer than all pieces side by side.
    const int64_t height = random.between(10000, 20000);
    const NestPtr nest = make_nest(parts, 10'000'000, height);
    ASSERT_NE(nest, nullptr);
    const Pieces pieces(alternatives);
    const auto n = static_cast<size_t>(pieces.n());
    std::vector<int32_t> part(n), sheet(n);
    std::vector<int64_t> x(n), y(n);
    int32_t placed = 0, sheets = 0;
    ASSERT_EQ(mt_nest_optimise(nest.get(), pieces.candidates.data(), pieces.starts.data(),
                               pieces.counts.data(), pieces.n(), 0.0, 600, static_cast<int64_t>(seed),
                               1, nullptr, nullptr, part.data(), sheet.data(), x.data(), y.data(),
                               &placed, &sheets),
              pieces.n());
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        if (sheet[i] != sheet[j]) continue;
        for (const Rect& a : shapes[static_cast<size_t>(part[i])].rects) {
          for (const Rect& b : shapes[static_cast<size_t>(part[j])].rects) {
            const int64_t w = std::min(a.x1 + x[i], b.x1 + x[j]) - std::max(a.x0 + x[i], b.x0 + x[j]);
            const int64_t h = std::min(a.y1 + y[i], b.y1 + y[j]) - std::max(a.y0 + y[i], b.y0 + y[j]);
            EXPECT_FALSE(w > 0 && h > 0) << "pieces " << i << " and " << j << " share " << w
                                         << " by " << h;
          }
        }
      }
    }
  }
}

}  // namespace
