// Vectric-format LinuxCNC posts: the programs the library writes must be read
// by the rs274 interpreter as the toolpath meant.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/rs274_reader.h"
#include "e2e/toolpath_check.h"
#include "moltracore.h"

namespace {

// A file that cannot be opened gives an empty string and not an error.
std::string read_post(const std::string& name) {
  std::ifstream in(std::string(MT_SOURCE_DIR) + "/tests/e2e/data/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parallel arrays: one kind per move and eight doubles per move, so move i starts at moves[8 * i].
// add pads short records with zeros to keep that stride.
struct VectricToolpath {
  std::vector<int32_t> kinds;
  std::vector<double> moves;
  void add(int32_t kind, std::initializer_list<double> values) {
    kinds.push_back(kind);
    std::vector<double> rec(values);
    rec.resize(8, 0.0);
    moves.insert(moves.end(), rec.begin(), rec.end());
  }
};

// Every move kind: rapids at safe height, plunges and cuts, arcs both ways
// (I, J relative to the start), a feed after an arc, a change of feed and a
// new segment with the same tool at another speed (these posts have no
// tool change block), all scaled by `s` so inch posts get inch-sized values.
VectricToolpath sample_toolpath(double s, double safe_z) {
  VectricToolpath t;
  t.add(1, {10 * s, 10 * s, safe_z});
  t.add(2, {10 * s, 10 * s, -1 * s, 300});
  t.add(2, {40 * s, 10 * s, -1 * s, 300});
  t.add(3, {50 * s, 20 * s, -1 * s, 0, 10 * s, 300, 1});    // clockwise, centre (40, 20)
  t.add(3, {40 * s, 30 * s, -1 * s, -10 * s, 0, 300, 0});   // counter-clockwise, centre (40, 20)
  t.add(2, {10 * s, 30 * s, -1 * s, 500});
  t.add(2, {10 * s, 30 * s, -2 * s, 500});
  t.add(3, {20 * s, 40 * s, -2 * s, 10 * s, 0, 500, -0.0});  // -0.0: counter-clockwise
  t.add(3, {30 * s, 30 * s, -2 * s, 0, -10 * s, 500, NAN});  // NaN: clockwise
  t.add(1, {30 * s, 30 * s, safe_z});
  // Kind 0 starts a segment with a spindle speed and a tool number. The tool is the one the tests
  // pass to the export, so no tool change is needed.
  t.add(0, {12000, 1});
  t.add(1, {60 * s, 60 * s, safe_z});
  t.add(2, {60 * s, 60 * s, -2 * s, 200});
  t.add(2, {80 * s, 60 * s, -2 * s, 200});
  t.add(1, {80 * s, 60 * s, safe_z});
  return t;
}

// Builds the motions the controller should make. Arc centres are stored relative to the arc's
// start, so the end of the previous move is carried in x and y. Kind 0 makes no motion and leaves
// that position alone.
std::vector<e2e::ExpectedMove> expected_moves(const VectricToolpath& t) {
  std::vector<e2e::ExpectedMove> out;
  double x = 0, y = 0;
  for (size_t i = 0; i < t.kinds.size(); ++i) {
    const double* m = &t.moves[8 * i];
    e2e::ExpectedMove e;
    e.x = m[0];
    e.y = m[1];
    e.z = m[2];
    switch (t.kinds[i]) {
      case 1:
        e.kind = e2e::Motion::Traverse;
        break;
      case 2:
        e.kind = e2e::Motion::Feed;
        e.feed = m[3];
        break;
      case 3:
        e.kind = e2e::Motion::Arc;
        // For the first sample arc the start is (40, 10) and the offset (0, 10), which gives the
        // centre (40, 20) at scale 1.
        e.cx = x + m[3];
        e.cy = y + m[4];
        e.feed = m[5];
        // -0.0 compares equal to 0.0 and gives counter-clockwise, while NaN compares unequal to
        // everything and gives clockwise.
        e.rotation = m[6] == 0.0 ? 1 : -1;
        break;
      default:
        continue;
    }
    x = e.x;
    y = e.y;
    e.label = "move " + std::to_string(i);
    out.push_back(e);
  }
  return out;
}

struct PostCase {
  const char* file;
  double scale;    // toolpath units per millimetre of the sample
  double safe_z;
  double tolerance;
};

class VectricLinuxcnc : public ::testing::TestWithParam<PostCase> {};

TEST_P(VectricLinuxcnc, ControllerReadsTheToolpath) {
  const PostCase& pc = GetParam();
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  const std::string post = read_post(pc.file);
  ASSERT_FALSE(post.empty()) << pc.file;
  const VectricToolpath t = sample_toolpath(pc.scale, pc.safe_z);

  int32_t len = -1, lines = -1;
  // The first call has no buffer: it must report MT_EBUFS but still write the length, from which
  // the second call's buffer is sized with one extra byte for the NUL.
  int32_t rc = mt_gcode_vectric(post.c_str(), t.kinds.data(), t.moves.data(),
                                static_cast<int32_t>(t.kinds.size()), 15000, 1, pc.safe_z,
                                nullptr, 0, &len, &lines);
  ASSERT_EQ(rc, MT_EBUFS);
  std::string program(static_cast<size_t>(len) + 1, '\0');
  ASSERT_EQ(mt_gcode_vectric(post.c_str(), t.kinds.data(), t.moves.data(),
                             static_cast<int32_t>(t.kinds.size()), 15000, 1, pc.safe_z,
                             program.data(), len + 1, &len, &lines),
            len);
  // Drops the NUL so that it does not end up in the file given to the interpreter.
  program.resize(static_cast<size_t>(len));

  const e2e::Rs274Run run = e2e::run_rs274(program, "vectric");
  ASSERT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << program;
  EXPECT_EQ(run.exit_status, 0) << program;
  e2e::check_motions(e2e::motions(run.commands), expected_moves(t), pc.safe_z, pc.tolerance,
                     program);
}

// A full circle the post writes as one arc, then a helical full circle that
// its arc blocks (without Z) cannot write, so it comes as feed moves along
// the circle while Z goes down.
TEST_P(VectricLinuxcnc, ControllerCutsFullAndHelicalCircles) {
  const PostCase& pc = GetParam();
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  const std::string post = read_post(pc.file);
  const double s = pc.scale;
  VectricToolpath t;
  t.add(1, {70 * s, 20 * s, pc.safe_z});
  t.add(2, {70 * s, 20 * s, -2 * s, 250});
  // The end equals the start, so this is a full turn and not an empty arc. The offset (-5, 0) from
  // (70, 20) puts the centre at (65, 20) with radius 5.
  t.add(3, {70 * s, 20 * s, -2 * s, -5 * s, 0, 800, 1});
  t.add(3, {70 * s, 20 * s, -3 * s, -5 * s, 0, 800, 0});
  t.add(1, {70 * s, 20 * s, pc.safe_z});
  const auto count = static_cast<int32_t>(t.kinds.size());
  int32_t len = -1, lines = -1;
  ASSERT_EQ(mt_gcode_vectric_job(post.c_str(), nullptr, nullptr, t.kinds.data(), t.moves.data(),
                                 count, 15000, 1, pc.safe_z, nullptr, 0, &len, &lines),
            MT_EBUFS);
  std::string program(static_cast<size_t>(len) + 1, '\0');
  ASSERT_EQ(mt_gcode_vectric_job(post.c_str(), nullptr, nullptr, t.kinds.data(), t.moves.data(),
                                 count, 15000, 1, pc.safe_z, program.data(), len + 1, &len,
                                 &lines),
            len);
  program.resize(static_cast<size_t>(len));
  const e2e::Rs274Run run = e2e::run_rs274(program, "vectric_circles");
  ASSERT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << program;
  EXPECT_EQ(run.exit_status, 0) << program;

  const std::vector<e2e::Motion> all = e2e::motions(run.commands);
  size_t i = 0;
  while (i < all.size() && all[i].kind != e2e::Motion::Arc) ++i;
  // Must stop the test here, since all[i] is read next.
  ASSERT_LT(i, all.size()) << "no arc\n" << program;
  const e2e::Motion& circle = all[i];
  EXPECT_NEAR(circle.cx, 65 * s, pc.tolerance) << program;
  EXPECT_NEAR(circle.cy, 20 * s, pc.tolerance) << program;
  EXPECT_LT(circle.rotation, 0) << program;
  EXPECT_NEAR(circle.x, 70 * s, pc.tolerance) << program;
  EXPECT_NEAR(circle.z, -2 * s, pc.tolerance) << program;
  // Then feeds on the circle, counter-clockwise, down to Z -3.
  double turned = 0;
  size_t feeds = 0;
  // Starts after the arc and stops at the first motion that is not a feed, so all[i - 1] is the
  // last feed of the helix when the loop ends.
  for (++i; i < all.size() && all[i].kind == e2e::Motion::Feed; ++i, ++feeds) {
    const e2e::Motion& m = all[i];
    EXPECT_NEAR(std::hypot(m.x - 65 * s, m.y - 20 * s), 5 * s, pc.tolerance) << program;
    double step = std::atan2(m.y - 20 * s, m.x - 65 * s) -
                  std::atan2(m.start_y - 20 * s, m.start_x - 65 * s);
    // atan2 jumps from pi to -pi, so a counter-clockwise step across it comes out near -2 pi and
    // needs a full turn added: from 3.1 to -3.1 gives -6.2 + 6.283 = 0.083. The small slack keeps
    // a step of almost zero from counting as a whole turn. A clockwise step would gain nearly a
    // full turn as well and push the sum past 2 pi.
    if (step < -1e-9) step += 2 * std::numbers::pi;
    turned += step;
    EXPECT_NEAR(m.feed, 800, 1e-6) << program;
  }
  ASSERT_GT(feeds, 10u) << program;
  EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-3) << program;
  EXPECT_NEAR(all[i - 1].x, 70 * s, pc.tolerance) << program;
  EXPECT_NEAR(all[i - 1].z, -3 * s, pc.tolerance) << program;
}

TEST_P(VectricLinuxcnc, AnotherToolIsRefusedNotCutWithTheFirst) {
  const PostCase& pc = GetParam();
  const std::string post = read_post(pc.file);
  ASSERT_FALSE(post.empty()) << pc.file;
  VectricToolpath t = sample_toolpath(pc.scale, pc.safe_z);
  // Changes the tool of the segment records to 2 while the call below still names tool 1 as the
  // one in use.
  for (size_t i = 0; i < t.kinds.size(); ++i) {
    if (t.kinds[i] == 0) t.moves[8 * i + 1] = 2;
  }
  int32_t len = -1, lines = -1;
  EXPECT_EQ(mt_gcode_vectric(post.c_str(), t.kinds.data(), t.moves.data(),
                             static_cast<int32_t>(t.kinds.size()), 15000, 1, pc.safe_z, nullptr,
                             0, &len, &lines),
            MT_ETOOLCHANGE);
  // A refused program must leave both outputs as the caller set them, even though a NULL buffer
  // would otherwise get a length.
  EXPECT_EQ(len, -1);
  EXPECT_EQ(lines, -1);
}

// The inch rows scale the sample by 0.1, so X 40 becomes 4. Safe height and tolerance shrink by
// the same factor, from 5 to 0.5 and from 2e-3 to 2e-4.
INSTANTIATE_TEST_SUITE_P(
    Posts, VectricLinuxcnc,
    ::testing::Values(PostCase{"fcch-cnc__LinuxCNC_Arcs_mm.ngc.pp", 1.0, 5.0, 2e-3},
                      PostCase{"fcch-cnc__LinuxCNC_Arcs_inch.ngc.pp", 0.1, 0.5, 2e-4},
                      PostCase{"fcch-cnc__FCCH_LinuxCNC_Arcs_inch.pp", 0.1, 0.5, 2e-4}),
    [](const ::testing::TestParamInfo<PostCase>& param_info) {
      std::string n = param_info.param.file;
      // GoogleTest accepts only letters, digits and underscores in parameter names, so the dots
      // and dashes of the file names are replaced.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
