// Arc records that cannot go out as one arc line: zero-radius arcs, full
// circles, and posts without an arc section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gcode_test_support.h"

namespace {

using namespace gcode_test;

const std::string kArcPost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$50\nG2 X[AX] Y[AY] Z[AZ] I[I] J[J] F[F]\n"
    "$60\nG3 X[AX] Y[AY] Z[AZ] I[I] J[J] F[F]\n"
    "$500\nG0 G1 G2 G3\n$502\nX Y Z F\n$504\nI J\n";

// A rapid to (10, 0) and a plunge there, then the arc.
std::vector<Record> from_10_0(const Record& arc) {
  return {{1, {10, 0}}, {3, {10, 0, -1, 300}}, arc};
}

Record arc(double x, double y, double z, double i, double j, double direction) {
  return {4, {x, y, z, i, j, std::hypot(i, j), 10 + i, j, 10 + i, j, 300, direction}};
}

std::string with_decimals(int decimals) {
  return kArcPost + "$722\n" + std::to_string(decimals) + "\n";
}

TEST(GcodeArc, ArcThatRoundsToZeroRadiusIsAFeedMove) {
  // From (10, 0) at Z-1 to one unit of the last decimal further in X.
  struct Case {
    int decimals;
    double end_x, i, j;
    const char* line;  // what the arc record writes
  } cases[] = {
      {3, 10.001, 0.0004, -0.0004, "X10.001"},
      {3, 10.001, 0.0, 0.0, "X10.001"},
      {3, 10.001, -0.0004, 0.0, "X10.001"},
      {3, 10.001, 0.0005, 0.0, "G3 X10.001 I0.001"},  // rounds to 0.001: an arc
      {2, 10.01, 0.004, 0.003, "X10.01"},
      {2, 10.01, 0.006, 0.0, "G3 X10.01 I0.01"},
  };
  for (const Case& c : cases) {
    const Generated g = generate(with_decimals(c.decimals),
                                 from_10_0(arc(c.end_x, 0, -1, c.i, c.j, 0)));
    const std::string z = c.decimals == 3 ? "5.000" : "5.00";
    const std::string plunge = c.decimals == 3 ? "G1 Z-1.000 F300" : "G1 Z-1.00 F300";
    const std::string rapid = c.decimals == 3 ? "X10.000 Y0.000" : "X10.00 Y0.00";
    EXPECT_EQ(g.program, program({"G0 Z" + z, rapid, plunge, c.line, "G0 Z" + z}))
        << c.decimals << " decimals, I " << c.i << " J " << c.j;
    EXPECT_EQ(g.messages, "");
  }
}

TEST(GcodeArc, FullCircleIsWrittenAsTwoHalves) {
  struct Case {
    const char* name;
    Record record;
    std::vector<std::string> arc_lines;
  } cases[] = {
      {"counter-clockwise", arc(10, 0, -1, -10, 0, 0), {"G3 X-10.000 I-10.000", "X10.000 I10.000"}},
      {"clockwise", arc(10, 0, -1, -10, 0, 1), {"G2 X-10.000 I-10.000", "X10.000 I10.000"}},
      {"helix down 2", arc(10, 0, -3, -10, 0, 0),
       {"G3 X-10.000 Z-2.000 I-10.000", "X10.000 Z-3.000 I10.000"}},
      {"end within rounding of the start", arc(10.0003, 0, -1, -10, 0, 0),
       {"G3 X-10.000 I-10.000", "X10.000 I10.000"}},
  };
  for (const Case& c : cases) {
    const Generated g = generate(kArcPost, from_10_0(c.record));
    std::vector<std::string> expected = {"G0 Z5.000", "X10.000 Y0.000", "G1 Z-1.000 F300"};
    expected.insert(expected.end(), c.arc_lines.begin(), c.arc_lines.end());
    expected.push_back("G0 Z5.000");
    EXPECT_EQ(g.program, program(expected)) << c.name;
    EXPECT_EQ(g.messages, "") << c.name;
  }
}

// Distance of (x, y) from the circle about (cx, cy) of radius r.
double off_circle(double x, double y, double cx, double cy, double r) {
  return std::fabs(std::hypot(x - cx, y - cy) - r);
}

TEST(GcodeArc, PostWithoutTheArcSectionGetsFeedMovesAlongTheArc) {
  struct Case {
    const char* name;
    std::string post;
    Record record;
    const char* section;
  } cases[] = {
      {"no section 60, quarter counter-clockwise",
       "$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n",
       arc(0, 10, -1, -10, 0, 0), "60"},
      {"no section 50, three quarters clockwise",
       "$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
       "$60\nG3 X[AX] Y[AY] I[I] J[J]\n",
       arc(0, 10, -1, -10, 0, 1), "50"},
      {"section 50 writing nothing, full circle",
       "$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n$50\n$IF 0\nG2\n",
       arc(10, 0, -1, -10, 0, 1), "50"},
  };
  for (const Case& c : cases) {
    const Generated g = generate(c.post, from_10_0(c.record));
    EXPECT_GE(g.result, 0) << c.name;
    EXPECT_EQ(g.messages, std::string("Post khong viet duoc cung tron o $") + c.section +
                              " - da thay bang cac doan thang o $40.")
        << c.name;
    // Every feed move after the plunge ends on the circle about (0, 0) of
    // radius 10, within the chord tolerance and the rounding to 0.001; the
    // chord midpoints stay within 0.001 of it too; the last one ends at the
    // arc's end; they turn the asked way.
    std::vector<std::pair<double, double>> points = {{10, 0}};
    size_t pos = g.program.find("G1 X10.000 Y0.000 Z-1.000 F300\n");
    ASSERT_NE(pos, std::string::npos) << g.program;
    pos = g.program.find('\n', pos) + 1;
    while (true) {
      const size_t end = g.program.find('\n', pos);
      const std::string line = g.program.substr(pos, end - pos);
      pos = end + 1;
      if (line.rfind("G1 X", 0) != 0) break;
      const double x = std::atof(line.c_str() + line.find('X') + 1);
      const double y = std::atof(line.c_str() + line.find('Y') + 1);
      EXPECT_EQ(line.substr(line.find('Z')), "Z-1.000 F300") << line;
      points.emplace_back(x, y);
    }
    ASSERT_GE(points.size(), 10u) << c.name << "\n" << g.program;
    const double sign = c.record.d[11] == 0 ? 1 : -1;
    for (size_t k = 1; k < points.size(); ++k) {
      const auto [x0, y0] = points[k - 1];
      const auto [x1, y1] = points[k];
      EXPECT_LE(off_circle(x1, y1, 0, 0, 10), 0.0015) << x1 << " " << y1;
      EXPECT_LE(off_circle((x0 + x1) / 2, (y0 + y1) / 2, 0, 0, 10), 0.0015) << x1 << " " << y1;
      EXPECT_GT(sign * (x0 * y1 - y0 * x1), 0.0) << c.name << " turns the wrong way at " << x1;
    }
    EXPECT_EQ(points.back(), (std::pair<double, double>{c.record.d[0], c.record.d[1]})) << c.name;
  }
}

TEST(GcodeArc, ChordsAreReportedOncePerSection) {
  const std::string post = "$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n";
  const Generated g = generate(post, {{1, {10, 0}},
                                      {3, {10, 0, -1, 300}},
                                      arc(0, 10, -1, -10, 0, 0),
                                      arc(-10, 0, -1, 0, -10, 0),
                                      arc(0, 10, -1, 10, 0, 1)});
  EXPECT_EQ(g.messages,
            "Post khong viet duoc cung tron o $60 - da thay bang cac doan thang o $40.\n"
            "Post khong viet duoc cung tron o $50 - da thay bang cac doan thang o $40.");
}

}  // namespace
