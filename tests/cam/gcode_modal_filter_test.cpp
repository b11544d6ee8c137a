// Dropping repeated modal words: the filter on its own, then in whole
// programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cam/modal_filter.h"
#include "gcode_test_support.h"

namespace {

using namespace gcode_test;

struct FilterCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
  // Positions in lines as given, before the filter removes any of them.
  std::vector<size_t> cycle_lines = {};
};

// Runs the filter on a copy, because it edits the lines in place. M and S are in none of the word
// lists, which is why M3 S100 is written again in the cases below; A is listed so that all-letter
// words such as AB have a known address.
std::vector<std::string> filter(const std::vector<std::string>& lines,
                                const std::vector<size_t>& cycle_lines = {}) {
  mt::PostDefinition post;
  post.motion_words = {"G0", "G1", "G2", "G3"};
  post.abs_words = {"A", "F", "X", "Y", "Z"};
  post.incr_words = {"I", "J"};
  std::vector<std::string> filtered = lines;
  mt::filter_modal_words(post, filtered, cycle_lines);
  return filtered;
}

// A line goes when nothing but placeholders is left of it: the second N~LN~ G0 X1 vanishes, while
// N~LN~ G0 X2 keeps its number and becomes N~LN~ X2. Cycle lines keep even their double spaces,
// yet a blank one is still removed.
TEST(GcodeModalFilter, Cases) {
  // Increments go when they are nearly zero, not when they repeat: I0.0004 is dropped and I0.0005
  // stays. J1e-5 and J-0e3 count as numbers and are dropped too, but I0abc, I0x0 and a bare J. do
  // not, so they are kept.
  const FilterCase cases[] = {
      {"repeated address values", {"G1 X1 Y1", "G1 X2 Y1"}, {"G1 X1 Y1", "X2"}},
      {"a line of repeats disappears", {"G1 X2", "G1 X2"}, {"G1 X2"}},
      {"values compare as text", {"G1 X1.0", "G1 X1.00"}, {"G1 X1.0", "X1.00"}},
      {"addresses and motion words in any case", {"G1 X1", "g1 x1", "g0 x1 y2"},
       {"G1 X1", "g0 y2"}},
      {"zero increments", {"G2 X5 Y5 I0 J2.5", "G2 X6 I0.0004 J1", "G2 X7 I0.0005 J-0.0001"},
       {"G2 X5 Y5 J2.5", "X6 J1", "X7 I0.0005"}},
      {"increments that are no plain number stay",
       {"G2 X1 I0abc J1e-5", "G2 X2 I0x0 J.", "G2 X3 I+.0 J-0e3"},
       {"G2 X1 I0abc", "X2 I0x0 J.", "X3"}},
      {"increments are not remembered", {"G2 X1 I1", "G2 X2 I1"}, {"G2 X1 I1", "X2 I1"}},
      {"letters only: all but the last letter are the address", {"G1 AB", "G1 AB", "G1 AC"},
       {"G1 AB", "AC"}},
      {"a single letter is no word", {"G1 X", "G1 X"}, {"G1 X", "X"}},
      {"other words stay", {"G1 X1 M3 S100", "G1 X1 M3 S100"}, {"G1 X1 M3 S100", "M3 S100"}},
      {"white space becomes one space", {"  G1\tX1   Y2 \r"}, {"G1 X1 Y2"}},
      {"blank lines go", {"", " \t ", "M30"}, {"M30"}},
      {"placeholder alone with a repeated motion word", {"G0 X1", "~LN~ G0"}, {"G0 X1"}},
      {"placeholder and a repeated word", {"N~LN~ G0 X1", "N~LN~ G0 X1"}, {"N~LN~ G0 X1"}},
      {"placeholder with news", {"N~LN~ G0 X1", "N~LN~ G0 X2"}, {"N~LN~ G0 X1", "N~LN~ X2"}},
      {"one motion word per line kept", {"G1 G1 X3"}, {"G1 X3"}},
      {"a change of motion word stays", {"G1 X1", "G0 X2", "G1 X3"}, {"G1 X1", "G0 X2", "G1 X3"}},
      {"cycle lines pass unchanged and reset the memory",
       {"G1 X1 Y1", "G81  X1 Y1 ", "", "G1 X1 Y1"},
       {"G1 X1 Y1", "G81  X1 Y1 ", "G1 X1 Y1"},
       {1, 2}},
      {"a blank cycle line still resets", {"G1 X1", "  ", "G1 X1"}, {"G1 X1", "G1 X1"}, {1}},
  };
  for (const FilterCase& c : cases)
    EXPECT_EQ(filter(c.lines, c.cycle_lines), c.expected) << c.name;
}

// A motion word counts as in force only when its line is written.
TEST(GcodeModalFilter, DroppedLineDoesNotChangeTheMotionWordInForce) {
  // The last case is the contrast: G1 X1 Y1 still has Y1 to say, so it is written as G1 Y1, G1
  // comes into force, and the next line needs only X2.
  const FilterCase cases[] = {
      // The feed move to X2 must not go out as a bare "X2" under G0.
      {"feed after a dropped feed line", {"G0 X1", "G1 X1", "G1 X2"}, {"G0 X1", "G1 X2"}},
      {"feed after a lone motion word", {"G0 X1", "G1", "G1 X2"}, {"G0 X1", "G1 X2"}},
      {"rapid after a dropped rapid line", {"G1 X1", "G0 X1", "G0 X3"}, {"G1 X1", "G0 X3"}},
      {"placeholder lines count as dropped", {"G0 X1", "N~LN~ G1 X1", "G1 X2"},
       {"G0 X1", "G1 X2"}},
      {"a written line sets the word", {"G0 X1", "G1 X1 Y1", "G1 X2"}, {"G0 X1", "G1 Y1", "X2"}},
  };
  for (const FilterCase& c : cases) EXPECT_EQ(filter(c.lines), c.expected) << c.name;
}

// The address is the run of letters at the start and the value is the rest, so ZS-1 gives ZS and
// -1. A token of letters only gives up its last letter as the value, which leaves a single letter
// without an address and so no word.
TEST(GcodeModalFilter, SplitAddress) {
  struct Case {
    const char* token;
    bool word;
    const char* address;
    const char* value;
  } cases[] = {{"X1.5", true, "X", "1.5"}, {"G83_F", true, "G", "83_F"}, {"ab", true, "a", "b"},
               {"ABC", true, "AB", "C"},   {"X", false, "", ""},         {"1X", false, "", ""},
               {"~LN~", false, "", ""},    {"ZS-1", true, "ZS", "-1"}};
  for (const Case& c : cases) {
    const auto w = mt::split_address(c.token);
    ASSERT_EQ(w.has_value(), c.word) << c.token;
    // Tokens that are no word end here, so their empty address and value in the table are never
    // compared.
    if (!w) continue;
    EXPECT_EQ(w->address, c.address) << c.token;
    EXPECT_EQ(w->value, c.value) << c.token;
  }
}

// Sections 500 and 502 supply the motion words and addresses whose repeats are dropped in the two
// programs below.
const std::string kFilterPost =
    "$500\nG0 G1\n$502\nX Y Z\n"
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ]\n"
    "$100\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n$101\nX[AX] Y[AY]\n"
    "$200\nG80\n";

TEST(GcodeModalFilter, FeedMoveAfterADroppedLineKeepsItsWordInAProgram) {
  // The first feed move goes nowhere (same point, the height of the
  // retract), so its line is dropped; the next feed move is still a feed.
  const Generated g = generate(kFilterPost, {{1, {1, 1}}, {3, {1, 1, 5}}, {3, {2, 1, 5}}});
  // The first feed line would be G1 X1.000 Y1.000 Z5.000, all known but the G1, so it goes. G0 is
  // then still in force, and the second feed has to write G1 before X2.000.
  EXPECT_EQ(g.program, program({"G0 Z5.000", "X1.000 Y1.000", "G1 X2.000"}));
}

TEST(GcodeModalFilter, CycleLinesMakeTheNextMoveRepeatItsWords) {
  const Generated g = generate(
      kFilterPost, {{1, {1, 1}}, {6, {1, 1, 0.5, 1, 1, -3, 100, 0}},
                    {6, {1, 2, 0.5, 1, 2, -3, 100, 0}}, {1, {1, 2}}, {1, {1, 2}}});
  // The hole lines are written whole, even where X1.000 repeats. After them the memory is empty,
  // so the rapid to the last hole's own position is written in full with G0; the same rapid once
  // more adds nothing and is dropped.
  EXPECT_EQ(g.program, program({"G0 Z5.000", "X1.000 Y1.000",
                                "G98 G81 X1.000 Y1.000 Z-3.000 R0.500", "X1.000 Y2.000", "G80",
                                "G0 X1.000 Y2.000"}));
}

}  // namespace
