// What the writer does with the parts of a post beyond plain moves: scale
// factors, cut and plunge feeds, arcs a post cannot write, tool changes,
// lasers, job information and base posts; through the exports, as a caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "moltracore.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::Toolpath;

// The outcome of one job() call. When the call is refused, lines stays empty, so a test that
// expects an error checks result and one that expects a program compares lines.
struct Out {
  int32_t result = 0;
  std::vector<std::string> lines;
};

// mt_gcode_vectric_job with LF line endings expected; the program as lines.
Out job(const std::string& post, const Toolpath& path, const char* job_info = nullptr,
        const char* base = nullptr, double speed = 18000, double tool = 1) {
  Out out;
  // Both start at -1, a value no written program can have, so a length that was never filled in
  // stands out.
  int32_t len = -1, count = -1;
  // The sizing call: with a null buffer of size 0, a program that could be written answers
  // MT_EBUFS and reports its length in len. Refusals such as MT_EFEED or MT_ETOOLCHANGE already
  // come out of this call.
  out.result = mt_gcode_vectric_job(post.c_str(), base, job_info, path.kinds.data(),
                                    path.moves.data(), path.count(), speed, tool, 5, nullptr, 0,
                                    &len, &count);
  // Any other answer goes back as it is, without lines; going on would size the buffer from a len
  // that may still be -1.
  if (out.result != MT_EBUFS) return out;
  // The buffer has one byte more than the reported length, and the same len + 1 is passed as its
  // capacity. The program itself is the first len bytes.
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  out.result = mt_gcode_vectric_job(post.c_str(), base, job_info, path.kinds.data(),
                                    path.moves.data(), path.count(), speed, tool, 5, buf.data(),
                                    len + 1, &len, &count);
  // Splitting at the line feed alone would leave a carriage return at the end of each line, so a
  // post that fell back to CRLF fails the comparisons. The line ending after the last line adds no
  // empty entry.
  std::istringstream in(std::string(buf.data(), static_cast<size_t>(len)));
  for (std::string line; std::getline(in, line);) out.lines.push_back(line);
  return out;
}

using Lines = std::vector<std::string>;

// A post with LF endings, the given VAR lines and blocks.
std::string post(const std::string& body) { return "LINE_ENDING = \"[10]\"\n" + body; }

const char* const kCoordinates =
    "VAR X = [X|C|X|1.3]\nVAR Y = [Y|C|Y|1.3]\nVAR Z = [Z|C|Z|1.3]\n"
    "VAR I = [I|A|I|1.3]\nVAR J = [J|A|J|1.3]\n";

// Move blocks for posts whose tests look at the header and tool changes.
const char* const kMoveBlocks =
    "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\nbegin FEED_MOVE\n\"G1[X][Y][Z]\"\n";

// The scale is applied before rounding to the decimals: 62.5 * 40 = 2500, -7.25 * 40 = -290, 1 *
// -40 = -40 and 1200 * 0.0166 = 19.92. X and Y have an empty prefix, so their letters are missing
// from the line.
TEST(VectricJob, FifthVarFieldScalesTheValue) {
  const std::string p = post(
      "VAR X = [X|A||1.0|40]\nVAR Y = [Y|A||1.0|40]\nVAR Z = [Z|A|Z|1.0|-40]\n"
      "VAR F = [F|A|F|1.2|0.0166]\nVAR P = [P|A|S|1.0|10.0]\n"
      "begin FEED_MOVE\n\"PD[X],[Y];[Z][F]\"\n");
  Toolpath path;
  path.feed(62.5, -7.25, 1, 1200);
  const Out out = job(p, path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(out.lines, Lines{"PD2500,-290;Z-40F19.92"});
}

// A plunge is a feed straight down: X and Y stay and Z falls. Each case adds its blocks to the
// same base post and runs the same path, so the differences in the lines come from the blocks
// alone.
TEST(VectricJob, PlungesTakeThePlungeBlocksAndFeed) {
  // FC and FP are two fields with the same prefix F, both in mode C. The test depends on this:
  // what counts as unchanged must follow the F word the controller last saw, not the last value of
  // each field.
  const std::string base = post(std::string(kCoordinates) +
                                "VAR FC = [FC|C|F|1.0]\nVAR FP = [FP|C|F|1.0]\n"
                                "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                                "begin FEED_MOVE\n\"G1[X][Y][Z][FC]\"\n");
  Toolpath path;
  path.rapid(0, 0, 5)
      .feed(0, 0, -1, 300)    // straight down: a plunge
      .feed(10, 0, -1, 1200)
      .feed(10, 0, -2, 300)   // plunge again, same feed text as the first
      .feed(20, 0, -2, 1200)
      .feed(20, 0, -1, 1200);  // straight up: no plunge
  struct Case {
    const char* name;
    const char* blocks;
    Lines lines;
  };
  // After F300 from the first plunge comes F1200 from the cut, so the second plunge must write
  // F300 again although [FP] itself never changed. The last move goes up at 1200 after a cut at
  // 1200 and so has no F word. With only a FIRST_PLUNGE_MOVE block, the second plunge uses it as
  // well.
  const Case cases[] = {
      {"plunge block", "begin PLUNGE_MOVE\n\"P[X][Y][Z][FP]\"\n",
       {"G0X0.000Y0.000Z5.000", "PZ-1.000F300", "G1X10.000F1200", "PZ-2.000F300",
        "G1X20.000F1200", "G1Z-1.000"}},
      {"first plunge block only", "begin FIRST_PLUNGE_MOVE\n\"Q[X][Y][Z][FP]\"\n",
       {"G0X0.000Y0.000Z5.000", "QZ-1.000F300", "G1X10.000F1200", "QZ-2.000F300",
        "G1X20.000F1200", "G1Z-1.000"}},
      // Without plunge blocks a plunge is a feed move, and [FC] its feed.
      {"no plunge block", "",
       {"G0X0.000Y0.000Z5.000", "G1Z-1.000F300", "G1X10.000F1200", "G1Z-2.000F300",
        "G1X20.000F1200", "G1Z-1.000"}},
  };
  for (const Case& c : cases) {
    const Out out = job(base + c.blocks, path);
    ASSERT_GE(out.result, 0) << c.name;
    EXPECT_EQ(out.lines, c.lines) << c.name;
  }
}

// [FC] in the header shows the feed of the first cut, 900, and in the change block that of the cut
// after it, 700. Text in parentheses does not set anything on a controller, so the moves must
// still write F900 and F700; if the comment counted as written, mode C would drop them and the cut
// would run at the wrong feed.
TEST(VectricJob, FeedsNamedInCommentsAreWrittenAgainByTheMoves) {
  const std::string p = post(std::string(kCoordinates) +
                             "VAR FC = [FC|C|F|1.0]\n"
                             "begin HEADER\n\"(cut [FC])\"\n"
                             "begin TOOLCHANGE\n\"(tool [T], cut [FC])\"\n"
                             "begin FEED_MOVE\n\"G1[X][FC]\"\n");
  Toolpath path;
  path.feed(1, 0, 0, 900).tool(1000, 2).feed(2, 0, 0, 700);
  EXPECT_EQ(job(p, path).lines,
            (Lines{"(cut F900)", "G1X1.000F900", "(tool 2, cut F700)", "G1X2.000F700"}));
}

// The post has no arc block, so the arc becomes a chain of feed moves. The test walks the written
// points and checks that they lie on the circle, stay close to it in between, run clockwise and
// make exactly one turn.
TEST(VectricJob, ArcsWithoutArcBlocksAreCutAlongTheArc) {
  const std::string p = post("VAR X = [X|A|X|1.6]\nVAR Y = [Y|A|Y|1.6]\nVAR Z = [Z|A|Z|1.6]\n"
                             "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                             "begin FEED_MOVE\n\"G1[X][Y][Z]\"\n");
  // Mode A keeps X, Y and Z on each line, which the sscanf pattern below needs, and six decimals
  // keep the rounding under its 1e-6 margins.
  Toolpath path;
  path.rapid(10, 0, -1).arc(10, 0, -1, -5, 0, 600, 1);  // a full circle of 10 mm around (5, 0)
  const Out out = job(p, path);
  ASSERT_GE(out.result, 0);
  // A chord that strays at most 0.001 from a circle of radius 5 spans about 0.04 rad, because 5 *
  // (1 - cos 0.02) = 0.001. A full turn therefore takes about 158 chords, and 100 is a loose lower
  // bound.
  ASSERT_GT(out.lines.size(), 100u);
  // The point before the current chord, starting at the arc's start, and the angle covered so far.
  double x = 10, y = 0, turned = 0;
  for (size_t i = 1; i < out.lines.size(); ++i) {
    double nx = 0, ny = 0, nz = 0;
    ASSERT_EQ(std::sscanf(out.lines[i].c_str(), "G1X%lfY%lfZ%lf", &nx, &ny, &nz), 3)
        << out.lines[i];
    // Each chord must end on the circle itself, at distance 5 from the centre (5, 0).
    EXPECT_NEAR(std::hypot(nx - 5, ny), 5, 1e-6) << out.lines[i];
    EXPECT_EQ(nz, -1);
    // The middle of each chord lies within the tolerance of the arc.
    EXPECT_LE(5 - std::hypot((x + nx) / 2 - 5, (y + ny) / 2), 0.001 + 1e-6) << out.lines[i];
    // The old angle minus the new one is positive for a clockwise step: from 0 to -0.04 gives
    // 0.04.
    double step = std::atan2(y, x - 5) - std::atan2(ny, nx - 5);  // clockwise
    // atan2 jumps from -pi to pi halfway round, where a step from -3.13 to 3.13 gives -6.26;
    // adding a full turn makes it about 0.02. A step in the wrong direction would become nearly a
    // full turn here and spoil the sum.
    if (step < 0) step += 2 * std::numbers::pi;
    turned += step;
    x = nx, y = ny;
  }
  // The last chord must land on the arc's given end point with no leftover rounding, since the
  // next move starts from there.
  EXPECT_EQ(out.lines.back(), "G1X10.000000Y0.000000Z-1.000000");
  // Start and end are the same point, so this sum is what tells a full circle from no movement or
  // from two turns.
  EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-6);
}

// An arc whose Z changes needs a block that can write Z. A helical block is preferred, then an arc
// block with a [Z] field; if the arc block has no [Z], the drop would be lost, so the arc is
// written as chords.
TEST(VectricJob, HelicalArcs) {
  const std::string moves = std::string(kCoordinates) +
                            "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                            "begin FEED_MOVE\n\"G1[X][Y][Z]\"\n";
  Toolpath path;
  path.rapid(10, 0, 0).arc(0, 0, -1, -5, 0, 600, 0);  // half a turn, 1 down
  struct Case {
    const char* name;
    const char* blocks;
    const char* arc_line;  // nullptr: written as chords
  };
  // Y is 0 at both ends of the half turn, so mode C leaves it out of the arc lines. I-5.000 is the
  // centre (5, 0) seen from the start (10, 0).
  const Case cases[] = {
      {"helical block", "begin CCW_ARC_MOVE\n\"G3[X][Y][I][J]\"\nbegin CCW_HELICAL_ARC_MOVE\n"
                        "\"H3[X][Y][Z][I][J]\"\n",
       "H3X0.000Z-1.000I-5.000J0.000"},
      {"arc block with Z", "begin CCW_ARC_MOVE\n\"G3[X][Y][Z][I][J]\"\n",
       "G3X0.000Z-1.000I-5.000J0.000"},
      {"arc block without Z", "begin CCW_ARC_MOVE\n\"G3[X][Y][I][J]\"\n", nullptr},
  };
  for (const Case& c : cases) {
    const Out out = job(post(moves + c.blocks), path);
    ASSERT_GE(out.result, 0) << c.name;
    if (c.arc_line != nullptr) {
      EXPECT_EQ(out.lines, (Lines{"G0X10.000Y0.000Z0.000", c.arc_line})) << c.name;
    } else {
      // Half a turn at about 0.04 rad per chord gives close to 80 lines, so 20 is a loose bound
      // that still rules out a single straight move.
      ASSERT_GT(out.lines.size(), 20u) << c.name;
      // The last chord must reach both the end point and the full depth of -1.
      EXPECT_EQ(out.lines.back(), "G1X0.000Y0.000Z-1.000") << c.name;
      EXPECT_EQ(out.lines[1].rfind("G1", 0), 0u) << c.name;
    }
  }
}

// An end point and a radius fit two arcs, a short and a long one, and at half a turn the two meet.
// Quarter turns keep each piece clearly the short one. Clockwise from (10, 0) the half circle is
// split at (5, -5); the first piece takes the FIRST_CW_ARC_MOVE block with the feed, the second
// the plain block.
TEST(VectricJob, RadiusArcsComeInQuarterTurns) {
  const std::string p = post(std::string(kCoordinates) +
                             "VAR R = [Radius|A|R|1.3]\nVAR F = [F|C|F|1.0]\n"
                             "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                             "begin FIRST_CW_ARC_MOVE\n\"G2[X][Y][Radius][F]\"\n"
                             "begin CW_ARC_MOVE\n\"G2[X][Y][Radius]\"\n");
  Toolpath path;
  path.rapid(10, 0, 0).arc(0, 0, 0, -5, 0, 600, 1);  // a half circle clockwise around (5, 0)
  const Out out = job(p, path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(out.lines, (Lines{"G0X10.000Y0.000Z0.000", "G2X5.000Y-5.000R5.000F600", "G2X0.000Y0.000R5.000"}));
}

// Shows which block writes a tool change record, when it may go unwritten and when it is refused.
// What decides is whether the tool or the speed differs from those in force, and whether anything
// has been cut yet.
TEST(VectricJob, ToolChanges) {
  const std::string moves = std::string(kCoordinates) + "VAR S = [S|A|S|1.0]\n" +
                            "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                            "begin FEED_MOVE\n\"G1[X][Y][Z]\"\n";
  const char* const change = "begin TOOLCHANGE\n\"M6T[T][S]\"\n";
  const char* const segment = "begin NEW_SEGMENT\n\"SEG[S]\"\n";
  const char* const spindle = "begin SPINDLE_ON\n\"M3[S]\"\n";
  // result 0 stands for any successful call, whose real answer is not negative; an error code must
  // match exactly.
  struct Case {
    const char* name;
    std::string blocks;
    double speed, tool;
    bool before_cut;
    int32_t result;
    const char* line;  // the line written for the change, nullptr for none
  };
  // With another tool after a cut, the post needs a TOOLCHANGE block: NEW_SEGMENT alone cannot ask
  // for a new tool, so it is refused as well. With the same tool, NEW_SEGMENT is taken before
  // TOOLCHANGE, and a new speed can also be written by SPINDLE_ON. Without any of these, a new
  // speed is refused but an unchanged one needs no line.
  const Case cases[] = {
      {"another tool, change block", change, 12000, 2, false, 0, "M6T2S12000"},
      {"another tool, no change block", "", 12000, 2, false, MT_ETOOLCHANGE, nullptr},
      {"another tool, only a new segment", segment, 12000, 2, false, MT_ETOOLCHANGE, nullptr},
      {"another tool before any cut", "", 12000, 2, true, 0, nullptr},
      {"another tool before any cut, change block", change, 12000, 2, true, 0, "M6T2S12000"},
      // The header selected tool 1 at 18000: changing to it again is no change.
      {"the header's tool before any cut", change, 18000, 1, true, 0, nullptr},
      {"the header's tool, new speed, before any cut", change, 12000, 1, true, 0, "M6T1S12000"},
      {"same tool, new segment block", std::string(change) + segment, 12000, 1, false, 0,
       "SEGS12000"},
      {"same tool, change block only", change, 12000, 1, false, 0, "M6T1S12000"},
      {"same tool and speed, no block", "", 18000, 1, false, 0, nullptr},
      {"same tool, new speed, no block", "", 12000, 1, false, MT_ETOOLCHANGE, nullptr},
      {"same tool, new speed, spindle block", spindle, 12000, 1, false, 0, "M3S12000"},
  };
  for (const Case& c : cases) {
    Toolpath path;
    // The tool in force is job()'s default, tool 1 at 18000. Cases that are not before_cut add a
    // cut and a retract before the change.
    path.rapid(0, 0, 5);
    if (!c.before_cut) path.feed(0, 0, -1, 100).rapid(0, 0, 5);
    path.tool(c.speed, c.tool).rapid(10, 0, 5).feed(10, 0, -1, 100);
    const Out out = job(post(moves + c.blocks), path);
    if (c.result != 0) {
      EXPECT_EQ(out.result, c.result) << c.name;
      continue;
    }
    ASSERT_GE(out.result, 0) << c.name;
    // The change follows the last line before it: the first rapid, or the
    // retract after the cut.
    const std::string before = c.before_cut ? "G0X0.000Y0.000Z5.000" : "G0Z5.000";
    const auto at = std::find(out.lines.begin(), out.lines.end(), before);
    // The change is never the last line, as two moves follow it. Both conditions must hold before
    // at + 1 may be read.
    ASSERT_TRUE(at != out.lines.end() && at + 1 != out.lines.end()) << c.name;
    if (c.line != nullptr) {
      EXPECT_EQ(*(at + 1), c.line) << c.name;
    } else {
      // Nothing was written for the change, so the next line must already be the rapid to X10.
      // rfind with position 0 is a test for how the line starts.
      EXPECT_EQ((at + 1)->rfind("G0X10.000", 0), 0u) << c.name << ": " << *(at + 1);
    }
  }
}

// SPINDLE_ON is written after the header for an ordinary tool, is left out for a negative speed,
// and is left out for a laser, whose JET_TOOL_ON and JET_TOOL_OFF blocks switch the beam around
// the cuts instead.
TEST(VectricJob, SpindleOnFollowsTheHeaderUnlessLaserOrNegative) {
  const std::string p =
      post(std::string(kCoordinates) + "VAR S = [S|A|S|1.0]\nVAR P = [P|C|S|1.0|10.0]\n"
           "begin HEADER\n\"H\"\nbegin SPINDLE_ON\n\"M3[S]\"\n"
           "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\nbegin FEED_MOVE\n\"G1[X][Y][Z][P]\"\n"
           "begin JET_TOOL_ON\n\"M4[P]\"\nbegin JET_TOOL_OFF\n\"M5\"\nbegin FOOTER\n\"END\"\n");
  Toolpath cut;
  cut.rapid(0, 0, 1).feed(0, 0, 0, 100).feed(5, 0, 0, 100).rapid(5, 0, 1);
  // Without a laser power, [P] in the feed block writes nothing and the JET_TOOL blocks are not
  // used.
  EXPECT_EQ(job(p, cut).lines, (Lines{"H", "M3S18000", "G0X0.000Y0.000Z1.000", "G1Z0.000",
                                      "G1X5.000", "G0Z1.000", "END"}));
  EXPECT_EQ(job(p, cut, nullptr, nullptr, -1).lines,
            (Lines{"H", "G0X0.000Y0.000Z1.000", "G1Z0.000", "G1X5.000", "G0Z1.000", "END"}));

  // A laser toolpath: power 50 (written as S500 by the scale 10), the beam on
  // for each cut and off before each rapid and the footer; no spindle. [P]
  // has mode C: the controller keeps S500 while the beam is off.
  Toolpath laser;
  // The elements of a tool change are speed, tool and laser power. This one comes before the first
  // move, so the beam blocks apply to the whole path.
  laser.add(0, {0, 1, 50})
      .rapid(0, 0, 0)
      .feed(5, 0, 0, 100)
      .rapid(10, 0, 0)
      .feed(15, 0, 0, 100);
  EXPECT_EQ(job(p, laser).lines,
            (Lines{"H", "G0X0.000Y0.000Z0.000", "M4S500", "G1X5.000", "M5", "G0X10.000",
                   "M4", "G1X15.000", "M5", "END"}));
  // The plain export takes no power: element 2 of a tool change means nothing.
  int32_t len = -1, lines = -1;
  const int32_t plain = mt_gcode_vectric(p.c_str(), laser.kinds.data(), laser.moves.data(),
                                         laser.count(), 18000, 1, 5, nullptr, 0, &len, &lines);
  // MT_EBUFS is the success of a sizing call: the path was accepted and just the buffer is
  // missing.
  EXPECT_EQ(plain, MT_EBUFS);
}

// Covers three features of a post at once: the RETRACT_MOVE block taken for a rapid straight up, a
// dwell record written by its own block, and a spindle speed mapped to the machine's own range.
TEST(VectricJob, RetractsDwellsAndSpeedRange) {
  const std::string p = post(std::string(kCoordinates) +
                             "SPINDLE_SPEED_RANGE = 1 100 10000 27500\n"
                             "VAR S = [S|A|S|1.0]\nVAR DWELL = [DWELL|A|P|1.1]\n"
                             "begin HEADER\n\"M3[S]\"\n"
                             "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\nbegin FEED_MOVE\n\"G1[X][Y][Z]\"\n"
                             "begin RETRACT_MOVE\n\"R[Z]\"\nbegin DWELL_MOVE\n\"G4[DWELL]\"\n");
  Toolpath path;
  path.rapid(0, 0, 5).feed(0, 0, -1, 100).add(4, {1.5}).rapid(0, 0, 5).rapid(10, 0, 5);
  const Out out = job(p, path, nullptr, nullptr, 18000);
  // The mapping is linear: 1 + (18000 - 10000) / 17500 * 99 = 46.26, which S with no decimals
  // writes as 46.
  ASSERT_GE(out.result, 0);
  // 18000 rpm of 10000..27500 is 46 of 1..100.
  EXPECT_EQ(out.lines, (Lines{"M3S46", "G0X0.000Y0.000Z5.000", "G1Z-1.000", "G4P1.5", "RZ5.000",
                              "G0X10.000"}));
  // The plain export knows no dwell records.
  int32_t len = -1, lines = -1;
  // The same path that the job call wrote is refused here for its record of kind 4.
  EXPECT_EQ(mt_gcode_vectric(p.c_str(), path.kinds.data(), path.moves.data(), path.count(), 1,
                             1, 5, nullptr, 0, &len, &lines),
            MT_EKIND);
}

// A post that states feeds somewhere but not in its moves can run at one feed only. Once the feed
// changes there must be a block to say so, otherwise the program would go on at the old feed
// without notice, and the call answers MT_EFEED instead.
TEST(VectricJob, FeedsThePostCannotWriteAreRefused) {
  // Feeds only in the header and FEED_RATE_CHANGE, as ShopBot files set them.
  const std::string base = post(
      "VAR X = [X|A||1.1]\nVAR FC = [FC|A||1.2|0.0166]\nVAR FP = [FP|A||1.2|0.0166]\n"
      "begin HEADER\n\"MS,[FC],[FP]\"\nbegin FEED_MOVE\n\"M3,[X]\"\n");
  Toolpath steady, changing;
  steady.feed(1, 0, 0, 1200).feed(2, 0, 0, 1200);
  changing.feed(1, 0, 0, 1200).feed(2, 0, 0, 600);
  EXPECT_EQ(job(base, steady).lines, (Lines{"MS,19.92,", "M3,1.0", "M3,2.0"}));
  EXPECT_EQ(job(base, changing).result, MT_EFEED);
  // With a FEED_RATE_CHANGE block the new feed is written just before the move that needs it, and
  // not before the first move, whose feed the header has set.
  EXPECT_EQ(job(base + "begin FEED_RATE_CHANGE\n\"MS,[FC],[FP]\"\n", changing).lines,
            (Lines{"MS,19.92,", "M3,1.0", "MS,9.96,", "M3,2.0"}));
  // A post with no feed field anywhere sets its feeds on the machine.
  EXPECT_GE(job(post("VAR X = [X|A||1.1]\nbegin FEED_MOVE\n\"M3,[X]\"\n"), changing).result, 0);

  // Tool change records before the first move, for the header's tool or
  // another one: with no change block they write nothing, so the feeds the
  // header set stay in force, and the header sets those of the first cut.
  for (const double tool : {1.0, 2.0}) {
    Toolpath led;
    led.tool(18000, tool).feed(1, 0, 0, 1200).feed(2, 0, 0, 1200);
    EXPECT_EQ(job(base, led).lines, (Lines{"MS,19.92,", "M3,1.0", "M3,2.0"})) << tool;
  }
  // A change block that writes lines may set feeds of its own.
  Toolpath other;
  // After C9 the feed counts as unknown, even though it is still 1200. Without FEED_RATE_CHANGE
  // the job is refused; with it, the 19.92 line is written a second time after the change.
  other.tool(18000, 2).feed(1, 0, 0, 1200);
  EXPECT_EQ(job(base + "begin TOOLCHANGE\n\"C9\"\n", other).result, MT_EFEED);
  EXPECT_EQ(job(base + "begin TOOLCHANGE\n\"C9\"\nbegin FEED_RATE_CHANGE\n\"MS,[FC],[FP]\"\n",
                other).lines,
            (Lines{"MS,19.92,", "C9", "MS,19.92,", "M3,1.0"}));
}

TEST(VectricJob, JobInformationFillsTheFields) {
  const std::string p = post(std::string(kCoordinates) +
                             "SUBSTITUTE = \"([91])[93]\"\n"
                             "VAR XLENGTH = [XLENGTH|A||1.1]\nVAR ZMIN = [ZMIN|A||1.2]\n"
                             "VAR XMIN = [XMIN|A||1.1]\nVAR XMAX = [XMAX|A||1.1]\n"
                             "VAR YMAX = [YMAX|A||1.1]\n"
                             "begin HEADER\n\"[DATE] [TIME] ([TP_FILENAME]) [TOOLNAME]\"\n"
                             "\"[XLENGTH] x [YLENGTH] [ZMIN] [XMIN]..[XMAX] [YMAX] [unknown]\"\n"
                             "begin TOOLCHANGE\n\"T[T] [TOOLNAME]\"\n" + kMoveBlocks);
  Toolpath path;
  path.rapid(-50, -50, 5)  // rapids do not count for the extents
      .rapid(10, 0, 5)
      .feed(10, 0, -2, 100)
      .arc(0, 0, -2, -5, 0, 100, 0)  // a half circle up to Y 5
      .rapid(0, 0, 5)
      .tool(1000, 2)
      .feed(20, 0, -1, 100);
  const char* const info =
      "DATE=2026-12-25\n  time = 08:00 \nTP_FILENAME=part (1).nc\nTOOLNAME=End mill (6 mm)\n"
      "TOOLNAME:2=V-bit\nYLENGTH=300\nno equals sign\n=no name\n";
  const Out out = job(p, path, info);
  ASSERT_GE(out.result, 0);
  ASSERT_GE(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[0], "2026-12-25 08:00 (part [1].nc) End mill [6 mm]");
  // XLENGTH from the extents of the cut (0 to 20), YLENGTH as given.
  EXPECT_EQ(out.lines[1], "20.0 x 300 -2.00 0.0..20.0 5.0 ");
  EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "T2 V-bit"), out.lines.end());
  // A tool without a value of its own has the plain one again.
  Toolpath three = path;
  three.rapid(20, 0, 5).tool(1000, 3).feed(30, 0, -1, 100);
  const Out back = job(p, three, info);
  ASSERT_GE(back.result, 0);
  EXPECT_NE(std::find(back.lines.begin(), back.lines.end(), "T3 End mill [6 mm]"),
            back.lines.end());
  // Given values win over the extents.
  const Out given = job(p, path, "XLENGTH=600");
  ASSERT_GE(given.result, 0);
  EXPECT_EQ(given.lines[1], "600.0 x 5 -2.00 0.0..20.0 5.0 ");
}

TEST(VectricJob, ExtentsAreThoseOfTheCut) {
  const std::string p = post(std::string(kCoordinates) +
                             "VAR XMIN = [XMIN|A||1.1]\nVAR XMAX = [XMAX|A||1.1]\n"
                             "VAR YMIN = [YMIN|A||1.1]\nVAR YMAX = [YMAX|A||1.1]\n"
                             "VAR ZMIN = [ZMIN|A||1.1]\nVAR ZMAX = [ZMAX|A||1.1]\n"
                             "VAR ZLENGTH = [ZLENGTH|A||1.1]\n"
                             "begin HEADER\n\"[XMIN]..[XMAX] [YMIN]..[YMAX] [ZMIN]..[ZMAX] "
                             "[ZLENGTH]\"\n" + kMoveBlocks);
  struct Case {
    const char* name;
    Toolpath path;
    const char* header;
  };
  const Case cases[] = {
      {"down to the top, then cuts 3 deep",
       Toolpath().rapid(0, 0, 5).feed(0, 0, 0, 100).feed(0, 0, -3, 100).feed(10, 0, -3, 100)
           .rapid(10, 0, 5),
       "0.0..10.0 0.0..0.0 -3.0..0.0 3.0"},
      {"a plunge from safe height",
       Toolpath().rapid(0, 0, 5).feed(0, 0, -3, 100).feed(10, 0, -3, 100).rapid(10, 0, 5),
       "0.0..10.0 0.0..0.0 -3.0..-3.0 0.0"},
      {"a ramp from above the work",
       Toolpath().rapid(0, 0, 1).feed(10, 0, -2, 100).feed(20, 4, -2, 100),
       "0.0..20.0 0.0..4.0 -2.0..-2.0 0.0"},
      {"a helical circle down",
       Toolpath().rapid(10, 0, 5).feed(10, 0, -1, 100).arc(10, 0, -2, -5, 0, 100, 1),
       "0.0..10.0 -5.0..5.0 -2.0..-1.0 1.0"},
  };
  for (const Case& c : cases) {
    const Out out = job(p, c.path);
    ASSERT_GE(out.result, 0) << c.name;
    ASSERT_FALSE(out.lines.empty()) << c.name;
    EXPECT_EQ(out.lines[0], c.header) << c.name;
  }
}

TEST(VectricJob, ToolsUsedListsTheToolsThatCut) {
  const std::string p = post(std::string(kCoordinates) + "SUBSTITUTE = \"([91])[93]\"\n" +
                             "begin HEADER\n\"([TOOLS_USED])\"\n"
                             "begin TOOLCHANGE\n\"T[T]M6\"\n" + kMoveBlocks);
  Toolpath many;
  many.rapid(0, 0, 5).feed(0, 0, -1, 100).rapid(0, 0, 5)
      .tool(12000, 2).arc(0, 0, 5, 1, 0, 100, 1)
      .tool(12000, 3).rapid(5, 5, 5)  // never cuts
      .tool(18000, 1).feed(0, 0, -2, 100)
      .tool(9000, 4).feed(0, 0, -3, 100);
  Toolpath led;  // the header's tool never cuts
  led.tool(12000, 5).rapid(0, 0, 5).feed(0, 0, -1, 100);
  Toolpath idle;
  idle.rapid(0, 0, 5);
  struct Case {
    const char* name;
    const Toolpath& path;
    const char* info;
    const char* header;
  };
  const Case cases[] = {
      {"numbers", many, nullptr, "(T1, T2, T4)"},
      {"names where the job gives them", many, "TOOLNAME:2=V-bit (60)\nTOOLNAME:4=Drill",
       "(T1, T2 V-bit [60], T4 Drill)"},
      {"the plain name for tools without their own", many, "TOOLNAME=End mill\nTOOLNAME:2=V-bit",
       "(T1 End mill, T2 V-bit, T4 End mill)"},
      {"a first change before any cut", led, nullptr, "(T5)"},
      {"nothing cuts", idle, nullptr, "()"},
      {"given by the job", many, "TOOLS_USED=all of them", "(all of them)"},
  };
  for (const Case& c : cases) {
    const Out out = job(p, c.path, c.info);
    ASSERT_GE(out.result, 0) << c.name;
    ASSERT_FALSE(out.lines.empty()) << c.name;
    EXPECT_EQ(out.lines[0], c.header) << c.name;
  }
}

// A post that names a base takes from it what it does not state itself. Here the header, the X
// format and the first line number 7 are its own, while the line ending, the [N] format, the feed
// block and the footer come from the base.
TEST(VectricJob, BasePosts) {
  const std::string base =
      "LINE_ENDING = \"[10]\"\nLINE_NUMBER_START = 100\nVAR X = [X|A|X|1.1]\nVAR N = [N|A|N|1.0]\n"
      "begin HEADER\n\"base header\"\nbegin FEED_MOVE\n\"[N] G1[X]\"\nbegin FOOTER\n\"M30\"\n";
  const std::string derived =
      "POST_BASE = \"base.pp\"\nLINE_NUMBER_START = 7\nVAR X = [X|A|X|1.3]\n"
      "begin HEADER\n\"derived header\"\n";
  Toolpath path;
  path.feed(1, 0, 0, 100);
  EXPECT_EQ(job(derived, path, nullptr, base.c_str()).lines,
            (Lines{"derived header", "N7 G1X1.000", "M30"}));
  EXPECT_EQ(job(derived, path).result, MT_ENOBASE);
  // A base that names yet another base is refused too: just one level is resolved.
  const std::string chained = "POST_BASE = \"other.pp\"\n" + base;
  EXPECT_EQ(job(derived, path, nullptr, chained.c_str()).result, MT_ENOBASE);
  int32_t len = -1, lines = -1;
  // The plain export has no parameter for a base, so a derived post can never be written through
  // it, and len stays as the caller set it.
  EXPECT_EQ(mt_gcode_vectric(derived.c_str(), path.kinds.data(), path.moves.data(), path.count(),
                             1, 1, 5, nullptr, 0, &len, &lines),
            MT_ENOBASE);
  EXPECT_EQ(len, -1);
  // A base given to a post that names none plays no part.
  EXPECT_EQ(job(base, path, nullptr, derived.c_str()).lines,
            (Lines{"base header", "N100 G1X1.0", "M30"}));
}

// Switches the process locale for one test and restores it afterwards.
class VectricLocale : public ::testing::Test {
 protected:
  // gtest calls this after GTEST_SKIP or a failed assertion as well, so a changed locale does not
  // leak into the tests that follow.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  // Tries the names in order and stops at the first one installed. A name that fails leaves the
  // locale as it was, so false means nothing has changed.
  bool use(std::initializer_list<const char*> names) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    saved_ = old ? old : "C";
    for (const char* name : names) {
      if (std::setlocale(LC_ALL, name) != nullptr) return true;
    }
    return false;
  }
  std::string saved_;
};

// Under a comma locale, C functions such as strtod stop reading at the point in 0.5, and printf
// writes 3,75. The same job is therefore run before and after the switch, covering numbers from
// the post, the job information and the output.
TEST_F(VectricLocale, NumbersReadTheSameUnderACommaLocale) {
  const std::string p = post("SPINDLE_SPEED_RANGE = 0.5 100.5 0 1000\nVAR S = [S|A|S|1.1]\n"
                             "VAR X = [X|A|X|1.2|2.5]\nVAR ZMIN = [ZMIN|A||1.2]\n"
                             "begin HEADER\n\"[S] [ZMIN] [XLENGTH]\"\nbegin FEED_MOVE\n\"[X]\"\n");
  Toolpath path;
  path.feed(1.5, 0, -0.25, 100);
  const Out before = job(p, path, "XLENGTH=1.5", nullptr, 500);
  if (!use({"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})) {
    GTEST_SKIP() << "no comma-decimal locale installed";
  }
  const Out after = job(p, path, "XLENGTH=1.5", nullptr, 500);
  EXPECT_EQ(after.lines, before.lines);
  // Speed 500 lies halfway in 0..1000, which maps to 0.5 + 50 = 50.5, and X is 1.5 * 2.5 = 3.75.
  // Fixed texts are needed besides the comparison, which would also pass if both runs were wrong
  // in the same way.
  EXPECT_EQ(after.lines, (Lines{"S50.5 -0.25 1.5", "X3.75"}));
}

}  // namespace
