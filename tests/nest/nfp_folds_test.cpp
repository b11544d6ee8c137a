// Repairing NFP paths that fold over themselves, on paths built by hand: a
// clockwise loop would wind its points -1 and, in the non-zero union of a
// sheet's obstacles, cancel the cover of a neighbour's NFP. After the
// repair no point winds negatively and every point the path covered is
// still covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nest/nfp.h"

namespace {

using mt::Path64;
using mt::Paths64;
using mt::Point64;

// Winding number of the point (px / 2, py / 2) over all paths; the point
// lies on no edge (half-integer coordinates against integer edges that
// pass through no such point in the cases below).
int winding2(const Paths64& paths, int64_t px, int64_t py) {
  int w = 0;
  for (const Path64& path : paths) {
    for (size_t k = 0; k < path.size(); ++k) {
      const Point64 a{2 * path[k].x, 2 * path[k].y};
      const Point64 b{2 * path[(k + 1) % path.size()].x, 2 * path[(k + 1) % path.size()].y};
      const int64_t c = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
      if (a.y <= py) {
        if (b.y > py && c > 0) ++w;
      } else if (b.y <= py && c < 0) {
        --w;
      }
    }
  }
  return w;
}

struct Case {
  const char* name;
  Path64 path;
  bool kept;  // the path comes back unchanged
  size_t rings;
};

std::vector<Case> cases() {
  return {
      {"simple, counter-clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 1},
      // Two edges cross at (5, 5): the right lobe runs counter-clockwise,
      // the left one clockwise.
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, 2},
      // A square with a small clockwise loop where its bottom edge crosses
      // back over itself near (10, 0), as rounding leaves it.
      {"square with a twist",
       {{0, 0}, {12, 0}, {12, -2}, {10, -2}, {10, 2}, {20, 2}, {20, 20}, {0, 20}},
       false,
       2},
      // Two counter-clockwise squares run as one path through the corner
      // they share: its loops both wind +1, so it stays.
      {"two squares through a corner",
       {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
       true,
       1},
      // The same corner, the second square run clockwise.
      {"second square clockwise",
       {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}, {0, 10}},
       false,
       2},
  };
}

TEST(NfpFolds, NoPointWindsNegativelyAndCoverStays) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Paths64 before{c.path};
    const Paths64 after = mt::without_folds(before);
    EXPECT_EQ(after.size(), c.rings);
    if (c.kept) {
      EXPECT_EQ(after, before);
    }
    for (const Path64& ring : after) EXPECT_GT(mt::signed_area(ring), 0.0);
    for (int64_t px = -9; px <= 49; px += 2) {
      for (int64_t py = -9; py <= 49; py += 2) {
        const int was = winding2(before, px, py), now = winding2(after, px, py);
        SCOPED_TRACE(std::to_string(px) + "/2, " + std::to_string(py) + "/2");
        EXPECT_GE(now, 0);
        EXPECT_EQ(now != 0, was != 0);
      }
    }
  }
}

// Paths that need no repair come back as they are, all of them.
TEST(NfpFolds, PlainPathsStay) {
  const Paths64 plain{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {25, 8}}};
  EXPECT_EQ(mt::without_folds(plain), plain);
  EXPECT_TRUE(mt::without_folds({}).empty());
}

}  // namespace
