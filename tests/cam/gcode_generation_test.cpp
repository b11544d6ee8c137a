// Whole-program checks of rules that the other G-code tests leave open:
// retracts without a usable retract section, the decimal comma in header
// heights, the height a cycle leaves, failed cycles, and the skipped
// retract of a tool-length post.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cam/drilling.h"
#include "gcode_test_support.h"
#include "post/post_definition.h"

namespace {

using namespace gcode_test;

struct ProgramCase {
  const char* name;
  std::string post;
  std::vector<Record> records;
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  Settings settings = kSettings;
};

void expect_programs(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    const Generated g = generate(c.post, c.records, c.settings);
    EXPECT_GE(g.result, 0) << c.name;
    EXPECT_EQ(g.program, program(c.lines)) << c.name;
    EXPECT_EQ(g.messages, messages(c.messages)) << c.name;
  }
}

Settings with_safe_z(double safe_z) {
  Settings s = kSettings;
  s[0] = safe_z;
  return s;
}

const std::string kMoves =
    "$40\nG1 X[AX] Y[AY] Z[AZ]\n";

TEST(GcodeGeneration, RetractWithoutAUsableRetractSection) {
  expect_programs({
      {"no section 25: a line for every retract, one message",
       kMoves + "$20\nG0 X[AX] Y[AY]\n",
       {{3, {1, 1, -1}}, {1, {2, 2}}, {3, {2, 2, -1}}, {5, {3, 3}}},
       {"G0 Z5.000", "G1 X1.000 Y1.000 Z-1.000", "G0 Z5.000", "G0 X2.000 Y2.000",
        "G1 X2.000 Y2.000 Z-1.000", "G0 Z5.000"},
       {kRetractInserted}},
      {"empty section 25, rapid word of section 20",
       kMoves + "$25\n$20\nG00 X[AX] Y[AY]\n",
       {{3, {1, 1, -1}}},
       {"G00 Z5.000", "G1 X1.000 Y1.000 Z-1.000", "G00 Z5.000"},
       {kRetractInserted}},
      {"section 25 of a comment only",
       kMoves + "$25\n' lift\n$20\nG00 X[AX] Y[AY]\n",
       {{3, {1, 1, -1}}},
       {"G00 Z5.000", "G1 X1.000 Y1.000 Z-1.000", "G00 Z5.000"},
       {kRetractInserted}},
      {"section 25 with a height writes no extra line",
       kMoves + "$25\nG0 Z[ZS]\n$20\nG00 X[AX] Y[AY]\n",
       {{3, {1, 1, -1}}},
       {"G0 Z5.000", "G1 X1.000 Y1.000 Z-1.000", "G0 Z5.000"},
       {}},
  });
}

TEST(GcodeGeneration, HeaderHeightWithADecimalComma) {
  // Read as 4.5, Z4,5 is at a safe Z of 4.5; read as 4 it would be removed.
  expect_programs({
      {"Z4,5 at safe Z 4.5", "$10\nG0 Z4,5\n$25\nG0 Z[ZS]\n", {}, {"G0 Z4,5", "G0 Z4.500"}, {},
       with_safe_z(4.5)},
      {"Z 4,5 at safe Z 4.5", "$10\nG0 Z 4,5\n$25\nG0 Z[ZS]\n", {}, {"G0 Z 4,5", "G0 Z4.500"},
       {}, with_safe_z(4.5)},
      {"Z4,49 below safe Z 4.5", "$10\nG0 Z4,49\n$25\nG0 Z[ZS]\n", {}, {"G0 Z4.500"},
       {kHeaderLowRemoved}, with_safe_z(4.5)},
      {"Z4,5 with XY below safe Z 5", "$10\nG0 X1 Z4,5\n$25\nG0 Z[ZS]\n", {},
       {"G0 X1 Z4,5", "G0 Z5.000"}, {kHeaderLowWithXY}},
  });
}

const std::string kCyclePost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$200\nG80\n";

Record hole(double x, double y, double preference = 0) {
  return {6, {x, y, 0.5, x, y, -3, 100, preference}};
}

TEST(GcodeGeneration, FeedMoveAfterACycleEndsItAndRetractsFromTheRPlane) {
  expect_programs({
      {"G99 leaves the tool at the R plane",
       kCyclePost + "$100\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n",
       {hole(1, 1), {3, {2, 2, -1, 50}}},
       {"G0 Z5.000", "G99 G81 X1.000 Y1.000 Z-3.000 R0.500", "G80", "G0 Z5.000",
        "G1 X2.000 Y2.000 Z-1.000 F50", "G0 Z5.000"},
       {}},
      {"no retract mode: also at the R plane",
       kCyclePost + "$100\nG81 X[AX] Y[AY] Z[ZB] R[ZR]\n$50\nG2 X[AX] Y[AY] Z[AZ]\n",
       {hole(1, 1), {4, {2, 2, -1, 0, 1, 0, 0, 0, 0, 0, 50, 1}}},
       {"G0 Z5.000", "G81 X1.000 Y1.000 Z-3.000 R0.500", "G80", "G0 Z5.000",
        "G2 X2.000 Y2.000 Z-1.000", "G0 Z5.000"},
       {}},
      {"G98 leaves it at safe Z",
       kCyclePost + "$100\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n",
       {hole(1, 1), {3, {2, 2, -1, 50}}},
       {"G0 Z5.000", "G98 G81 X1.000 Y1.000 Z-3.000 R0.500", "G80",
        "G1 X2.000 Y2.000 Z-1.000 F50", "G0 Z5.000"},
       {}},
  });
}

TEST(GcodeGeneration, CycleLackingAValueIsPlungedAndNotChosenAgain) {
  // A cut leaves the tool low first; the failed hole retracts (25), moves
  // over the hole (20), plunges (40) and retracts (25); the next hole takes
  // G81, the next code of the peck order.
  const std::string drill = "$120\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n";
  const std::vector<std::string> plunged = {
      "G0 Z5.000",      "G1 X9.000 Y9.000 Z-1.000 F50",  "G0 Z5.000",
      "G0 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-3.000 F100", "G0 Z5.000",
      "G98 G81 X2.000 Y2.000 Z-3.000 R0.500", "G80"};
  const std::vector<Record> records = {{3, {9, 9, -1, 50}}, hole(1, 1, 1), hole(2, 2, 1)};
  struct Case {
    const char* name;
    const char* peck;  // the G83 line of the post
  } cases[] = {
      {"Q at the end of the line", "G98 G83 X[AX] Y[AY] Z[ZB] R[ZR] Q[PECK]"},
      {"Q before a space", "G98 G83 X[AX] Y[AY] Z[ZB] Q[PECK] R[ZR]"},
      {"Q before a comma", "G98 G83 X[AX] Y[AY] Z[ZB] Q[PECK],1 R[ZR]"},
      {"Q before a parenthesis", "G98 G83 X[AX] Y[AY] Z[ZB] R[ZR] (Q[PECK])"},
  };
  for (const Case& c : cases) {
    const std::string post = kCyclePost + drill + "$110\n" + c.peck + "\n";
    const Generated g = generate(post, records);
    EXPECT_EQ(g.program, program(plunged)) << c.name;
    EXPECT_EQ(g.messages, messages({"Post dung [PECK] chua ho tro.", kCycleLacksValue}))
        << c.name;
  }
  // With a value the peck cycle is used for both holes.
  const Generated ok =
      generate(kCyclePost + drill + "$110\nG98 G83 X[AX] Y[AY] Z[ZB] R[ZR] Q[ZP]\n", records);
  EXPECT_EQ(ok.program,
            program({"G0 Z5.000", "G1 X9.000 Y9.000 Z-1.000 F50", "G0 Z5.000",
                     "G98 G83 X1.000 Y1.000 Z-3.000 R0.500 Q2.000",
                     "G98 G83 X2.000 Y2.000 Z-3.000 R0.500 Q2.000", "G80"}));
  EXPECT_EQ(ok.messages, "");
}

TEST(GcodeGeneration, BlockLacksValue) {
  struct Case {
    std::vector<std::string> lines;
    size_t first;
    bool lacks;
  } cases[] = {
      {{"G81 X1 Y2 Z-3 R.5"}, 0, false},
      {{"G81 X1 Q"}, 0, true},
      {{"G81 Q X1"}, 0, true},
      {{"G81 Q,5"}, 0, true},
      {{"G81 Q-1 P+2 R.5 D0"}, 0, false},
      {{"G81 q AQ 1Q X1"}, 0, false},  // lower case, after a letter, after a digit
      {{"(Q)"}, 0, true},
      {{"X1", "Y"}, 0, true},
      {{"Y", "X1"}, 1, false},  // lines before the first index are not looked at
      {{"N~LN~ G81 X1"}, 0, false},
      {{"M3 S"}, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mt::block_lacks_value(c.lines, c.first), c.lacks)
        << c.lines.back() << " from " << c.first;
}

TEST(GcodeGeneration, ChooseDrillCycle) {
  auto cycle = [](int32_t section, const char* code, int32_t mode) {
    mt::DrillCycle c;
    c.section = section;
    c.next_section = 0;
    c.code = code;
    c.retract_mode = mode;
    return c;
  };
  struct Case {
    const char* name;
    std::vector<mt::DrillCycle> cycles;
    int32_t preference;
    std::set<int32_t> failed;
    int32_t chosen;
  } cases[] = {
      {"mode 0 before the first", {cycle(1, "G81", 1), cycle(2, "G81", 0)}, 0, {}, 1},
      {"first when none has mode 0", {cycle(1, "G81", 1), cycle(2, "G81", -1)}, 0, {}, 0},
      {"a failed mode 0 entry is passed over",
       {cycle(1, "G81", 0), cycle(2, "G81", 1), cycle(3, "G81", -1)}, 0, {0}, 1},
      {"all of a code failed: next code", {cycle(1, "G81", 0), cycle(2, "G82", 1)}, 0, {0}, 1},
      {"peck order", {cycle(1, "G82", 0), cycle(2, "G81", 0), cycle(3, "G73", 1)}, 1, {}, 2},
      {"drill order", {cycle(1, "G73", 0), cycle(2, "G83", 1)}, 0, {}, 1},
      {"other codes are never chosen", {cycle(1, "G85", 0), cycle(2, "G84", 0)}, 0, {}, -1},
      {"every cycle failed", {cycle(1, "G81", 0)}, 0, {0}, -1},
  };
  for (const Case& c : cases) {
    mt::PostDefinition post;
    post.drill_cycles = c.cycles;
    EXPECT_EQ(mt::choose_drill_cycle(post, c.preference, c.failed), c.chosen) << c.name;
  }
}

// Section 20 carries the tool length word, so the program start and every
// tool change leave the next approach to it, without a retract first.
const std::string kToolLengthPost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 G43 H[H] X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n";

TEST(GcodeGeneration, AnyCutBeforeTheFirstApproachCancelsTheSkippedRetract) {
  // A position record makes the next LinearFrom continue from it with a
  // feed move only; the rapid after that cut must lift the tool first.
  expect_programs({
      {"after the program start",
       kToolLengthPost,
       {{5, {1, 1}}, {2, {1, 1, 3, 4, -1, 50}}, {1, {5, 5}}},
       {"G0 Z5.000", "G1 X3.000 Y4.000 Z-1.000 F50", "G0 Z5.000", "G0 G43 H1 X5.000 Y5.000"},
       {}},
      {"after a tool change",
       kToolLengthPost,
       {{1, {1, 1}}, {0, {2, 0, 0}}, {5, {1, 1}}, {2, {1, 1, 3, 4, -1, 50}}, {1, {5, 5}}},
       {"G0 G43 H1 X1.000 Y1.000", "G1 X3.000 Y4.000 Z-1.000 F50", "G0 Z5.000",
        "G0 G43 H2 X5.000 Y5.000"},
       {}},
      {"a LinearFrom that approaches uses the skip",
       kToolLengthPost,
       {{2, {1, 1, 3, 4, -1, 50}}, {1, {5, 5}}},
       {"G0 G43 H1 X1.000 Y1.000", "G1 X3.000 Y4.000 Z-1.000 F50", "G0 Z5.000",
        "G0 G43 H1 X5.000 Y5.000"},
       {}},
  });
}

}  // namespace
