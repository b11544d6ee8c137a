// Properties of packing and compaction on generated instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "nest/polygon.h"
#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using namespace nest_test;

// A piece that found a place. `piece` indexes the instance's pieces and `part` the alternative
// chosen for it in the instance's parts.
struct Placed {
  size_t piece;
  int32_t part, sheet;
  int64_t x, y;
};

// `xy` is a flat list of alternating x and y, hence the step of two.
mt::Path64 placed_outline(const TestPart& part, int64_t x, int64_t y) {
  mt::Path64 path;
  for (size_t i = 0; i < part.xy.size(); i += 2)
    path.push_back({part.xy[i] + x, part.xy[i + 1] + y});
  return path;
}

// Holes run opposite to outer boundaries and have negative area, so the plain sum is the net area
// of the region.
double region_area(const mt::Paths64& paths) {
  double sum = 0;
  for (const mt::Path64& p : paths) sum += mt::signed_area(p);
  return sum;
}

// Overlap of two placed outlines, from the area their union loses.
double overlap_area(const mt::Path64& a, const mt::Path64& b) {
  // Two 10 by 10 squares shifted by 5 along one axis have a union of 150, which gives 100 + 100 -
  // 150 = 50. Both outlines must run counter-clockwise, or their own areas would enter with the
  // wrong sign.
  return mt::signed_area(a) + mt::signed_area(b) - region_area(mt::Union({a, b}));
}

// Every placed part lies inside its sheet and no two parts on one sheet
// share area. Intersections of edges are rounded to whole units, which
// allows slivers of well under one unit per unit of edge length.
void expect_valid_layout(const Instance& inst, const std::vector<Placed>& placed,
                         const std::string& label) {
  for (const Placed& p : placed) {
    const TestPart& part = inst.parts[static_cast<size_t>(p.part)];
    EXPECT_GE(p.x, 0) << label << " piece " << p.piece;
    EXPECT_GE(p.y, 0) << label << " piece " << p.piece;
    EXPECT_LE(p.x + part.width, inst.sheet_width) << label << " piece " << p.piece;
    EXPECT_LE(p.y + part.height, inst.sheet_height) << label << " piece " << p.piece;
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& a = placed[i];
      const Placed& b = placed[j];
      if (a.sheet != b.sheet) continue;
      const TestPart& pa = inst.parts[static_cast<size_t>(a.part)];
      const TestPart& pb = inst.parts[static_cast<size_t>(b.part)];
      // Boxes that merely touch count as apart. This skips the costly union for pairs that cannot
      // overlap.
      if (a.x >= b.x + pb.width || b.x >= a.x + pa.width || a.y >= b.y + pb.height ||
          b.y >= a.y + pa.height)
        continue;
      // Half the perimeters of both bounding boxes: parts of 300 by 200 and 100 by 100 may share
      // up to 700 square units, little beside the 60000 of the first box.
      const double tolerance = static_cast<double>(pa.width + pa.height + pb.width + pb.height);
      EXPECT_LE(overlap_area(placed_outline(pa, a.x, a.y), placed_outline(pb, b.x, b.y)), tolerance)
          << label << " pieces " << a.piece << " and " << b.piece;
    }
  }
}

// A negative part marks a piece that was not placed. The result keeps piece order, which the
// checks on the opening of sheets depend on.
std::vector<Placed> placed_of(const PackOutput& out) {
  std::vector<Placed> placed;
  for (size_t i = 0; i < out.part.size(); ++i)
    if (out.part[i] >= 0) placed.push_back({i, out.part[i], out.sheet[i], out.x[i], out.y[i]});
  return placed;
}

struct InstanceCase {
  uint64_t seed;
  int32_t pieces, shapes;
};

// Few shapes make the same parts recur often, as with 30 pieces from 4 shapes; 30 from 30 gives
// far more variety.
const InstanceCase instance_cases[] = {{1, 30, 4}, {2, 30, 30}, {3, 40, 8}};

TEST(NestProperties, PackedLayoutsAreValid) {
  for (const InstanceCase& ic : instance_cases) {
    const Instance inst = make_instance(ic.seed, ic.pieces, ic.shapes, 400, 1200, 800);
    // One context serves all the modes in turn, so whatever a run leaves behind in it must not
    // spoil the layouts that follow.
    const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    const Pieces pieces(inst.pieces);
    for (const int32_t mode : {0, 1, 2, 3, 4, 5}) {
      const std::string label = "seed " + std::to_string(ic.seed) + " mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), pieces, mode);
      ASSERT_GE(out.result, 0) << label;
      EXPECT_EQ(out.result, ic.pieces) << label;  // every part fits a sheet
      EXPECT_EQ(out.placed, out.result) << label;
      const std::vector<Placed> placed = placed_of(out);
      // Sheets are opened in order, each by a part at the origin.
      int32_t opened = 0;
      for (const Placed& p : placed) {
        ASSERT_LE(p.sheet, opened) << label;
        // `opened` is both the number of sheets seen and the index of the next one. With two open,
        // a piece on sheet 2 opens it and must sit at the origin, while a piece on sheet 3 would
        // have skipped one and fails the assertion above.
        if (p.sheet == opened) {
          EXPECT_EQ(p.x, 0) << label << " piece " << p.piece;
          EXPECT_EQ(p.y, 0) << label << " piece " << p.piece;
          ++opened;
        }
      }
      EXPECT_EQ(opened, out.sheets) << label;
      expect_valid_layout(inst, placed, label);
    }
  }
}

TEST(NestProperties, PackedLayoutsWithStripsAndOversizedAlternativesAreValid) {
  // Generated shapes with two alternatives each, plus pieces that may also
  // take a full-width strip or an oversized part, and pieces made only of
  // the strip.
  for (const InstanceCase ic : {InstanceCase{21, 24, 3}, InstanceCase{22, 24, 8}}) {
    Instance inst = make_instance(ic.seed, ic.pieces, ic.shapes, 300, 900, 600);
    // Taken before the two parts are appended, so it is the index the strip is about to get.
    const auto strip = static_cast<int32_t>(inst.parts.size());
    const int32_t oversized = strip + 1;
    // Exactly as wide as the sheet, so 0 is its only possible x. The next part is one unit too
    // wide and can never be placed.
    inst.parts.push_back(rect_part(inst.sheet_width, 40));
    inst.parts.push_back(rect_part(inst.sheet_width + 1, 10));
    for (size_t i = 0; i < inst.pieces.size(); ++i) {
      if (i % 5 == 1) inst.pieces[i].push_back(strip);
      // The oversized part goes to the front, so a packer that took the first alternative without
      // testing its size would be caught. Piece 16 meets this condition and the one before, and
      // ends up with four alternatives.
      if (i % 7 == 2) inst.pieces[i].insert(inst.pieces[i].begin(), oversized);
      if (i % 9 == 4) inst.pieces[i] = {strip};
    }
    const Pieces pieces(inst.pieces);
    // Area of the bounding box, not of the outline: an L of 300 by 200 counts as 60000.
    const auto area = [&](int32_t p) {
      const TestPart& part = inst.parts[static_cast<size_t>(p)];
      return static_cast<double>(part.width) * static_cast<double>(part.height);
    };
    // Modes 4 and 5 are left out because they pick the part for a new row by height, so the
    // smallest-area check below need not hold for them.
    for (const int32_t mode : {0, 1, 2, 3, 6}) {
      const std::string label = "seed " + std::to_string(ic.seed) + " mode " + std::to_string(mode);
      const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
      const PackOutput out = pack(nest.get(), pieces, mode);
      ASSERT_EQ(out.result, ic.pieces) << label;  // every piece has a part that fits
      const std::vector<Placed> placed = placed_of(out);
      int32_t opened = 0;
      for (const Placed& p : placed) {
        const std::string where = label + " piece " + std::to_string(p.piece);
        const std::vector<int32_t>& alternatives = inst.pieces[p.piece];
        EXPECT_NE(std::find(alternatives.begin(), alternatives.end(), p.part), alternatives.end())
            << where;
        EXPECT_NE(p.part, oversized) << where;
        if (p.part == strip) {
          EXPECT_EQ(p.x, 0) << where;
        }
        ASSERT_LE(p.sheet, opened) << where;
        if (p.sheet < opened) continue;
        // A new sheet opens at its origin with the smallest alternative that
        // fits it, the first of equal ones.
        EXPECT_EQ(p.x, 0) << where;
        EXPECT_EQ(p.y, 0) << where;
        // A shape and its quarter turn have equal boxes, so ties are the normal case, and the
        // strict comparison keeps whichever is listed first. On the 900 wide sheet the strip
        // covers 36000, so it beats a 300 by 200 shape.
        int32_t smallest = -1;
        for (const int32_t alternative : alternatives)
          if (alternative != oversized && (smallest < 0 || area(alternative) < area(smallest)))
            smallest = alternative;
        EXPECT_EQ(p.part, smallest) << where;
        ++opened;
      }
      EXPECT_EQ(opened, out.sheets) << label;
      expect_valid_layout(inst, placed, label);
      // The same pieces on a fresh context come to the same layout.
      const auto fresh = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
      EXPECT_EQ(pack(fresh.get(), pieces, mode), out) << label;
    }
  }
}

TEST(NestProperties, PackingIsRepeatable) {
  const Instance inst = make_instance(7, 30, 6, 400, 1200, 800);
  const auto warm = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const Pieces pieces(inst.pieces);
  // The warm context carries over everything from earlier runs and modes, while the cold one
  // starts with nothing. Equality of all three results shows that a layout depends on the input
  // alone and not on what was computed before.
  for (const int32_t mode : {0, 1, 3}) {
    const PackOutput first = pack(warm.get(), pieces, mode);
    const PackOutput second = pack(warm.get(), pieces, mode);
    const auto cold = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    const PackOutput fresh = pack(cold.get(), pieces, mode);
    EXPECT_EQ(first, second) << "mode " << mode;
    EXPECT_EQ(first, fresh) << "mode " << mode;
  }
}

TEST(NestProperties, CompactionKeepsLayoutsValidAndOnlyMovesDownOrLeft) {
  for (const InstanceCase& ic : instance_cases) {
    const Instance inst = make_instance(ic.seed, ic.pieces, ic.shapes, 400, 1200, 800);
    const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    for (const int32_t mode : {3, 4}) {
      const std::string label = "seed " + std::to_string(ic.seed) + " mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), Pieces(inst.pieces), mode);
      // The new positions go into separate arrays, so the packed ones remain for the comparison
      // below.
      std::vector<int64_t> nx(out.x.size()), ny(out.y.size());
      ASSERT_EQ(
          mt_nest_compact(nest.get(), out.part.data(), out.sheet.data(), out.x.data(), out.y.data(),
                          static_cast<int32_t>(out.part.size()), 3, nx.data(), ny.data()),
          static_cast<int32_t>(out.part.size()))
          << label;
      // Only the coordinates are replaced. Parts and sheets stay as packed, so the validity check
      // also holds each piece to its original sheet.
      PackOutput moved = out;
      moved.x = nx;
      moved.y = ny;
      // Positions are compared by y first and by x only when y is unchanged. From (50, 40) a move
      // to (80, 30) passes although it goes right, (45, 40) passes too, and (60, 40) fails.
      for (size_t i = 0; i < nx.size(); ++i)
        EXPECT_TRUE(ny[i] < out.y[i] || (ny[i] == out.y[i] && nx[i] <= out.x[i]))
            << label << " piece " << i;
      expect_valid_layout(inst, placed_of(moved), label + " compacted");
    }
  }
}

}  // namespace
