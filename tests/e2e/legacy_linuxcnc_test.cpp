// The sample router post of the library's own language: the programs it
// writes must be read by the rs274 interpreter as the toolpath meant.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/rs274_reader.h"
#include "e2e/toolpath_check.h"
#include "moltracore.h"
#include "support/toolpath_csv.h"

namespace {

using test_support::read_file;
using test_support::read_toolpath_csv;
using test_support::Toolpath;

struct Generated {
  std::string program;
  std::string messages;
};

Generated generate(const std::string& post, const Toolpath& path) {
  const auto count = static_cast<int32_t>(path.types.size());
  int32_t len = 0, lines = 0, msg_len = 0;
  int32_t rc = mt_cam_gcode_legacy(post.c_str(), path.types.data(), path.data.data(), count,
                                   path.settings.data(), 8, nullptr, 0, &len, &lines, nullptr,
                                   0, &msg_len);
  EXPECT_EQ(rc, MT_EBUFS);
  Generated g;
  g.program.assign(static_cast<size_t>(len) + 1, '\0');
  g.messages.assign(static_cast<size_t>(msg_len) + 1, '\0');
  rc = mt_cam_gcode_legacy(post.c_str(), path.types.data(), path.data.data(), count,
                           path.settings.data(), 8, g.program.data(), len + 1, &len, &lines,
                           g.messages.data(), msg_len + 1, &msg_len);
  EXPECT_EQ(rc, len);
  g.program.resize(static_cast<size_t>(len));
  g.messages.resize(static_cast<size_t>(msg_len));
  return g;
}

// The moves a controller must make for each record: rapids at safe height,
// feeds and arcs to their end points, holes to their bottom; every cut with
// the spindle turning clockwise at the speed of the tool in use, that tool
// in the spindle (the job's tool and speed until the first tool change).
std::vector<e2e::ExpectedMove> expected_moves(const Toolpath& path, bool cycles) {
  const double safe_z = path.settings[0];
  int tool = static_cast<int>(path.settings[4]);
  double speed = path.settings[5];
  std::vector<e2e::ExpectedMove> out;
  for (size_t i = 0; i < path.types.size(); ++i) {
    const double* d = &path.data[12 * i];
    e2e::ExpectedMove e;
    e.label = "record " + std::to_string(i);
    e.tool = tool;
    e.speed = speed;
    switch (path.types[i]) {
      case 0:  // ToolChange
        tool = static_cast<int>(d[0]);
        speed = d[1];
        continue;
      case 1:  // Rapid
        e.kind = e2e::Motion::Traverse;
        e.x = d[0], e.y = d[1], e.z = safe_z;
        break;
      case 2:  // LinearFrom
        e.kind = e2e::Motion::Feed;
        e.x = d[2], e.y = d[3], e.z = d[4], e.feed = d[5];
        break;
      case 3:  // Linear
        e.kind = e2e::Motion::Feed;
        e.x = d[0], e.y = d[1], e.z = d[2], e.feed = d[3];
        break;
      case 4:  // Arc: the sample post writes section 60 as G3, section 50 as G2
        e.kind = e2e::Motion::Arc;
        e.x = d[0], e.y = d[1], e.z = d[2], e.feed = d[10];
        e.cx = d[6], e.cy = d[7];
        e.rotation = d[11] == 0.0 ? 1 : -1;
        break;
      case 6:  // DrillHole: a cycle drills at the hole, a plunge along d3, d4
        e.kind = e2e::Motion::Feed;
        e.x = cycles ? d[0] : d[3];
        e.y = cycles ? d[1] : d[4];
        e.z = d[5];
        e.feed = d[6];
        e.pecks = cycles;
        break;
      default:
        continue;
    }
    out.push_back(e);
  }
  return out;
}

// Removes the drilling cycle sections (90 to 96) from a post, so every hole
// falls back to plunging.
std::string without_cycles(const std::string& post) {
  std::string out;
  bool skipping = false;
  size_t pos = 0;
  while (pos < post.size()) {
    size_t end = post.find('\n', pos);
    if (end == std::string::npos) end = post.size();
    const std::string line = post.substr(pos, end - pos);
    if (!line.empty() && line[0] == '$' && line.size() > 1 && std::isdigit(line[1])) {
      const int number = std::atoi(line.c_str() + 1);
      skipping = number >= 90 && number <= 96;
    }
    if (!skipping) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

// A feed that repeats the point and rate of the rapid before it writes a line
// the modal filter empties; the feed after it must still go out as a feed.
Toolpath repeated_point_toolpath(const Toolpath& sample) {
  Toolpath t;
  t.settings = sample.settings;
  t.has_settings = true;
  auto add = [&t](int32_t type, std::initializer_list<double> values) {
    std::vector<double> rec(values);
    rec.resize(12, 0.0);
    t.types.push_back(type);
    t.data.insert(t.data.end(), rec.begin(), rec.end());
  };
  const double safe_z = sample.settings[0];
  add(1, {20, 20});
  add(3, {20, 20, -3, 600});
  add(3, {40, 20, -3, 600});
  add(1, {60, 60});
  add(3, {60, 60, safe_z, 600});
  add(3, {80, 60, safe_z, 600});
  add(3, {80, 60, -2, 600});
  return t;
}

struct RouterCase {
  const char* name;
  bool cycles;
  bool repeated_point = false;
};

class LegacyLinuxcnc : public ::testing::TestWithParam<RouterCase> {};

TEST_P(LegacyLinuxcnc, ControllerReadsTheRouterToolpath) {
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  const std::string dir = std::string(MT_SOURCE_DIR) + "/examples/gcode/";
  std::string post = read_file(dir + "router.post");
  ASSERT_FALSE(post.empty());
  if (!GetParam().cycles) post = without_cycles(post);
  const Toolpath sample = read_toolpath_csv(read_file(dir + "router.csv"));
  ASSERT_EQ(sample.error, "");
  ASSERT_TRUE(sample.has_settings);
  const Toolpath path = GetParam().repeated_point ? repeated_point_toolpath(sample) : sample;

  const Generated g = generate(post, path);
  if (GetParam().repeated_point) {
    EXPECT_EQ(g.messages, "");
  } else if (GetParam().cycles) {
    EXPECT_EQ(g.messages, "");
    EXPECT_NE(g.program.find("G81"), std::string::npos);
    EXPECT_NE(g.program.find("G83"), std::string::npos);
  } else {
    EXPECT_EQ(g.messages, "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.");
    EXPECT_EQ(g.program.find("G81"), std::string::npos);
  }

  const e2e::Rs274Run run = e2e::run_rs274(g.program, GetParam().name);
  ASSERT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << g.program;
  EXPECT_EQ(run.exit_status, 0) << g.program;
  const std::vector<e2e::Motion> motions = e2e::motions(run.commands);
  e2e::check_motions(motions, expected_moves(path, GetParam().cycles), path.settings[0], 1e-3,
                     g.program);

  // Every hole is drilled to its bottom exactly once.
  for (size_t i = 0; i < path.types.size(); ++i) {
    if (path.types[i] != 6) continue;
    const double* d = &path.data[12 * i];
    const double x = GetParam().cycles ? d[0] : d[3];
    const double y = GetParam().cycles ? d[1] : d[4];
    int bottoms = 0;
    for (const e2e::Motion& m : motions) {
      if (m.kind == e2e::Motion::Feed && std::fabs(m.x - x) < 1e-3 &&
          std::fabs(m.y - y) < 1e-3 && std::fabs(m.z - d[5]) < 1e-3)
        ++bottoms;
    }
    EXPECT_EQ(bottoms, 1) << "hole " << i << " at (" << x << ", " << y << ")\n" << g.program;
  }
}

INSTANTIATE_TEST_SUITE_P(Router, LegacyLinuxcnc,
                         ::testing::Values(RouterCase{"canned_cycles", true},
                                           RouterCase{"plunging", false},
                                           RouterCase{"feed_after_repeated_point", true, true}),
                         [](const ::testing::TestParamInfo<RouterCase>& row) {
                           return std::string(row.param.name);
                         });

// Both example posts with a three-tool toolpath: rapids, plunges, feed
// changes, full circles (one of them helical), arcs below and just above the
// posts' resolution, holes whose R plane, depth and feed differ inside one
// cycle, and peck holes.
Toolpath three_tool_toolpath() {
  Toolpath t;
  t.settings = {10, 2, -18, 3, 1, 18000, 1500, 300};
  t.has_settings = true;
  auto add = [&t](int32_t type, std::initializer_list<double> values) {
    std::vector<double> rec(values);
    rec.resize(12, 0.0);
    t.types.push_back(type);
    t.data.insert(t.data.end(), rec.begin(), rec.end());
  };
  // Arc from the last point: end, centre offset, feed, direction (0 CCW).
  auto arc = [&add](double x, double y, double z, double i, double j, double feed, double dir,
                    double sx, double sy) {
    add(4, {x, y, z, i, j, std::hypot(i, j), sx + i, sy + j, sx + i, sy + j, feed, dir});
  };
  add(1, {20, 20});
  add(3, {20, 20, -3, 600});
  add(3, {120, 20, -3, 1500});
  arc(120, 20, -3, 0, 20, 1500, 0, 120, 20);  // full circle
  add(3, {140, 20, -3, 1500});
  arc(140.0008, 20, -3, 0.0004, 0, 1500, 1, 140, 20);   // rounds to no radius
  arc(140.0088, 20, -3, 0.004, 0, 1500, 0, 140.0008, 20);  // half circle of 0.004
  add(3, {200, 20, -3, 800});

  add(0, {2, 12000, 300});
  add(6, {60, 160, 2, 60, 160, -8, 300, 0});
  add(6, {100, 160, 2, 100, 160, -15, 100, 0});
  add(6, {140, 160, 5, 140, 160, -3, 100, 0});
  add(6, {60, 200, 2, 60, 200, -8, 250, 1});
  add(6, {140, 200, 2, 140, 200, -20, 250, 1});

  add(0, {3, 16000, 900});
  add(2, {300, 50, 300, 100, -2, 900});
  arc(300, 100, -4, 0, 20, 900, 1, 300, 100);  // helical full circle, clockwise
  add(3, {320, 100, -4, 400});
  add(5, {320, 100});
  return t;
}

// The moves a controller must make: as expected_moves, with what the posts
// must do with arcs: one that rounds to no radius at `decimals` is a feed,
// a full circle goes in two halves.
std::vector<e2e::ExpectedMove> expected_arc_moves(const Toolpath& path, bool cycles,
                                                  int decimals) {
  const std::vector<e2e::ExpectedMove> plain = expected_moves(path, cycles);
  const double half_unit = 0.5 * std::pow(10.0, -decimals);
  std::vector<e2e::ExpectedMove> out;
  double x = 0, y = 0, z = 0;
  size_t k = 0;
  for (size_t i = 0; i < path.types.size(); ++i) {
    const double* d = &path.data[12 * i];
    const int32_t type = path.types[i];
    if (type == 0 || type == 5 || type > 6) continue;
    e2e::ExpectedMove e = plain[k++];
    if (type == 4 && std::fabs(d[3]) < half_unit && std::fabs(d[4]) < half_unit) {
      e.kind = e2e::Motion::Feed;
    } else if (type == 4 && std::fabs(d[0] - x) < half_unit && std::fabs(d[1] - y) < half_unit) {
      e2e::ExpectedMove first = e;
      first.x = x + 2 * d[3];
      first.y = y + 2 * d[4];
      first.z = (z + d[2]) / 2;
      first.label += " (first half)";
      out.push_back(first);
    }
    out.push_back(e);
    x = e.x, y = e.y, z = e.z;
  }
  return out;
}

struct ExamplePost {
  const char* name;
  const char* file;
  bool cycles;
  int decimals;
  double tolerance;
  // A change to the post (its first `from` becomes `to`) and the messages
  // it then gives, where not the post as it stands.
  const char* from = nullptr;
  const char* to = nullptr;
  const char* messages = nullptr;
};

// The router post's drilling cycle writes nothing for holes deeper than 10:
// the deep hole must be plunged, not skipped, and the next hole drilled
// with the peck cycle.
constexpr const char* kDrillLine = "N[N] G98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n";
constexpr const char* kShallowDrillLine =
    "$IF ZB > -10\nN[N] G98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n$ENDIF\n";

class LegacyExamplePosts : public ::testing::TestWithParam<ExamplePost> {};

TEST_P(LegacyExamplePosts, ControllerReadsAThreeToolToolpath) {
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  const ExamplePost& p = GetParam();
  std::string post = read_file(std::string(MT_SOURCE_DIR) + "/examples/gcode/" + p.file);
  ASSERT_FALSE(post.empty());
  if (p.from != nullptr) {
    const size_t at = post.find(p.from);
    ASSERT_NE(at, std::string::npos) << p.from;
    post.replace(at, std::string(p.from).size(), p.to);
  }
  const Toolpath path = three_tool_toolpath();
  const Generated g = generate(post, path);
  EXPECT_EQ(g.messages, p.messages != nullptr ? p.messages
                        : p.cycles            ? ""
                                              : "Post khong co chu trinh khoan dung duoc - "
                                                "khoan bang dam thang G1.");
  const e2e::Rs274Run run = e2e::run_rs274(g.program, std::string("three_tools_") + p.name);
  ASSERT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << g.program;
  EXPECT_EQ(run.exit_status, 0) << g.program;
  const std::vector<e2e::Motion> motions = e2e::motions(run.commands);
  e2e::check_motions(motions, expected_arc_moves(path, p.cycles, p.decimals), path.settings[0],
                     p.tolerance, g.program);

  // Every hole is drilled to its own bottom, at its own feed, exactly once.
  for (size_t i = 0; i < path.types.size(); ++i) {
    if (path.types[i] != 6) continue;
    const double* d = &path.data[12 * i];
    int bottoms = 0;
    for (const e2e::Motion& m : motions) {
      if (m.kind == e2e::Motion::Feed && std::fabs(m.x - d[0]) < 1e-3 &&
          std::fabs(m.y - d[1]) < 1e-3 && std::fabs(m.z - d[5]) < 1e-3) {
        ++bottoms;
        EXPECT_NEAR(m.feed, d[6], 1e-6) << "hole " << i;
      }
      // Deeper than its own bottom is a hole drilled with another's depth.
      if (m.kind == e2e::Motion::Feed && std::fabs(m.x - d[0]) < 1e-3 &&
          std::fabs(m.y - d[1]) < 1e-3) {
        EXPECT_GE(m.z, d[5] - 1e-3) << "hole " << i;
      }
    }
    EXPECT_EQ(bottoms, 1) << "hole " << i << " at (" << d[0] << ", " << d[1] << ")\n"
                          << g.program;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, LegacyExamplePosts,
                         ::testing::Values(ExamplePost{"router", "router.post", true, 3, 5e-4},
                                           ExamplePost{"compact", "compact.post", false, 2,
                                                       6e-3},
                                           ExamplePost{"router_cycle_skipping_deep_holes",
                                                       "router.post", true, 3, 5e-4,
                                                       kDrillLine, kShallowDrillLine,
                                                       "Chu trinh khoan cua post khong viet "
                                                       "dong nao - bo, chuyen sang dam thang "
                                                       "G1."}),
                         [](const ::testing::TestParamInfo<ExamplePost>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
