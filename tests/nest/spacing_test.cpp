// Layouts of contexts with spacing and margin: placed outlines keep the
// spacing, boxes keep the margin, positions refer to the caller's outlines,
// in packing (every mode) and in compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using namespace nest_test;
using Alternatives = std::vector<std::vector<int32_t>>;

// Coordinates are doubles because the projections and square roots below leave the integer grid
// the layouts use.
struct Pt {
  double x, y;
};

// Computed as a 2D cross product, twice the signed area of triangle o, a, b: positive when b lies
// left of the direction o to a, zero when the three are in line. For o (0,0), a (1,0), b (0,1) it
// gives 1.
double cross(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Projects p on the line through a and b, then clamps the parameter t to 0..1 so that the nearest
// point stays on the segment. A segment of zero length takes t = 0, which measures to a and avoids
// dividing by zero.
double point_segment(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// True when each segment has its ends strictly on opposite sides of the other. Touching or
// collinear segments give a zero product and do not count here; distance() still finds 0 for them,
// since an end of one then lies on the other.
bool segments_cross(Pt a, Pt b, Pt c, Pt d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Moves an outline, stored as flat x, y pairs, to its position in a layout. The sum is made in
// 64-bit integers and converted afterwards, so nothing is rounded before the addition.
std::vector<Pt> placed(const TestPart& part, int64_t x, int64_t y) {
  std::vector<Pt> out;
  for (size_t i = 0; i + 1 < part.xy.size(); i += 2)
    out.push_back({static_cast<double>(part.xy[i] + x), static_cast<double>(part.xy[i + 1] + y)});
  return out;
}

// Even-odd test: counts the edges that a ray from p towards larger x crosses. Comparing both ends
// with the same strict > counts a vertex shared by two edges once, and skips horizontal edges, so
// the division never has a zero divisor.
bool inside(Pt p, const std::vector<Pt>& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// Distance between two outlines as areas: 0 when they cross or one holds
// the other.
double distance(const std::vector<Pt>& a, const std::vector<Pt>& b) {
  // One vertex from each outline is enough: if no edges cross, an outline is either wholly inside
  // the other or wholly outside. The edge loop below deals with the crossing case. Both outlines
  // need at least one point.
  if (inside(a[0], b) || inside(b[0], a)) return 0;
  double best = INFINITY;
  for (size_t i = 0; i < a.size(); ++i) {
    const Pt a0 = a[i], a1 = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j) {
      const Pt b0 = b[j], b1 = b[(j + 1) % b.size()];
      if (segments_cross(a0, a1, b0, b1)) return 0;
      // Two segments that do not cross are closest at an end of one of them. Only the starts a0
      // and b0 are measured, because a1 and b1 come up as the starts of the following edges.
      best = std::min({best, point_segment(a0, b0, b1), point_segment(b0, a0, a1)});
    }
  }
  return best;
}

// Flattens the parts into the parallel arrays of the C interface. Offsets and counts are in
// points, not in numbers, hence the halving: a second part after a rectangle of four corners has
// offset 4, although eight values precede it.
NestPtr make_spaced(const std::vector<TestPart>& parts, int64_t sheet_w, int64_t sheet_h,
                    int64_t spacing, int64_t margin) {
  std::vector<int64_t> points;
  std::vector<int32_t> offsets, counts;
  std::vector<int64_t> widths, heights;
  for (const TestPart& p : parts) {
    offsets.push_back(static_cast<int32_t>(points.size() / 2));
    counts.push_back(static_cast<int32_t>(p.xy.size() / 2));
    points.insert(points.end(), p.xy.begin(), p.xy.end());
    widths.push_back(p.width);
    heights.push_back(p.height);
  }
  // data() of an empty vector may be null. One extra value, which no offset or count covers, keeps
  // the pointer non-null even when there are no parts.
  points.push_back(0);
  return NestPtr(mt_nest_create_spaced(points.data(), offsets.data(), counts.data(), widths.data(),
                                       heights.data(), static_cast<int32_t>(parts.size()), sheet_w,
                                       sheet_h, spacing, margin));
}

// Every box within the margin, every two outlines on a sheet at least the
// spacing apart, less the documented rounding.
void expect_spaced(const std::vector<TestPart>& parts, const std::vector<int32_t>& part,
                   const std::vector<int32_t>& sheet, const std::vector<int64_t>& x,
                   const std::vector<int64_t>& y, int64_t sheet_w, int64_t sheet_h,
                   int64_t spacing, int64_t margin, double rounding, const std::string& label) {
  for (size_t i = 0; i < part.size(); ++i) {
    // A negative part number marks a piece that was not placed; it has no position to check.
    // Callers that need all pieces placed must test the number placed themselves.
    if (part[i] < 0) continue;
    const TestPart& a = parts[static_cast<size_t>(part[i])];
    EXPECT_GE(x[i], margin) << label << " piece " << i;
    EXPECT_GE(y[i], margin) << label << " piece " << i;
    EXPECT_LE(x[i] + a.width, sheet_w - margin) << label << " piece " << i;
    EXPECT_LE(y[i] + a.height, sheet_h - margin) << label << " piece " << i;
    // Starting at i + 1 looks at a pair once. Pieces on different sheets may share coordinates, so
    // they are not compared.
    for (size_t j = i + 1; j < part.size(); ++j) {
      if (part[j] < 0 || sheet[j] != sheet[i]) continue;
      const TestPart& b = parts[static_cast<size_t>(part[j])];
      EXPECT_GE(distance(placed(a, x[i], y[i]), placed(b, x[j], y[j])),
                static_cast<double>(spacing) - rounding)
          << label << " pieces " << i << " and " << j;
    }
  }
}

TEST(NestSpacing, RectanglesInARowKeepTheSpacingAndTheMargin) {
  // Spacing 10: each outline grows by 5 and 1 more for its corners, so
  // straight edges side by side end up 12 apart. The third part finds no
  // room in the row; it keeps the spacing corner to corner, diagonally
  // beside the second (8 across and 8 up: 11.3 apart).
  const std::vector<TestPart> parts{rect_part(30, 20)};
  const auto nest = make_spaced(parts, 120, 60, 10, 5);
  ASSERT_NE(nest, nullptr);
  // Three pieces, each with part 0 as its sole candidate. The second starts at 5 + 30 + 12 = 47. A
  // third in the row would start at 89 and end at 119, beyond the 115 that the margin leaves, so
  // it goes to x = 115 - 30 = 85.
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {0}, {0}}), 0);
  EXPECT_EQ(placed_spots(out),
            (std::vector<Spot>{{0, 0, 5, 5}, {0, 0, 47, 5}, {0, 0, 85, 33}}));
}

TEST(NestSpacing, GeneratedJobsKeepTheSpacingInEveryMode) {
  const Instance inst = make_instance(5, 24, 8, 300, 1200, 800);
  for (const int64_t spacing : {0, 7, 40}) {
    // The case without spacing has no margin either, so it runs with both settings at zero; the
    // other two combine a spacing with a margin of 25.
    const int64_t margin = spacing == 0 ? 0 : 25;
    const auto nest = make_spaced(inst.parts, inst.sheet_width, inst.sheet_height, spacing, margin);
    ASSERT_NE(nest, nullptr);
    const Pieces pieces(inst.pieces);
    for (const int32_t mode : {0, 1, 2, 3, 4, 5}) {
      const std::string label =
          "spacing " + std::to_string(spacing) + " mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), pieces, mode);
      // expect_spaced skips unplaced pieces, so this count is what makes the checks below cover
      // all 24.
      EXPECT_EQ(out.placed, 24) << label;
      // Slanted edges: the no-fit polygons round by up to one unit more.
      expect_spaced(inst.parts, out.part, out.sheet, out.x, out.y, inst.sheet_width,
                    inst.sheet_height, spacing, margin, 3.0, label);

      // Compaction writes to arrays of its own, which leaves the packed positions intact for the
      // comparison below.
      std::vector<int64_t> nx(out.x.size()), ny(out.y.size());
      ASSERT_EQ(mt_nest_compact(nest.get(), out.part.data(), out.sheet.data(), out.x.data(),
                                out.y.data(), static_cast<int32_t>(out.part.size()), 3, nx.data(),
                                ny.data()),
                static_cast<int32_t>(out.part.size()))
          << label;
      // A piece may go down, whatever that does to its x, or stay at its height and not move
      // right. A piece at (50, 8) may end at (70, 7), but not at (51, 8).
      for (size_t i = 0; i < nx.size(); ++i)
        EXPECT_TRUE(ny[i] < out.y[i] || (ny[i] == out.y[i] && nx[i] <= out.x[i]))
            << label << " piece " << i;
      expect_spaced(inst.parts, out.part, out.sheet, nx, ny, inst.sheet_width, inst.sheet_height,
                    spacing, margin, 3.0, label + " compacted");
    }
  }
}

TEST(NestSpacing, TheOptimiserKeepsTheSpacingToo) {
  const Instance inst = make_instance(9, 16, 6, 300, 1200, 800);
  const auto nest = make_spaced(inst.parts, inst.sheet_width, inst.sheet_height, 30, 20);
  ASSERT_NE(nest, nullptr);
  const Pieces pieces(inst.pieces);
  PackOutput out = unwritten_output(static_cast<size_t>(pieces.n()));
  // Collects the smallest x reported during the run. INT64_MAX as the start value lets the first
  // placed piece replace it.
  struct Seen {
    int64_t min_x = INT64_MAX;
  } seen;
  // The lambda captures nothing, so it converts to a plain C function pointer; its state comes in
  // through the user pointer instead. Pieces with a negative part number are left out, as they
  // have no position.
  const auto progress = [](void* user, int64_t, double, int32_t, int64_t, int32_t n,
                           const int32_t* part, const int32_t*, const int64_t* x,
                           const int64_t*) -> int32_t {
    auto* s = static_cast<Seen*>(user);
    for (int32_t i = 0; i < n; ++i)
      if (part[i] >= 0) s->min_x = std::min(s->min_x, x[i]);
    return 0;
  };
  out.result = mt_nest_optimise(nest.get(), pieces.candidates.data(), pieces.starts.data(),
                                pieces.counts.data(), pieces.n(), 0, 30, 1, 1, progress, &seen,
                                out.part.data(), out.sheet.data(), out.x.data(), out.y.data(),
                                &out.placed, &out.sheets);
  ASSERT_EQ(out.result, 16);
  expect_spaced(inst.parts, out.part, out.sheet, out.x, out.y, inst.sheet_width,
                inst.sheet_height, 30, 20, 3.0, "optimised");
  // The progress function sees the caller's positions as well.
  EXPECT_GE(seen.min_x, 20);
}

TEST(NestSpacing, NoSpacingAndNoMarginIsThePlainContext) {
  const Instance inst = make_instance(6, 20, 5, 300, 1200, 800);
  const auto plain = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const auto spaced = make_spaced(inst.parts, inst.sheet_width, inst.sheet_height, 0, 0);
  ASSERT_NE(spaced, nullptr);
  const Pieces pieces(inst.pieces);
  // Compares the whole pack output, not just the positions, so zero spacing and zero margin must
  // not change the choice of parts or the counts either.
  for (const int32_t mode : {0, 1, 4})
    EXPECT_EQ(pack(plain.get(), pieces, mode), pack(spaced.get(), pieces, mode)) << mode;
}

TEST(NestSpacing, AMarginAloneShiftsTheLayout) {
  const std::vector<TestPart> parts{rect_part(30, 20)};
  const auto plain = make_nest(parts, 90, 40);
  // A margin of 5 on both sides of a 100 x 50 sheet leaves 90 x 40, the size of the plain sheet.
  // Both contexts therefore solve the same problem, and the results differ by the shift of 5
  // alone.
  const auto spaced = make_spaced(parts, 100, 50, 0, 5);
  // Six rectangles of 30 x 20 fill 90 x 40 exactly, three across and two up, so the seventh cannot
  // go on the same sheet.
  const Pieces pieces(Alternatives{{0}, {0}, {0}, {0}, {0}, {0}, {0}});
  for (const int32_t mode : {0, 3, 4}) {
    PackOutput want = pack(plain.get(), pieces, mode);
    for (size_t i = 0; i < want.part.size(); ++i) {
      want.x[i] += 5;
      want.y[i] += 5;
    }
    EXPECT_EQ(pack(spaced.get(), pieces, mode), want) << mode;
  }
}

TEST(NestSpacing, CompactionKeepsUnplacedItemsAndMapsPositions) {
  const std::vector<TestPart> parts{rect_part(30, 20)};
  const auto nest = make_spaced(parts, 200, 100, 10, 8);
  // The middle item is unplaced. Its position (3, -4) lies outside the margin and must come back
  // unchanged, while the return value still counts it.
  const std::vector<int32_t> part{0, -1, 0};
  const std::vector<int32_t> sheet{0, 0, 0};
  const std::vector<int64_t> xs{100, 3, 50}, ys{60, -4, 8};
  std::vector<int64_t> nx(3), ny(3);
  ASSERT_EQ(mt_nest_compact(nest.get(), part.data(), sheet.data(), xs.data(), ys.data(), 3, 3,
                            nx.data(), ny.data()),
            3);
  // The lower item goes to the margin corner; the other beside it, 12 on.
  EXPECT_EQ(nx, (std::vector<int64_t>{50, 3, 8}));
  EXPECT_EQ(ny, (std::vector<int64_t>{8, -4, 8}));
}

TEST(NestSpacing, RejectsBadArguments) {
  // The base case is one square of four points on a 100 x 100 sheet. With a single part, plain
  // variables serve as arrays of one element. The calls below replace one or two of these values
  // to provoke a null result.
  const std::vector<int64_t> square{0, 0, 10, 0, 10, 10, 0, 10};
  const int32_t offset = 0, count = 4;
  const int64_t size = 10;
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &size, &size, 1, 100, 100, -1, 0),
            nullptr);
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &size, &size, 1, 100, 100, 0, -1),
            nullptr);
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &size, &size, -1, 100, 100, 0, 0),
            nullptr);
  EXPECT_EQ(mt_nest_create_spaced(nullptr, &offset, &count, &size, &size, 1, 100, 100, 0, 0),
            nullptr);
  const int64_t negative = -10;
  EXPECT_EQ(
      mt_nest_create_spaced(square.data(), &offset, &count, &negative, &size, 1, 100, 100, 0, 0),
      nullptr);
  // Sizes that leave 64 bits once grown, or outlines beyond the offset's range.
  const int64_t huge = INT64_MAX - 5;
  // A spacing of 20 grows the outline by 10 + 1 on both sides, 22 in all, and INT64_MAX - 5 + 22
  // no longer fits in 64 bits.
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &huge, &size, 1, 100, 100, 20, 0),
            nullptr);
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &size, &size, 1, 100, 100,
                                  INT64_MAX, 0),
            nullptr);
  // Taking the margin of 10 off both sides of a sheet INT64_MIN wide would also leave the 64-bit
  // range.
  EXPECT_EQ(mt_nest_create_spaced(square.data(), &offset, &count, &size, &size, 1, INT64_MIN, 100,
                                  0, 10),
            nullptr);
}

}  // namespace
