// The exact overlap test of placed outlines on pairs worked out by hand:
// touching along edges and at vertices passes, any shared area fails the
// exact test, and the rounding measure forgives only thin slanted slivers,
// never a unit of overlap between edges parallel to an axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "nest/placement_check.h"

namespace {

using mt::Path64;
using mt::Point64;

Path64 square(int64_t x, int64_t y, int64_t side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

Path64 reversed(Path64 p) {
  std::reverse(p.begin(), p.end());
  return p;
}

struct Case {
  const char* name;
  Path64 a, b;
  Point64 d;
  bool apart;  // simple_outlines_apart
  bool clear;  // outlines_clear
};

// U: 30 by 20 with a 10 by 10 notch from the top, between x = 10 and 20.
const Path64 kU{{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
// A wedge whose slanted edge runs from (0, 0) to (1000, 500).
const Path64 kBelow{{0, 0}, {1000, 0}, {1000, 500}};
const Path64 kAbove{{0, 0}, {1000, 500}, {0, 500}};

std::vector<Case> cases() {
  return {
      {"apart", square(0, 0, 10), square(0, 0, 10), {20, 0}, true, true},
      {"edge to edge", square(0, 0, 10), square(0, 0, 10), {10, 0}, true, true},
      {"edge to part of an edge", square(0, 0, 10), square(0, 0, 4), {10, 3}, true, true},
      {"corner to corner", square(0, 0, 10), square(0, 0, 10), {10, 10}, true, true},
      {"one unit across an edge", square(0, 0, 10), square(0, 0, 10), {9, 0}, false, false},
      {"one unit across an edge, shifted", square(0, 0, 10), square(0, 0, 10), {9, 4}, false,
       false},
      {"coinciding", square(0, 0, 10), square(0, 0, 10), {0, 0}, false, false},
      {"inside, sharing a corner", square(0, 0, 10), square(0, 0, 4), {0, 0}, false, false},
      {"inside, touching nothing", square(0, 0, 10), square(0, 0, 4), {3, 3}, false, false},
      {"around", square(0, 0, 4), square(0, 0, 10), {-3, -3}, false, false},
      {"in the notch", kU, square(0, 0, 10), {10, 10}, true, true},
      {"in the notch, one unit low", kU, square(0, 0, 10), {10, 9}, false, false},
      {"triangle on three sides of a square",
       square(0, 0, 10),
       {{5, 0}, {10, 5}, {0, 5}},
       {0, 0},
       false,
       false},
      {"star of two triangles", {{0, 0}, {90, 0}, {45, 80}}, {{45, -30}, {90, 50}, {0, 50}}, {0, 0},
       false, false},
      {"slanted edges touching", kBelow, kAbove, {0, 0}, true, true},
      {"slanted edges a unit into each other", kBelow, kAbove, {0, -1}, false, true},
      {"slanted edges deep in each other", kBelow, kAbove, {0, -40}, false, false},
      {"clockwise outlines", reversed(square(0, 0, 10)), reversed(square(0, 0, 10)), {10, 0}, true,
       true},
      {"clockwise, one unit across", reversed(square(0, 0, 10)), square(0, 0, 10), {9, 0}, false,
       false},
      {"empty outline", {}, square(0, 0, 10), {0, 0}, true, true},
      {"no area", {{0, 0}, {10, 0}, {20, 0}}, square(0, 0, 10), {0, -5}, true, true},
  };
}

TEST(PlacementCheck, PairsWorkedOutByHand) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mt::simple_outlines_apart(c.a, c.b, c.d), c.apart);
    EXPECT_EQ(mt::outlines_clear(c.a, c.b, c.d, true), c.clear);
    // The polygon library's measure alone, as for outlines that are not
    // simple, agrees wherever the exact test has no say.
    if (!c.apart) {
      EXPECT_EQ(mt::outlines_clear(c.a, c.b, c.d, false), c.clear);
    }
    // Either outline may be the fixed one.
    EXPECT_EQ(mt::simple_outlines_apart(c.b, c.a, {-c.d.x, -c.d.y}), c.apart);
    EXPECT_EQ(mt::outlines_clear(c.b, c.a, {-c.d.x, -c.d.y}, true), c.clear);
  }
}

// Two squares moved around each other one unit at a time: the exact test
// says apart exactly where their interiors share no point.
TEST(PlacementCheck, SquaresAtEveryNearbyOffset) {
  const Path64 a = square(0, 0, 6);
  const Path64 b = square(0, 0, 4);
  for (int64_t dx = -6; dx <= 8; ++dx) {
    for (int64_t dy = -6; dy <= 8; ++dy) {
      SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
      const bool disjoint = dx >= 6 || dx <= -4 || dy >= 6 || dy <= -4;
      EXPECT_EQ(mt::simple_outlines_apart(a, b, {dx, dy}), disjoint);
      EXPECT_EQ(mt::outlines_clear(a, b, {dx, dy}, true), disjoint);
    }
  }
}

TEST(PlacementCheck, FarCoordinatesAreRefused) {
  const Path64 a = square(0, 0, 10);
  EXPECT_THROW(mt::simple_outlines_apart(a, a, {int64_t{1} << 61, 0}), std::range_error);
}

}  // namespace
