// Drill holes: canned cycles kept in force, preference orders, the plunge
// fallback and its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode_test_support.h"
#include "support/toolpath_csv.h"

namespace {

using namespace gcode_test;

// Builds posts from numbered sections, runs hole and move records through generate() and compares
// the program, and often the messages, with exact text. A hole comes out as the full line of a
// canned cycle, as the short next-hole line while that cycle is in force, or as a rapid and a
// plunge when no cycle is usable. Leaving a cycle writes section 200, then a retract if the tool
// was left below safe height. This base post holds no cycle, so alone it drives the plunge path.
const std::string kBasePost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$200\nG80\n";
const std::string kDrillSection = "$100\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n";
// Gives only the new position, so it is valid only after section 100 has put its G81 in force.
const std::string kNextHoleSection = "$101\nX[AX] Y[AY]\n";
const std::string kPeckSection = "$110\nG98 G83 X[AX] Y[AY] Z[ZB] R[ZR] Q[ZP] F[G83_F]\n";
const std::string kDrillPost = kBasePost + kDrillSection + kNextHoleSection + kPeckSection;

// A hole at (x, y): R plane 0.5, plunge at the hole, bottom -3, feed 100.
Record hole(double x, double y, double preference = 0) {
  // The first x, y pair is where the tool arrives and the second where the plunge ends; equal
  // pairs make the fallback plunge vertical. The last value is the preference for drilling or
  // pecking.
  return {6, {x, y, 0.5, x, y, -3, 100, preference}};
}

// The first hole starts the cycle and the next two use section 101. The feed record must end the
// cycle first, or its coordinates would be read as another hole. G98 left the tool at safe height,
// so no retract stands between G80 and G1.
TEST(GcodeDrilling, CycleStaysInForceAcrossHoles) {
  const Generated g = generate(kDrillPost, {hole(1, 1), hole(2, 1), hole(3, 1),
                                            {3, {3, 1, -1, 50}}});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100",
                                "X2.000 Y1.000", "X3.000 Y1.000", "G80",
                                "G1 X3.000 Y1.000 Z-1.000 F50", "G0 Z5.000"}));
  EXPECT_EQ(g.messages, "");
}

// G80 still comes once, after the last hole: repeating the full line does not end the cycle
// between holes.
TEST(GcodeDrilling, WithoutANextSectionEveryHoleRepeatsTheCycle) {
  const Generated g = generate(kBasePost + kDrillSection, {hole(1, 1), hole(2, 1)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100",
                                "G98 G81 X2.000 Y1.000 Z-3.000 R0.500 F100", "G80"}));
}

// Only the whole part of the preference counts, and only 1 asks for pecking: 1.99 becomes 1 and
// pecks, 0.9 becomes 0 and drills. The 1e300 cases cover values too large for an integer type,
// which must drill as well.
TEST(GcodeDrilling, PreferenceOrdersTheCodes) {
  const std::string peck = "G98 G83 X1.000 Y1.000 Z-3.000 R0.500 Q2.000 F100";
  const std::string drill = "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100";
  struct Case {
    double preference;
    const std::string* line;
  } cases[] = {{1, &peck},     {1.5, &peck},  {1.99, &peck}, {0, &drill},  {2, &drill},
               {0.9, &drill}, {-1, &drill}, {-1e300, &drill}, {1e300, &drill}};
  for (const Case& c : cases) {
    const Generated g = generate(kDrillPost, {hole(1, 1, c.preference)});
    EXPECT_EQ(g.program, program({"G0 Z5.000", *c.line, "G80"})) << c.preference;
  }
}

// In the cases with two cycles, section 100 writes only X and section 120 only Y, so the expected
// line shows which one was chosen. A G81 without G98 does not count as mode 0, so in the second
// case the earlier section wins.
TEST(GcodeDrilling, ChoiceAmongCyclesOfOneCode) {
  struct Case {
    const char* name;
    std::string sections;
    double preference;
    std::string line;  // "" when the hole is plunged
    bool ends_at_safe_z = false;  // G98: no retract after the cycle
  } cases[] = {
      {"retract mode 0 wins over the first",
       "$100\nG99 G81 X[AX] Z[ZB]\n$120\nG98 G81 Y[AY] Z[ZB]\n", 0, "G98 G81 Y1.000 Z-3.000",
       true},
      {"first when none has mode 0", "$100\nG99 G81 X[AX] Z[ZB]\n$120\nG81 Y[AY] Z[ZB]\n", 0,
       "G99 G81 X1.000 Z-3.000"},
      {"G73 before G81 for pecking", "$100\nG81 X[AX] Z[ZB]\n$120\nG73 Y[AY] Z[ZB]\n", 1,
       "G73 Y1.000 Z-3.000"},
      {"G83 before G73 for drilling", "$100\nG73 X[AX] Z[ZB]\n$120\nG83 Y[AY] Z[ZB]\n", 0,
       "G83 Y1.000 Z-3.000"},
      {"G82 last", "$100\nG82 X[AX] Z[ZB]\n", 1, "G82 X1.000 Z-3.000"},
      {"G85 never", "$100\nG85 X[AX] Z[ZB]\n", 0, ""},
      {"lower case is no cycle", "$100\ng81 X[AX] Z[ZB]\n", 0, ""},
  };
  for (const Case& c : cases) {
    const Generated g = generate(kBasePost + c.sections, {hole(1, 1, c.preference)});
    // Three endings are possible: a plunge needs its own rapid and retract, a G98 cycle ends with
    // G80 alone, and any other cycle needs a retract after G80.
    const std::vector<std::string> expected =
        c.line.empty()
            ? std::vector<std::string>{"G0 Z5.000", "G0 X1.000 Y1.000",
                                       "G1 X1.000 Y1.000 Z-3.000 F100", "G0 Z5.000"}
        : c.ends_at_safe_z ? std::vector<std::string>{"G0 Z5.000", c.line, "G80"}
                           : std::vector<std::string>{"G0 Z5.000", c.line, "G80", "G0 Z5.000"};
    EXPECT_EQ(g.program, program(expected)) << c.name;
    EXPECT_EQ(g.messages, c.line.empty() ? kNoDrillCycle : "") << c.name;
  }
}

TEST(GcodeDrilling, RetractModeDecidesTheHeightAfterAHole) {
  // G99 leaves the tool at the R plane, so the move after the cycle
  // retracts; G98 leaves it at safe height.
  const std::string g99 = kBasePost + "$100\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n";
  const std::string g98 = kBasePost + "$100\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n";
  const std::vector<Record> records = {hole(1, 1), {1, {4, 4}}};
  EXPECT_EQ(generate(g99, records).program,
            program({"G0 Z5.000", "G99 G81 X1.000 Y1.000 Z-3.000 R0.500", "G80", "G0 Z5.000",
                     "G0 X4.000 Y4.000"}));
  EXPECT_EQ(generate(g98, records).program,
            program({"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500", "G80",
                     "G0 X4.000 Y4.000"}));
}

// The second hole asks for pecking while G81 is in force, so G80 comes first, and the retract
// follows because G99 stopped at the R plane. The third hole repeats G83 in full: section 101
// continues the cycle of section 100, not that of section 110.
TEST(GcodeDrilling, ChangingCycleEndsTheOneInForce) {
  const std::string post = kBasePost + "$100\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n" +
                           kNextHoleSection + kPeckSection;
  const Generated g = generate(post, {hole(1, 1, 0), hole(2, 2, 1), hole(3, 3, 1)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G99 G81 X1.000 Y1.000 Z-3.000 R0.500 F100", "G80",
                                "G0 Z5.000", "G98 G83 X2.000 Y2.000 Z-3.000 R0.500 Q2.000 F100",
                                "G98 G83 X3.000 Y3.000 Z-3.000 R0.500 Q2.000 F100", "G80"}));
}

// After the change the retract is written again, although G98 had already left the tool at safe
// height, and the second hole starts the cycle in full instead of using section 101.
TEST(GcodeDrilling, ToolChangeEndsTheCycle) {
  const Generated g =
      generate(kDrillPost + "$70\nT[T] M6\n", {hole(1, 1), {0, {2, 0, 0}}, hole(2, 2)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100", "G80",
                                "T2 M6", "G0 Z5.000",
                                "G98 G81 X2.000 Y2.000 Z-3.000 R0.500 F100", "G80"}));
}

TEST(GcodeDrilling, PostWithoutCyclesPlungesEveryHoleAndSaysSoOnce) {
  // The first hole sets the two positions apart: the rapid goes to 1, 1 and the feed move ends at
  // 1.5, 1.25. The second asks for pecking, which changes nothing without a cycle.
  const Generated g = generate(kBasePost, {{6, {1, 1, 0.5, 1.5, 1.25, -3, 100, 0}},
                                           {6, {2, 2, 0.5, 2, 2, -4, 80, 1}}});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.500 Y1.250 Z-3.000 F100",
                                "G0 Z5.000", "G0 X2.000 Y2.000", "G1 X2.000 Y2.000 Z-4.000 F80",
                                "G0 Z5.000"}));
  EXPECT_EQ(g.messages, kNoDrillCycle);
}

// [PECK] expands to nothing and leaves Q bare, so the whole G83 line is dropped before any of it
// reaches the program. The second hole also prefers pecking but gets G81, because a cycle that
// failed once is out of the choice.
TEST(GcodeDrilling, CycleWithAnEmptyAddressFallsBackToPlunging) {
  const std::string post =
      kBasePost + kDrillSection + "$110\nG98 G83 X[AX] Y[AY] Z[ZB] R[ZR] Q[PECK] F[F]\n";
  const Generated g = generate(post, {hole(1, 1, 1), hole(2, 2, 1)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100",
                                "G0 Z5.000", "G98 G81 X2.000 Y2.000 Z-3.000 R0.500 F100",
                                "G80"}));
  EXPECT_EQ(g.messages, messages({"Post dung [PECK] chua ho tro.", kCycleLacksValue}));
}

TEST(GcodeDrilling, EmptyAddressAtTheEndOfALineCounts) {
  const std::string post = kBasePost + "$100\nG81 X[AX] Y[AY] Z[ZB] R[ZR] P[NONE]\n";
  const Generated g = generate(post, {hole(1, 1)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100",
                                "G0 Z5.000"}));
  EXPECT_EQ(g.messages, messages({"Post dung [NONE] chua ho tro.", kCycleLacksValue}));
}

// Section 100 worked for the first hole, yet a failure in its next-hole section rules out the
// whole cycle. G80 has to come before the fallback moves, which would otherwise run with the cycle
// still active.
TEST(GcodeDrilling, FailingNextHoleSectionEndsTheCycleInForce) {
  const std::string post =
      kBasePost + kDrillSection + "$101\nX[AX] Y[AY] K[REPEAT]\n";
  const Generated g = generate(post, {hole(1, 1), hole(2, 2), hole(3, 3)});
  // The failed cycle is not chosen again; the third hole has none left.
  EXPECT_EQ(g.program,
            program({"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100", "G80",
                     "G0 X2.000 Y2.000", "G1 X2.000 Y2.000 Z-3.000 F100", "G0 Z5.000",
                     "G0 X3.000 Y3.000", "G1 X3.000 Y3.000 Z-3.000 F100", "G0 Z5.000"}));
  EXPECT_EQ(g.messages,
            messages({"Post dung [REPEAT] chua ho tro.", kCycleLacksValue, kNoDrillCycle}));
}

TEST(GcodeDrilling, ValuesNextToAddressesAreEnough) {
  // Signs, points and digits count as values; lower case letters and
  // letters inside words are not addresses.
  const std::string post = kBasePost + "$100\nG81 X-1 Y+2 Z[ZB] R.5 xq AX S12\n";
  // The X in AX has no value after it, so taking it for an address would reject the cycle. The
  // line has no G98, hence the retract after G80.
  const Generated g = generate(post, {hole(1, 1)});
  EXPECT_EQ(g.program,
            program({"G0 Z5.000", "G81 X-1 Y+2 Z-3.000 R.5 xq AX S12", "G80", "G0 Z5.000"}));
  EXPECT_EQ(g.messages, "");
}

// With G43 in the rapid section, the program opens with that rapid instead of a retract, and the
// first hole gets it before its cycle so that the length offset is active. The second hole needs
// no rapid and goes straight to section 101.
TEST(GcodeDrilling, ToolLengthPostMovesOverTheFirstHole) {
  const std::string post = "$25\nG0 Z[ZS]\n$20\nG0 G43 H[H] X[AX] Y[AY]\n$200\nG80\n" +
                           kDrillSection + kNextHoleSection;
  const Generated g = generate(post, {hole(1, 1), hole(2, 2)});
  EXPECT_EQ(g.program, program({"G0 G43 H1 X1.000 Y1.000",
                                "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100", "X2.000 Y2.000",
                                "G80"}));
}

}  // namespace

namespace {

// A hole whose R plane, depth or feed differs from the cycle in force must
// not go out as the next-hole section's X and Y alone, or the controller
// drills it with the first hole's words.
TEST(GcodeDrilling, HoleWithOtherWordsRestatesThemWithTheCycleSection) {
  struct Case {
    const char* name;
    Record second;
    std::string second_line;
  } cases[] = {
      {"same words", hole(2, 1), "X2.000 Y1.000"},
      {"deeper", {6, {2, 1, 0.5, 2, 1, -8, 100, 0}},
       "G98 G81 X2.000 Y1.000 Z-8.000 R0.500 F100"},
      {"other feed", {6, {2, 1, 0.5, 2, 1, -3, 40, 0}},
       "G98 G81 X2.000 Y1.000 Z-3.000 R0.500 F40"},
      {"other R plane", {6, {2, 1, 2, 2, 1, -3, 100, 0}},
       "G98 G81 X2.000 Y1.000 Z-3.000 R2.000 F100"},
      {"peck, deeper", {6, {2, 1, 0.5, 2, 1, -20, 100, 1}},
       "G98 G83 X2.000 Y1.000 Z-20.000 R0.500 Q2.000 F100"},
  };
  for (const Case& c : cases) {
    const bool peck = c.second.d[7] == 1;
    const double preference = peck ? 1 : 0;
    const Generated g =
        generate(kDrillPost, {hole(1, 1, preference), c.second, hole(3, 1, preference)});
    const std::string first = peck ? "G98 G83 X1.000 Y1.000 Z-3.000 R0.500 Q2.000 F100"
                                   : "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100";
    const std::string third = peck ? "G98 G83 X3.000 Y1.000 Z-3.000 R0.500 Q2.000 F100"
                                   : "G98 G81 X3.000 Y1.000 Z-3.000 R0.500 F100";
    const bool same = std::string(c.name) == "same words";
    // No cycle end or retract between the holes: the cycle stays in force.
    EXPECT_EQ(g.program, program({"G0 Z5.000", first, c.second_line,
                                  same ? "X3.000 Y1.000" : third, "G80"}))
        << c.name;
    EXPECT_EQ(g.messages, "") << c.name;
  }
}

// The holes of the issue: -8, then -15 at F100, then -3 with R5, all in one
// cycle of the sample router post; and pecks to -8 then -20.
TEST(GcodeDrilling, RouterPostDrillsEveryHoleToItsOwnDepth) {
  const std::string post = test_support::read_file(std::string(MT_SOURCE_DIR) +
                                                   "/examples/gcode/router.post");
  ASSERT_FALSE(post.empty());
  const Generated g = generate(post, {{6, {10, 10, 2, 10, 10, -8, 300, 0}},
                                      {6, {20, 10, 2, 20, 10, -15, 100, 0}},
                                      {6, {30, 10, 5, 30, 10, -3, 100, 0}},
                                      {6, {40, 10, 2, 40, 10, -8, 300, 1}},
                                      {6, {50, 10, 2, 50, 10, -20, 300, 1}}});
  for (const char* line : {"G98 G81 X10.000 Y10.000 Z-8.000 R2.000 F300",
                           "G98 G81 X20.000 Y10.000 Z-15.000 R2.000 F100",
                           "G98 G81 X30.000 Y10.000 Z-3.000 R5.000 F100",
                           "G98 G83 X40.000 Y10.000 Z-8.000 R2.000 Q2.000 F300",
                           "G98 G83 X50.000 Y10.000 Z-20.000 R2.000 Q2.000 F300"})
    EXPECT_NE(g.program.find(line), std::string::npos) << line << "\n" << g.program;
}

}  // namespace

namespace {

// A cycle section whose statements write no program line for a hole has
// not drilled it: the hole is plunged like one whose cycle lacks a value,
// and the cycle is not used again.
TEST(GcodeDrilling, CycleThatWritesNoLineFallsBackToPlunging) {
  const std::string plunge_2 = "G0 X2.000 Y2.000";
  const std::string plunge_2_down = "G1 X2.000 Y2.000 Z-3.000 F100";
  struct Case {
    const char* name;
    std::string sections;
    std::vector<std::string> program;
    std::string messages;
  } cases[] = {
      {"condition skips the first hole's line",
       "$100\n$IF ZB < -10\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n$ENDIF\n" +
           kNextHoleSection,
       {"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100", "G0 Z5.000",
        plunge_2, plunge_2_down, "G0 Z5.000"},
       messages({kCycleWritesNothing, kNoDrillCycle})},
      {"condition skips the next hole's line",
       kDrillSection + "$101\n$IF AX < 2\nX[AX] Y[AY]\n$ENDIF\n",
       {"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500 F100", "G80", plunge_2,
        plunge_2_down, "G0 Z5.000"},
       kCycleWritesNothing},
      {"only a comment", "$100\n(G81 Z[ZB])\n",
       {"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100", "G0 Z5.000",
        plunge_2, plunge_2_down, "G0 Z5.000"},
       messages({kCycleWritesNothing, kNoDrillCycle})},
      {"only a line number",
       "$100\nN[N]\n$IF 0\nG81 X[AX] Y[AY] Z[ZB]\n$ENDIF\n$710\n0\n",
       {"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100", "G0 Z5.000",
        plunge_2, plunge_2_down, "G0 Z5.000"},
       messages({kCycleWritesNothing, kNoDrillCycle})},
  };
  for (const Case& c : cases) {
    const Generated g = generate(kBasePost + c.sections, {hole(1, 1), hole(2, 2)});
    EXPECT_EQ(g.program, program(c.program)) << c.name;
    EXPECT_EQ(g.messages, c.messages) << c.name;
  }
}

// The first cycle of the order writes nothing for the hole; the next one
// drills it.
TEST(GcodeDrilling, CycleThatWritesNoLineGivesWayToTheNextCode) {
  const std::string post =
      kBasePost + "$100\n$IF ZB < -10\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n$ENDIF\n" +
      kPeckSection;
  const Generated g = generate(post, {hole(1, 1), hole(2, 2)});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100",
                                "G0 Z5.000", "G98 G83 X2.000 Y2.000 Z-3.000 R0.500 Q2.000 F100",
                                "G80"}));
  EXPECT_EQ(g.messages, kCycleWritesNothing);
}

}  // namespace
