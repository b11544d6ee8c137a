// Spaced jobs of discs (128-gons at a hundredth of a millimetre) whose
// grown outlines' no-fit polygons once opened phantom free spots: packing,
// compaction and the optimising search put discs on top of each other.
// The discs' centres tell the gaps exactly, whatever the engine does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "moltracore.h"
#include "nest_fixtures.h"

namespace {

using nest_test::make_nest;
using nest_test::NestPtr;
using nest_test::Pieces;
using nest_test::TestPart;

constexpr int kDiscVertices = 128;

// A disc of radius r (millimetres) as the moltra tool makes it at scale
// 100: the vertices r + r cos t, r + r sin t, scaled and rounded.
TestPart disc(double r) {
  TestPart p;
  for (int k = 0; k < kDiscVertices; ++k) {
    const double t = 2 * std::numbers::pi * k / kDiscVertices;
    p.xy.push_back(std::llround(100 * (r + r * std::cos(t))));
    p.xy.push_back(std::llround(100 * (r + r * std::sin(t))));
  }
  for (size_t k = 0; k < p.xy.size(); k += 2) {
    p.width = std::max(p.width, p.xy[k]);
    p.height = std::max(p.height, p.xy[k + 1]);
  }
  return p;
}

struct Disc {
  double radius;  // millimetres
  int copies;
};

struct Job {
  const char* name;
  std::vector<Disc> discs;  // pieces in this order, copies together
  int64_t sheet_width, sheet_height, spacing, margin;
  int32_t mode;
  int32_t compact_passes;  // 0: none
};

// Found by random jobs through the tool; each put two discs at least 40 %
// into each other.
std::vector<Job> jobs() {
  return {
      {"mode 0, 19 discs", {{81.9878096207166, 8}, {47.22523837295968, 11}}, 63330, 40790, 300,
       500, 0, 0},
      {"mode 0, 7 discs", {{75.91594872939908, 3}, {79.30095671493223, 4}}, 41630, 57700, 300, 500,
       0, 0},
      {"mode 0 compacted", {{75.91594872939908, 3}, {79.30095671493223, 4}}, 41630, 57700, 300, 500,
       0, 1},
      {"mode 3 compacted", {{70.1706597428191, 4}, {68.41806325116616, 2}}, 56680, 69730, 500, 1000,
       3, 2},
      {"mode 3, 26 discs",
       {{77.43678194644386, 12}, {64.2201739245051, 2}, {56.10485401311101, 12}},
       35440,
       61230,
       500,
       1000,
       3,
       0},
  };
}

struct Layout {
  std::vector<int32_t> part, sheet;
  std::vector<int64_t> x, y;
};

// The least gap between two discs' polygons on one sheet less the spacing,
// from their centres: a polygon lies inside its circle by at most the
// sagitta of its edges, and its vertices are rounded by half a unit.
void expect_gaps(const Job& job, const std::vector<double>& radii, const Layout& layout) {
  const double sagitta = 1 - std::cos(std::numbers::pi / kDiscVertices);
  for (size_t i = 0; i < layout.part.size(); ++i) {
    for (size_t j = i + 1; j < layout.part.size(); ++j) {
      if (layout.part[i] < 0 || layout.part[j] < 0 || layout.sheet[i] != layout.sheet[j]) continue;
      const double ri = 100 * radii[static_cast<size_t>(layout.part[i])];
      const double rj = 100 * radii[static_cast<size_t>(layout.part[j])];
      const double dx = static_cast<double>(layout.x[i]) + ri - static_cast<double>(layout.x[j]) - rj;
      const double dy = static_cast<double>(layout.y[i]) + ri - static_cast<double>(layout.y[j]) - rj;
      const double gap = std::hypot(dx, dy) - ri - rj;
      // Placed outlines keep spacing - 2 units, one more where slanted
      // edges meet.
      const double least = static_cast<double>(job.spacing) - 3 - sagitta * (ri + rj) - 1;
      EXPECT_GE(gap, least) << "pieces " << i << " and " << j;
    }
  }
}

TEST(SpacedLayouts, DiscsKeepTheirGap) {
  for (const Job& job : jobs()) {
    SCOPED_TRACE(job.name);
    std::vector<TestPart> parts;
    std::vector<double> radii;
    std::vector<std::vector<int32_t>> alternatives;
    for (const Disc& d : job.discs) {
      parts.push_back(disc(d.radius));
      radii.push_back(d.radius);
      for (int c = 0; c < d.copies; ++c)
        alternatives.push_back({static_cast<int32_t>(parts.size() - 1)});
    }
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
    const NestPtr nest(mt_nest_create_spaced(points.data(), offsets.data(), counts.data(),
                                             widths.data(), heights.data(),
                                             static_cast<int32_t>(parts.size()), job.sheet_width,
                                             job.sheet_height, job.spacing, job.margin));
    ASSERT_NE(nest, nullptr);
    const Pieces pieces(alternatives);
    const auto n = static_cast<size_t>(pieces.n());
    Layout layout{std::vector<int32_t>(n), std::vector<int32_t>(n), std::vector<int64_t>(n),
                  std::vector<int64_t>(n)};
    int32_t placed = 0, sheets = 0;
    ASSERT_EQ(mt_nest_pack(nest.get(), pieces.candidates.data(), pieces.starts.data(),
                           pieces.counts.data(), pieces.n(), job.mode, layout.part.data(),
                           layout.sheet.data(), layout.x.data(), layout.y.data(), &placed, &sheets),
              pieces.n());
    if (job.compact_passes > 0) {
      std::vector<int64_t> x(n), y(n);
      ASSERT_EQ(mt_nest_compact(nest.get(), layout.part.data(), layout.sheet.data(),
                                layout.x.data(), layout.y.data(), pieces.n(), job.compact_passes,
                                x.data(), y.data()),
                pieces.n());
      layout.x = x;
      layout.y = y;
    }
    expect_gaps(job, radii, layout);

    // The optimising search starts from such layouts and moves the discs
    // about; what it hands out keeps the gaps too.
    Layout searched{std::vector<int32_t>(n), std::vector<int32_t>(n), std::vector<int64_t>(n),
                    std::vector<int64_t>(n)};
    ASSERT_GE(mt_nest_optimise(nest.get(), pieces.candidates.data(), pieces.starts.data(),
                               pieces.counts.data(), pieces.n(), 0.0, 150, 7, 1, nullptr, nullptr,
                               searched.part.data(), searched.sheet.data(), searched.x.data(),
                               searched.y.data(), &placed, &sheets),
              0);
    expect_gaps(job, radii, searched);
  }
}

}  // namespace
