// The tool's check for address letters without a value in a program.
#include <gtest/gtest.h>

#include <string>

#include "program_words.h"

namespace moltra {
namespace {

struct Case {
  const char* name;
  const char* program;
  size_t line;    // 0: nothing found
  char letter;
  size_t lines;
};

const Case cases[] = {
    {"feed word at the end", "G1 X10.000 Y10.000 Z-2.000 F\n", 1, 'F', 1},
    {"letter before another word", "G0 X Y10\n", 1, 'X', 1},
    {"letter before blanks at the end", "G1 X1 F \t\r\n", 1, 'F', 1},
    {"letters run together", "G0 XY10.5\n", 1, 'X', 1},
    {"lower case", "g1 x10 f\n", 1, 'f', 1},
    {"later lines counted", "%\nG0 X1\nG1 Z\nG1 X2 F\nM30\n", 3, 'Z', 2},
    {"last line without a line feed", "G0 X1\nM", 2, 'M', 1},
    {"letter after a comment", "G1 X1 (FEED) F\n", 1, 'F', 1},
    {"values of every kind", "N10 G1 X-1.5 Y+2 Z.5 F1200\n", 0, 0, 0},
    {"blanks between letter and number", "G1 X 10 Y\t-5\n", 0, 0, 0},
    {"no blanks at all", "G1X10Y20Z-3F900\n", 0, 0, 0},
    {"comments in parentheses", "(MACHINE: )\n(FEED F AND X)\n", 0, 0, 0},
    {"comment after a semicolon", "G0 X10 ; F not given here\n", 0, 0, 0},
    {"unclosed comment", "G0 X1 (F\n", 0, 0, 0},
    {"program marks", "%\n  %\n", 0, 0, 0},
    {"parameters and expressions", "G1 X#1 Y#<_y> F[#2*2]\n#1=5\n", 0, 0, 0},
    {"macro words", "IF [#1 GT 2] GOTO 10\nWHILE [#1 LT 5] DO1\nEND1\n", 0, 0, 0},
    {"subprogram words", "o100 sub\no100 endsub\nO<cut> call\n", 0, 0, 0},
    {"empty lines", "\n\n\r\n", 0, 0, 0},
    {"empty program", "", 0, 0, 0},
};

TEST(ProgramWords, FindsLettersWithoutValue) {
  for (const Case& c : cases) {
    auto found = first_word_without_value(c.program);
    if (c.line == 0) {
      EXPECT_FALSE(found) << c.name << ": line " << (found ? found->line : 0);
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->line, c.line) << c.name;
    EXPECT_EQ(found->letter, c.letter) << c.name;
    EXPECT_EQ(found->lines, c.lines) << c.name;
  }
}

TEST(ProgramWords, GivesTheWholeLine) {
  auto found = first_word_without_value("G0 X1\nG1 X10.000 Y10.000 Z-2.000 F\nM30\n");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->text, "G1 X10.000 Y10.000 Z-2.000 F");
}

}  // namespace
}  // namespace moltra
