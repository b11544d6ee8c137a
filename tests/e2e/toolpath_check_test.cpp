// The checks of check_motions on programs written by hand: a program that
// cuts the moves passes, and each way of cutting them wrongly (spindle,
// speed, tool, feed, direction, motion) is caught.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/rs274_reader.h"
#include "e2e/toolpath_check.h"

namespace {

std::string replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" in the program";
  else text.replace(at, from.size(), to);
  return text;
}

const std::string kProgram =
    "G21 G90 G17\n"
    "T1 M6\n"
    "S10000 M3\n"
    "G0 X10 Y10 Z5\n"
    "G1 Z-1 F100\n"
    "G1 X20 F200\n"
    "G2 X30 Y10 I5 J0\n"
    "G0 Z5\n"
    "M5\n"
    "M2\n";

std::vector<e2e::ExpectedMove> expected() {
  auto move = [](e2e::Motion::Kind kind, double x, double y, double z, double feed,
                 const char* label) {
    e2e::ExpectedMove e;
    e.kind = kind;
    e.x = x, e.y = y, e.z = z, e.feed = feed;
    e.speed = 10000;
    e.tool = 1;
    e.label = label;
    return e;
  };
  std::vector<e2e::ExpectedMove> out = {
      move(e2e::Motion::Traverse, 10, 10, 5, -1, "rapid"),
      move(e2e::Motion::Feed, 10, 10, -1, 100, "plunge"),
      move(e2e::Motion::Feed, 20, 10, -1, 200, "cut"),
      move(e2e::Motion::Arc, 30, 10, -1, 200, "arc"),
      move(e2e::Motion::Traverse, 30, 10, 5, -1, "retract"),
  };
  out[3].cx = 25, out[3].cy = 10, out[3].rotation = -1;
  return out;
}

// The failure messages check_motions gives for a program, joined.
std::string failures_of(const std::string& program) {
  const e2e::Rs274Run run = e2e::run_rs274(program, "toolpath_check");
  EXPECT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << program;
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    e2e::check_motions(e2e::motions(run.commands), expected(), 5, 1e-3, program);
  }
  std::string text;
  for (int i = 0; i < results.size(); ++i) text += results.GetTestPartResult(i).message();
  return text;
}

TEST(ToolpathCheck, CatchesEveryWayOfCuttingTheMovesWrongly) {
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  struct Case {
    const char* name;
    std::string program;
    const char* failure;  // part of the failure message; "" for none
  } cases[] = {
      {"as asked", kProgram, ""},
      {"arc as chords", replace(kProgram, "G2 X30 Y10 I5 J0", "G1 X25 Y15\nG1 X30 Y10"), ""},
      {"spindle never started", replace(kProgram, "S10000 M3\n", "S10000\n"),
       "cut: the spindle is stopped"},
      {"spindle stopped before a cut", replace(kProgram, "G1 X20 F200", "M5\nG1 X20 F200"),
       "cut: the spindle is stopped"},
      {"spindle backwards", replace(kProgram, "S10000 M3", "S10000 M4"),
       "turning counter-clockwise"},
      {"other speed", replace(kProgram, "S10000 M3", "S9000 M3"), "plunge: spindle speed"},
      {"other tool", replace(kProgram, "T1 M6", "T2 M6"), "plunge: tool in the spindle"},
      {"other feed", replace(kProgram, "G1 X20 F200", "G1 X20 F150"), "cut: feed in force"},
      {"other direction", replace(kProgram, "G2 X30", "G3 X30"), "arc: direction"},
      {"chord the wrong way", replace(kProgram, "G2 X30 Y10 I5 J0", "G1 X25 Y5\nG1 X30 Y10"),
       "arc: a chord turns the wrong way"},
      {"rapid for a cut", replace(kProgram, "G1 X20 F200", "G0 X20"),
       "traverse in XY below safe height"},
      {"cut to another depth", replace(kProgram, "G1 X20 F200", "G1 X20 Z-2 F200"),
       "cut: expected a feed"},
      {"retract left out", replace(kProgram, "G0 Z5\n", ""), "retract: no traverse"},
  };
  for (const Case& c : cases) {
    const std::string failures = failures_of(c.program);
    if (*c.failure == '\0') {
      EXPECT_EQ(failures, "") << c.name;
    } else {
      EXPECT_NE(failures.find(c.failure), std::string::npos)
          << c.name << ": expected \"" << c.failure << "\", got:\n"
          << failures;
    }
  }
}

}  // namespace
