// Moves, tool changes and the retract to safe height, read off whole
// programs of small posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode_test_support.h"

namespace {

using namespace gcode_test;

// No start or end sections: a program is the start retract, the moves and
// the end retract when the tool ends low.
const std::string kMovePost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 X[AX] Y[AY] Z[AZ]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$50\nG2 X[AX] Y[AY] Z[AZ] I[I] J[J]\n"
    "$60\nG3 X[AX] Y[AY] Z[AZ] I[I] J[J]\n";

// The start retract already leaves the tool at the safe height of 5, so the first rapid adds
// nothing in front of itself. The cut to Z-2 puts the tool low, and the next rapid gets one G0
// Z5.000 before it. The program then ends at Z5, so no end retract follows.
TEST(GcodeMotion, RapidRetractsOnlyWhenTheToolIsLow) {
  const Generated g = generate(kMovePost, {{1, {1, 2}},
                                           {3, {1, 2, -2, 100}},
                                           {1, {3, 4}}});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X1.000 Y2.000 Z5.000",
                                "G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000",
                                "G0 X3.000 Y4.000 Z5.000"}));
  EXPECT_EQ(g.messages, "");
}

// Section 15 has to come after the end retract: the cut leaves the tool at Z-2, and the end
// section must run with the tool already lifted.
TEST(GcodeMotion, ProgramEndRetractsALowTool) {
  const Generated g = generate(kMovePost + "$15\n(END)\n", {{3, {1, 2, -2, 100}}});
  EXPECT_EQ(g.program,
            program({"G0 Z5.000", "G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000", "(END)"}));
}

// A record of type 5 lifts a low tool and stores X7 Y8 without writing a move to it. After the
// lift the tool is high, so the program end adds no second G0 Z5.000.
TEST(GcodeMotion, PositionOnlyRetracts) {
  const Generated low = generate(kMovePost, {{3, {1, 2, -2, 100}}, {5, {7, 8}}});
  EXPECT_EQ(low.program, program({"G0 Z5.000", "G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000"}));
  // The position counts for a following LinearFrom.
  const Generated then_from =
      generate(kMovePost, {{3, {1, 2, -2, 100}}, {5, {7, 8}}, {2, {7, 8, 9, 9, -1, 50}}});
  // The LinearFrom starts at 7,8, which matches the stored position, so the cut goes straight to
  // X9 Y9 Z-1 with no approach rapid. Its low end height brings the end retract back.
  EXPECT_EQ(then_from.program,
            program({"G0 Z5.000", "G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000",
                     "G1 X9.000 Y9.000 Z-1.000 F50", "G0 Z5.000"}));
  // The start retract has already reached the safe height, so the record itself writes nothing.
  const Generated at_safe = generate(kMovePost, {{5, {7, 8}}});
  EXPECT_EQ(at_safe.program, program({"G0 Z5.000"}));
}

// A record of type 2 carries its own start point. When that point lies within 1e-6 of the last
// known position the cut continues at depth; otherwise the tool is lifted if it is low, moved by
// rapid to the start point and only then fed. An offset of 2e-6 is too small for three decimals
// and still prints as X1.000, so the extra lines alone reveal the approach.
TEST(GcodeMotion, LinearFromContinuesOnlyFromTheLastPosition) {
  const std::vector<std::string> approach = {"G0 Z5.000", "G0 X1.000 Y2.000 Z5.000"};
  struct Case {
    const char* name;
    std::vector<Record> before;
    double start_x;
    std::vector<std::string> moves;  // lines between the start retract and the feed move
  } cases[] = {
      {"same point", {{3, {1, 2, -2, 100}}}, 1.0, {"G1 X1.000 Y2.000 Z-2.000 F100"}},
      {"within 1e-6", {{3, {1, 2, -2, 100}}}, 1.0 + 9e-7, {"G1 X1.000 Y2.000 Z-2.000 F100"}},
      {"beyond 1e-6",
       {{3, {1, 2, -2, 100}}},
       1.0 + 2e-6,
       {"G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000", "G0 X1.000 Y2.000 Z5.000"}},
      {"position unknown at start", {}, 1.0, {"G0 X1.000 Y2.000 Z5.000"}},
      {"after a tool change",
       {{3, {1, 2, -2, 100}}, {0, {2, 8000, 500}}},
       1.0,
       {"G1 X1.000 Y2.000 Z-2.000 F100", "G0 Z5.000", "G0 Z5.000", "G0 X1.000 Y2.000 Z5.000"}},
  };
  // In the tool change row one G0 Z5.000 lifts the tool before the change and the second follows
  // the change. The change also voids the position, so the approach is written although X and Y
  // match.
  for (const Case& c : cases) {
    std::vector<Record> records = c.before;
    records.push_back({2, {c.start_x, 2, 3, 4, -1, 50}});
    std::vector<std::string> expected = {"G0 Z5.000"};
    expected.insert(expected.end(), c.moves.begin(), c.moves.end());
    expected.push_back("G1 X3.000 Y4.000 Z-1.000 F50");
    expected.push_back("G0 Z5.000");
    EXPECT_EQ(generate(kMovePost, records).program, program(expected)) << c.name;
  }
}

// The last value of the arc record is tested for being nonzero, not for its sign: -1 and 0.5 give
// G2 as 1 does, and so does NaN, which compares unequal to zero. Negative zero equals zero and
// gives G3.
TEST(GcodeMotion, ArcDirectionChoosesTheSection) {
  struct Case {
    double direction;
    const char* word;
  } cases[] = {{1, "G2"}, {-1, "G2"}, {0.5, "G2"}, {kNaN, "G2"}, {0, "G3"}, {-0.0, "G3"}};
  for (const Case& c : cases) {
    const Generated g =
        generate(kMovePost, {{4, {1, 2, -1, 0.5, -0.5, 0, 0, 0, 0, 0, 100, c.direction}}});
    EXPECT_EQ(g.program, program({"G0 Z5.000",
                                  std::string(c.word) + " X1.000 Y2.000 Z-1.000 I0.500 J-0.500",
                                  "G0 Z5.000"}))
        << "direction " << c.direction;
  }
}

TEST(GcodeMotion, ArcSetsEveryArcVariable) {
  const std::string post =
      "$25\nG0 Z[ZS]\n"
      "$50\nG2 X[AX] Y[AY] Z[AZ] R[R] F[F] (I[I] J[J] II[II] IJ[IJ] C[CX] [CY] A[AI] [AJ])\n";
  const Generated g =
      generate(post, {{4, {1, 2, -1, 0.5, -0.5, 3, 10, 11, 12, 13, 700, 1}}});
  EXPECT_EQ(g.program,
            program({"G0 Z5.000",
                     "G2 X1.000 Y2.000 Z-1.000 R3.000 F700 (I0.500 J-0.500 II0.500 IJ-0.500 "
                     "C10.000 11.000 A12.000 13.000)",
                     "G0 Z5.000"}));
}

// COUNT25 prints before the $LET raises it, so the retract before the first change shows K2 and
// section 70 then shows K3. The next run of section 25 starts again at 1. The second change finds
// the tool high and adds no retract before section 70. CHANGE is 0 at the start and for the first
// change and 1 for the second, while H and OFS follow the tool number.
TEST(GcodeMotion, ToolChangeSetsToolVariablesAndCounters) {
  const std::string post =
      "$25\nG0 Z[ZS] (K[COUNT25])\n$LET COUNT25 = COUNT25 + 1\n"
      "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
      "$70\n(T[T] S[S] F[F] C[CHANGE] K[COUNT25])\n"
      "$80\n(80 C[CHANGE] H[H] O[OFS])\n";
  const Generated g = generate(post, {{3, {1, 1, -1, 100}},
                                      {0, {2, 8000, 500}},
                                      {0, {3, 9000, 600}},
                                      {3, {2, 2, -1, 100}}});
  EXPECT_EQ(g.program, program({"(80 C0 H1 O1)", "G0 Z5.000 (K1)",
                                "G1 X1.000 Y1.000 Z-1.000 F100",
                                "G0 Z5.000 (K2)", "(T2 S8000 F500 C0 K3)", "(80 C0 H2 O2)",
                                "G0 Z5.000 (K1)",
                                "(T3 S9000 F600 C1 K2)", "(80 C1 H3 O3)", "G0 Z5.000 (K1)",
                                "G1 X2.000 Y2.000 Z-1.000 F100", "G0 Z5.000 (K2)"}));
}

// The feed belongs to its record: the second cut writes F250 and does not inherit F100 across the
// rapid.
TEST(GcodeMotion, EachFeedMoveWritesItsOwnFeed) {
  const Generated g = generate(kMovePost, {{3, {1, 1, -1, 100}}, {1, {2, 2}}, {3, {3, 3, -1, 250}}});
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G1 X1.000 Y1.000 Z-1.000 F100", "G0 Z5.000",
                                "G0 X2.000 Y2.000 Z5.000", "G1 X3.000 Y3.000 Z-1.000 F250",
                                "G0 Z5.000"}));
}

// Section 20 carries the tool length word: the move after the program start
// and after each tool change makes the approach without a retract.
const std::string kToolLengthPost =
    "$25\nG0 Z[ZS]\n"
    "$20\nG0 G43 H[H] X[AX] Y[AY]\n"
    "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n";

TEST(GcodeMotion, ToolLengthWordSkipsTheFirstRetract) {
  const Generated g = generate(kToolLengthPost, {{1, {1, 1}}, {3, {1, 1, -1, 100}}, {1, {2, 2}}});
  EXPECT_EQ(g.program, program({"G0 G43 H1 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-1.000 F100",
                                "G0 Z5.000", "G0 G43 H1 X2.000 Y2.000"}));
}

TEST(GcodeMotion, ToolLengthPostKeepsTheHeaderHeight) {
  // Without a start retract the height the header leaves decides whether
  // the first retract is needed.
  const Generated high = generate("$10\nG0 Z10\n" + kToolLengthPost, {{5, {0, 0}}});
  // The Z10 of the header is above the safe height of 5, so the type 5 record has nothing to lift.
  EXPECT_EQ(high.program, program({"G0 Z10"}));
  const Generated unknown = generate("$10\n(START)\n" + kToolLengthPost, {{5, {0, 0}}});
  // A header without a Z word leaves the height unknown, which is handled like a low tool.
  EXPECT_EQ(unknown.program, program({"(START)", "G0 Z5.000"}));
}

// The single G0 Z5.000 lifts the tool before the change. With kMovePost a second one would follow
// the change; here the G43 approach with the new H2 takes its place.
TEST(GcodeMotion, ToolLengthPostSkipsTheRetractAfterAToolChange) {
  const Generated g =
      generate(kToolLengthPost, {{1, {1, 1}}, {3, {1, 1, -1, 100}}, {0, {2, 0, 0}}, {1, {2, 2}}});
  EXPECT_EQ(g.program, program({"G0 G43 H1 X1.000 Y1.000", "G1 X1.000 Y1.000 Z-1.000 F100",
                                "G0 Z5.000", "G0 G43 H2 X2.000 Y2.000"}));
}

TEST(GcodeMotion, FeedMoveBeforeTheFirstApproachCancelsTheSkippedRetract) {
  // A cut right after a tool change must not let the next rapid travel at
  // cutting depth.
  struct Case {
    const char* name;
    Record feed;
    const char* line;
  } cases[] = {
      {"linear", {3, {1, 1, -1, 100}}, "G1 X1.000 Y1.000 Z-1.000 F100"},
      {"arc", {4, {1, 1, -1, 0, 1, 0, 0, 0, 0, 0, 100, 1}}, "(ARC)"},
  };
  // If the skip granted by the tool change outlived the cut, the rapid to X2 Y2 would run at Z-1.
  // The arc section prints no Z word, so its row also shows that the retract does not depend on a
  // height in the written line.
  for (const Case& c : cases) {
    const Generated g =
        generate(kToolLengthPost + "$50\n(ARC)\n", {{0, {2, 0, 0}}, c.feed, {1, {2, 2}}});
    EXPECT_EQ(g.program, program({"G0 Z5.000", c.line, "G0 Z5.000", "G0 G43 H2 X2.000 Y2.000"}))
        << c.name;
  }
}

// Section 25 runs but sets no height, so a height line is added after M9 at each of the three
// retracts, while the message is raised once. The added line reads G00 here, where section 20
// writes G00, and G0 in the next test, whose post has no motion line.
TEST(GcodeMotion, MissingRetractSectionInsertsOneLineEachTimeAndOneMessage) {
  const std::string post =
      "$20\nG00 X[AX] Y[AY]\n"
      "$40\nG1 X[AX] Y[AY] Z[AZ]\n"
      "$25\nM9 ' writes no height\n";
  const Generated g = generate(post, {{3, {1, 1, -1}}, {1, {2, 2}}, {3, {2, 2, -1}}});
  EXPECT_EQ(g.program, program({"M9", "G00 Z5.000", "G1 X1.000 Y1.000 Z-1.000", "M9",
                                "G00 Z5.000", "G00 X2.000 Y2.000", "G1 X2.000 Y2.000 Z-1.000",
                                "M9", "G00 Z5.000"}));
  EXPECT_EQ(g.messages, kRetractInserted);
}

// The inserted height is formatted like a post coordinate: one decimal from $722, a plus sign from
// $510 and a comma from $515 turn 5 into +5,0.
TEST(GcodeMotion, InsertedRetractUsesThePostsCoordinateFormat) {
  const Generated g = generate("$722\n1\n$510\n1\n$515\n0\n");
  EXPECT_EQ(g.program, program({"G0 Z+5,0"}));
  EXPECT_EQ(g.messages, kRetractInserted);
}

TEST(GcodeMotion, RetractSectionWithAnyZWordIsEnough) {
  // "z" in lower case and a Z after a digit count; a Z after a letter or
  // without a value does not.
  struct Case {
    const char* line;
    bool inserted;
  } cases[] = {{"G0 z[ZS]", false}, {"G0Z[ZS]", false}, {"G0 Z .5", false}, {"G0 Z-1", false},
               {"G0 XZ5", true},    {"(Z)", true},      {"G0 Z", true}};
  for (const Case& c : cases) {
    const Generated g = generate(std::string("$25\n") + c.line + "\n");
    // The program keeps the section's line, so "G0 Z" is also a word
    // without a value (a message of its own after this one).
    EXPECT_EQ(g.messages.substr(0, g.messages.find('\n')), c.inserted ? kRetractInserted : "")
        << c.line;
  }
}

}  // namespace
