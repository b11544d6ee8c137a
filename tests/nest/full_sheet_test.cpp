// The proof that a sheet is full for a part: rectangles inside outlines, the
// cover test of a placement rectangle by open boxes, and packings whose
// only free places are exact fits, which the proof must never rule out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "nest/exact_fit.h"
#include "nest/full_sheet.h"
#include "nest/geometry.h"
#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using namespace nest_test;
using mt::Box;

mt::Path64 path_of(const std::vector<int64_t>& xy) {
  mt::Path64 path;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) path.push_back({xy[i], xy[i + 1]});
  return path;
}

// Whether (x, y) lies in the closed region of a simple outline (by crossings
// of a ray to the right, with the point given in halves so that box centres
// count too).
bool inside_closed(const mt::Path64& outline, int64_t x2, int64_t y2) {
  bool in = false;
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const mt::Point64 a{outline[i].x * 2, outline[i].y * 2};
    const mt::Point64 b{outline[(i + 1) % n].x * 2, outline[(i + 1) % n].y * 2};
    const int64_t cross = static_cast<int64_t>(b.x - a.x) * (y2 - a.y) -
                           static_cast<int64_t>(b.y - a.y) * (x2 - a.x);
    if (cross == 0 && std::min(a.x, b.x) <= x2 && x2 <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= y2 && y2 <= std::max(a.y, b.y))
      return true;
    if ((a.y > y2) != (b.y > y2)) {
      const bool right = (b.y > a.y) ? cross > 0 : cross < 0;
      if (right) in = !in;
    }
  }
  return in;
}

TEST(InnerBoxes, LieInsideTheirOutlineAndSayWhetherItIsRectilinear) {
  struct Case {
    std::string name;
    std::vector<int64_t> xy;
    bool rectilinear;
    size_t at_least;
  };
  const std::vector<Case> cases = {
      {"rectangle", {0, 0, 30, 0, 30, 20, 0, 20}, true, 1},
      {"clockwise rectangle", {0, 0, 0, 20, 30, 20, 30, 0}, true, 1},
      {"L shape", {0, 0, 60, 0, 60, 20, 20, 20, 20, 60, 0, 60}, true, 2},
      {"U shape", {0, 0, 90, 0, 90, 50, 60, 50, 60, 20, 30, 20, 30, 50, 0, 50}, true, 3},
      {"triangle", {0, 0, 100, 0, 0, 100}, false, 1},
      {"star", {50, 0, 61, 35, 100, 38, 68, 60, 79, 100, 50, 75, 21, 100, 32, 60, 0, 38, 39, 35},
       false, 1},
  };
  for (const Case& c : cases) {
    const mt::Path64 outline = path_of(c.xy);
    const mt::InnerBoxes boxes = mt::inner_boxes(outline, 8);
    EXPECT_EQ(boxes.rectilinear, c.rectilinear) << c.name;
    EXPECT_GE(boxes.boxes.size(), c.at_least) << c.name;
    for (const Box& b : boxes.boxes) {
      EXPECT_LT(b.x0, b.x1) << c.name;
      EXPECT_LT(b.y0, b.y1) << c.name;
      // The corners, the middles of the sides and the centre.
      for (const int64_t x2 : {2 * b.x0, b.x0 + b.x1, 2 * b.x1})
        for (const int64_t y2 : {2 * b.y0, b.y0 + b.y1, 2 * b.y1})
          EXPECT_TRUE(inside_closed(outline, x2, y2))
              << c.name << " box " << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1;
    }
  }
  // A rectangle is its own single box; the L shape's two arms overlap in its
  // corner, so that no seam is left between them.
  const mt::InnerBoxes rect = mt::inner_boxes(path_of(cases[1].xy), 8);
  ASSERT_EQ(rect.boxes.size(), 1u);
  EXPECT_EQ(rect.boxes[0].x1, 30);
  EXPECT_EQ(rect.boxes[0].y1, 20);
  const mt::InnerBoxes l_shape = mt::inner_boxes(path_of(cases[2].xy), 8);
  ASSERT_EQ(l_shape.boxes.size(), 2u);
  EXPECT_EQ(l_shape.boxes[0].x0, 0);
  EXPECT_EQ(l_shape.boxes[1].x0, 0);
}

TEST(InnerBoxes, NoneForOutlinesWithoutASimpleRegion) {
  const std::vector<std::vector<int64_t>> cases = {
      {},
      {0, 0, 10, 0},
      {0, 0, 10, 0, 20, 0},                  // no area
      {0, 0, 10, 10, 10, 0, 0, 10},          // crosses itself
      {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 10},  // winds twice
  };
  for (const auto& xy : cases) EXPECT_TRUE(mt::inner_boxes(path_of(xy), 8).boxes.empty()) << xy.size();
}

TEST(BoxesCover, OpenBoxesMustHoldEveryPointOfTheClosedRectangle) {
  struct Case {
    std::string name;
    std::vector<Box> boxes;
    int64_t dx, dy;
    bool covered;
  };
  const std::vector<Case> cases = {
      {"one box around it", {{-1, -1, 101, 51}}, 100, 50, true},
      {"one box on its border", {{0, -1, 101, 51}}, 100, 50, false},
      {"two boxes meeting at a line", {{-1, -1, 50, 51}, {50, -1, 101, 51}}, 100, 50, false},
      {"two boxes overlapping", {{-1, -1, 51, 51}, {50, -1, 101, 51}}, 100, 50, true},
      {"stacked, overlapping", {{-1, -1, 101, 26}, {-1, 25, 101, 51}}, 100, 50, true},
      {"stacked, meeting", {{-1, -1, 101, 25}, {-1, 25, 101, 51}}, 100, 50, false},
      {"a hole in the middle",
       {{-1, -1, 101, 20}, {-1, 30, 101, 51}, {-1, -1, 40, 51}, {60, -1, 101, 51}}, 100, 50,
       false},
      {"the hole plugged",
       {{-1, -1, 101, 20}, {-1, 30, 101, 51}, {-1, -1, 40, 51}, {60, -1, 101, 51},
        {39, 19, 61, 31}},
       100, 50, true},
      {"a zero-width rectangle", {{-1, -1, 1, 51}}, 0, 50, true},
      {"a zero-width rectangle on a border", {{0, -1, 1, 51}}, 0, 50, false},
      {"a single point", {{-1, -1, 1, 1}}, 0, 0, true},
      {"nothing", {}, 100, 50, false},
  };
  for (const Case& c : cases) {
    std::vector<Box> boxes = c.boxes;
    EXPECT_EQ(mt::boxes_cover(boxes, c.dx, c.dy), c.covered) << c.name;
  }
}

TEST(BoxesCover, NamesAPointOfAHoleItLeaves) {
  std::vector<Box> boxes = {{-1, -1, 101, 20}, {-1, 30, 101, 51}, {-1, -1, 40, 51}, {60, -1, 101, 51}};
  mt::CoverScratch scratch;
  mt::Point64 witness{-1, -1};
  ASSERT_FALSE(mt::boxes_cover(boxes, 100, 50, scratch, &witness));
  EXPECT_GE(witness.x, 40);
  EXPECT_LE(witness.x, 60);
  EXPECT_GE(witness.y, 20);
  EXPECT_LE(witness.y, 30);
  // The same memory serves the next call.
  boxes.push_back({39, 19, 61, 31});
  EXPECT_TRUE(mt::boxes_cover(boxes, 100, 50, scratch, &witness));
}

TEST(BoxesCover, OverlapBoxesOfTwoRectanglesAreTheirNoFitPolygon) {
  // A 30 by 20 part placed at (10, 5), a 40 by 10 part moving: they overlap
  // exactly at translations strictly inside (-30, -5)-(40, 25).
  std::vector<Box> out;
  mt::append_overlap_boxes(out, {{0, 0, 30, 20}}, 10, 5, {{0, 0, 40, 10}}, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x0, -30);
  EXPECT_EQ(out[0].y0, -5);
  EXPECT_EQ(out[0].x1, 40);
  EXPECT_EQ(out[0].y1, 25);
  out.clear();
  mt::append_overlap_boxes(out, {{0, 0, 30, 20}}, 10, 5, {{0, 0, 40, 10}}, 4);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x0, -26);
  EXPECT_EQ(out[0].y1, 21);
  out.clear();
  mt::append_overlap_boxes(out, {{0, 0, 4, 4}}, 0, 0, {{0, 0, 4, 4}}, 4);  // shrunk away
  EXPECT_TRUE(out.empty());
}

// Sheets whose last free place is a slot of a part's exact size or a strip
// as wide as the part: the proof may not call them full.
TEST(FullSheetProof, LeavesExactFitsToThePlacement) {
  struct Case {
    std::string name;
    std::vector<TestPart> parts;
    int64_t sheet_w, sheet_h;
    int32_t mode;
    std::vector<int64_t> x, y;  // of the pieces, all on sheet 0
  };
  const TestPart u_shape{{0, 0, 90, 0, 90, 50, 60, 50, 60, 20, 30, 20, 30, 50, 0, 50}, 90, 50};
  const TestPart slot_piece = rect_part(30, 30);
  const std::vector<Case> cases = {
      {"the slot of a U", {u_shape, slot_piece}, 90, 50, 0, {0, 30}, {0, 20}},
      {"the strip beside a part", {rect_part(70, 50), rect_part(30, 50)}, 100, 50, 0, {0, 70}, {0, 0}},
      {"the strip above a part", {rect_part(100, 30), rect_part(100, 20)}, 100, 50, 3, {0, 0}, {0, 30}},
  };
  for (const Case& c : cases) {
    const auto nest = make_nest(c.parts, c.sheet_w, c.sheet_h);
    const PackOutput out = pack(nest.get(), Pieces({{0}, {1}}), c.mode);
    ASSERT_EQ(out.placed, 2) << c.name;
    EXPECT_EQ(out.sheets, 1) << c.name;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(out.sheet[i], 0) << c.name << " piece " << i;
      EXPECT_EQ(out.x[i], c.x[i]) << c.name << " piece " << i;
      EXPECT_EQ(out.y[i], c.y[i]) << c.name << " piece " << i;
    }
  }
}



// A rectangle that found no place on a sheet rules out only rectangles at
// least as wide and as high; a smaller one still goes there.
TEST(FullSheetProof, RulesOutOnlyLargerRectangles) {
  const std::vector<TestPart> parts = {rect_part(60, 50), rect_part(50, 30), rect_part(40, 20),
                                       rect_part(45, 40)};
  const auto nest = make_nest(parts, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces({{0}, {1}, {2}, {3}}), 0);
  ASSERT_EQ(out.placed, 4);
  const std::vector<int32_t> sheets = {0, 1, 0, 1};
  const std::vector<int64_t> xs = {0, 0, 60, 50};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.sheet[i], sheets[i]) << "piece " << i;
    EXPECT_EQ(out.x[i], xs[i]) << "piece " << i;
  }
}
// Distance from p to the segment a-b.
double segment_distance(const mt::Point64& p, const mt::Point64& a, const mt::Point64& b) {
  const double ex = static_cast<double>(b.x - a.x), ey = static_cast<double>(b.y - a.y);
  const double px = static_cast<double>(p.x - a.x), py = static_cast<double>(p.y - a.y);
  const double len = ex * ex + ey * ey;
  const double t = len > 0 ? std::clamp((px * ex + py * ey) / len, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * ex, py - t * ey);
}

TEST(InnerDisks, LieInsideTheirOutlineLargestFirst) {
  struct Case {
    std::string name;
    std::vector<int64_t> xy;
    int64_t least_first_radius;  // the largest disk is at least this large
  };
  const std::vector<Case> cases = {
      {"square", {0, 0, 100, 0, 100, 100, 0, 100}, 45},
      {"clockwise square", {0, 0, 0, 100, 100, 100, 100, 0}, 45},
      {"L shape", {0, 0, 120, 0, 120, 40, 40, 40, 40, 120, 0, 120}, 17},
      {"triangle", {0, 0, 300, 0, 0, 300}, 80},
      {"star", {500, 0, 610, 350, 1000, 380, 680, 600, 790, 1000, 500, 750, 210, 1000, 320, 600,
                0, 380, 390, 350},
       150},
  };
  for (const Case& c : cases) {
    const mt::Path64 outline = path_of(c.xy);
    const std::vector<mt::InnerDisk> disks = mt::inner_disks(outline, 5);
    ASSERT_FALSE(disks.empty()) << c.name;
    EXPECT_GE(disks[0].radius, c.least_first_radius) << c.name;
    for (size_t k = 0; k < disks.size(); ++k) {
      const mt::InnerDisk& d = disks[k];
      if (k > 0) {
        EXPECT_LE(d.radius, disks[k - 1].radius) << c.name << " disk " << k;
      }
      EXPECT_TRUE(inside_closed(outline, 2 * d.centre.x, 2 * d.centre.y)) << c.name << " disk " << k;
      for (size_t i = 0; i < outline.size(); ++i)
        EXPECT_GE(segment_distance(d.centre, outline[i], outline[(i + 1) % outline.size()]),
                  static_cast<double>(d.radius))
            << c.name << " disk " << k << " edge " << i;
    }
  }
}

TEST(InnerDisks, NoneForOutlinesWithoutASimpleRegion) {
  EXPECT_TRUE(mt::inner_disks(path_of({0, 0, 100, 100, 100, 0, 0, 100}), 5).empty());  // bow tie
  EXPECT_TRUE(mt::inner_disks(path_of({0, 0, 100, 0, 200, 0}), 5).empty());  // no area
  EXPECT_TRUE(mt::inner_disks(path_of({0, 0, 8, 0, 8, 8, 0, 8}), 5).empty());  // too small
}

// The boxes that the disks' clearances leave must hold every translation at
// which the moving part overlaps no placed part: the packing takes it as
// proof that there is no place elsewhere, and takes its answer from the
// placements near them.
TEST(ClearanceGrid, LeavesEveryTranslationThatOverlapsNoPlacedPart) {
  struct Case {
    int64_t step;
    int64_t reach;
  };
  for (const Case c : {Case{1, 60}, Case{4, 60}, Case{7, 30}, Case{13, 100}})
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      Rng rng{seed};
      constexpr int64_t sheet_w = 600, sheet_h = 400;
      std::vector<TestPart> placed_parts;
      std::vector<mt::Point64> at;
      for (int k = 0; k < 14; ++k) {
        placed_parts.push_back(random_polygon(rng, 160));
        at.push_back({rng.range(0, sheet_w - placed_parts.back().width),
                      rng.range(0, sheet_h - placed_parts.back().height)});
      }
      mt::ClearanceGrid grid = mt::clearance_grid(sheet_w, sheet_h, c.step, c.reach);
      std::vector<mt::Path64> outlines;
      for (size_t k = 0; k < placed_parts.size(); ++k) {
        outlines.push_back(path_of(placed_parts[k].xy));
        mt::add_outline(grid, mt::translate_paths({outlines.back()}, at[k].x, at[k].y)[0]);
      }
      const TestPart moving_part = random_polygon(rng, 120);
      const mt::Path64 moving = path_of(moving_part.xy);
      const std::vector<mt::InnerDisk> disks = mt::inner_disks(moving, 8);
      ASSERT_FALSE(disks.empty()) << "seed " << seed;
      const int64_t dx = sheet_w - moving_part.width, dy = sheet_h - moving_part.height;
      const std::vector<mt::Box> left = mt::translations_with_clearance(grid, disks, dx, dy);
      const auto kept = [&](const mt::Point64& v) {
        return std::any_of(left.begin(), left.end(), [&](const mt::Box& b) {
          return b.x0 <= v.x && v.x <= b.x1 && b.y0 <= v.y && v.y <= b.y1;
        });
      };
      int free = 0, ruled_out = 0;
      for (int64_t x = 0; x <= dx; x += 3)
        for (int64_t y = 0; y <= dy; y += 3) {
          bool apart = true;
          for (size_t k = 0; k < outlines.size() && apart; ++k)
            apart = mt::outlines_apart(moving, {x, y}, outlines[k], at[k]);
          if (apart) {
            ++free;
            EXPECT_TRUE(kept({x, y})) << "step " << c.step << " seed " << seed << " at " << x << ", " << y;
          } else if (!kept({x, y})) {
            ++ruled_out;
          }
        }
      EXPECT_GT(free, 0) << "seed " << seed;
      EXPECT_GT(ruled_out, 0) << "step " << c.step << " seed " << seed;
    }
}

// A node's clearance is never below its distance to the placed outlines,
// and nodes inside an outline, or on it, have none.
TEST(ClearanceGrid, NeverBelowTheDistanceToTheOutlines) {
  const mt::Path64 notch = path_of({0, 0, 90, 0, 90, 70, 50, 70, 50, 30, 30, 30, 30, 70, 0, 70});
  const mt::Path64 tilted = path_of({0, 20, 60, 0, 80, 50, 10, 60});
  const struct {
    const mt::Path64* outline;
    mt::Point64 at;
    int64_t step;
  } cases[] = {{&notch, {40, 35}, 5}, {&tilted, {100, 110}, 3}, {&tilted, {7, 3}, 11}, {&notch, {150, 10}, 1}};
  for (const auto& c : cases) {
    mt::ClearanceGrid grid = mt::clearance_grid(300, 200, c.step, 80);
    const mt::Path64 placed = mt::translate_paths({*c.outline}, c.at.x, c.at.y)[0];
    mt::add_outline(grid, placed);
    const mt::Paths64 placed_paths{placed};
    const mt::IndexedPaths region = mt::index_paths(placed_paths);
    for (int64_t j = 0; j < grid.rows; ++j)
      for (int64_t i = 0; i < grid.columns; ++i) {
        const mt::Point64 node{i * grid.step, j * grid.step};
        double distance = std::numeric_limits<double>::max();
        for (size_t k = 0; k < placed.size(); ++k) {
          const mt::Point64 a = placed[k], b = placed[(k + 1) % placed.size()];
          const double ex = static_cast<double>(b.x - a.x), ey = static_cast<double>(b.y - a.y);
          const double px = static_cast<double>(node.x - a.x), py = static_cast<double>(node.y - a.y);
          const double t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
          distance = std::min(distance, std::hypot(px - t * ex, py - t * ey));
        }
        if (mt::in_closed_region(region, node)) distance = 0;
        const float value = grid.clearance[static_cast<size_t>(j * grid.columns + i)];
        ASSERT_GE(static_cast<double>(value) + 1e-3, distance) << "node " << node.x << ", " << node.y;
        if (distance == 0) {
          ASSERT_EQ(value, 0.0f) << "node " << node.x << ", " << node.y;
        }
        if (distance <= 60) {
          ASSERT_LE(static_cast<double>(value), distance * 1.1 + 2 * static_cast<double>(grid.step))
              << "node " << node.x << ", " << node.y;
        }
      }
  }
}

}  // namespace
