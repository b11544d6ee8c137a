// The message about a finished program that holds a word without a value,
// which a controller refuses to run.
#include <gtest/gtest.h>

#include <string>

#include "cam/program_check.h"
#include "gcode_test_support.h"

namespace {

using namespace gcode_test;

std::string message_for(int line, const std::string& text) {
  return "Chuong trinh co dia chi khong co gia tri o dong " + std::to_string(line) + ": " + text +
         " - may se bao loi, kiem tra post.";
}

TEST(GcodeProgramCheck, UnknownVariableAfterAnAddressIsReported) {
  const std::string post =
      "$20\nG0 X[AX] Y[AY]\n$25\nG0 Z[ZS]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[FEED]\n";
  const Generated g = generate(post, {{1, {10, 10}}, {3, {10, 10, -2, 500}}});
  ASSERT_GE(g.result, 0);
  EXPECT_EQ(g.program, program({"G0 Z5.000", "G0 X10.000 Y10.000", "G1 X10.000 Y10.000 Z-2.000 F",
                                "G0 Z5.000"}));
  EXPECT_EQ(g.messages, "Post dung [FEED] chua ho tro.\n" +
                            message_for(3, "G1 X10.000 Y10.000 Z-2.000 F"));
}

TEST(GcodeProgramCheck, WordsWithAndWithoutValues) {
  struct Case {
    const char* line;
    bool lacks;
  } cases[] = {
      {"G1 X10.000 Y10.000 Z-2.000 F", true},
      {"G1 X10 F M3", true},
      {"T M6", true},
      {"g1 x", true},
      {"G1X10Y", true},
      {"G1 X10 (F) ; Y", false},
      {"G0 Z 4.5", false},
      {"G1 X+1 Y-2 Z.5 F100", false},
      {"G1 X#1 Y[#2 + 1] Z#<depth>", false},
      {"o<drill> call", false},
      {"(MACHINE: ROUTER 3X)", false},
      {"%", false},
      {"M30", false},
      {"MSG \"A B\"", false},
      {"N10 G98 G81 X1.000 Y2.000 Z-3.000 R2.000 Q", true},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::string program = std::string("G0 Z5\n") + c.line + "\nM30\n";
    EXPECT_EQ(mt::valueless_word_message(program), c.lacks ? message_for(2, c.line) : "")
        << c.line;
  }
}

TEST(GcodeProgramCheck, OnlyTheFirstLineIsNamed) {
  EXPECT_EQ(mt::valueless_word_message("G1 X\nG1 Y\n"), message_for(1, "G1 X"));
  EXPECT_EQ(mt::valueless_word_message("G1 X1\nG1 Y"), message_for(2, "G1 Y"));
}

}  // namespace
