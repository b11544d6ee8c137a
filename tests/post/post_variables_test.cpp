/*
 * Checks how the lines of section 1000 become variables, by parsing short posts and looking at the
 * two lists string_vars and number_vars. The form of a line decides which list it joins, and its
 * value is then read by the rules of that kind. Further tests cover lines that declare nothing,
 * repeated names and very large numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "post/post_definition.h"

namespace {

using namespace std::string_literals;

// Only one of text and number is compared, depending on is_string; the other is a filler.
struct VarRow {
  const char* line;  // one line of section 1000
  bool is_string;
  const char* name;
  const char* text;  // string value
  double number;     // number value
};

// Each row is a post whose section 1000 holds one declaration.
TEST(PostVariables, KindNameAndValueForms) {
  // A quote right after the opening parenthesis, spaces and tabs aside, makes a string variable.
  // Values may stand in quotes or angle brackets, and a string also accepts a bare 7 as the text
  // "7". A line with a name but no usable value still declares the variable, with 0 or empty text.
  const VarRow rows[] = {
      {"feed = 1200", false, "feed", "", 1200.0},
      {"  _x1 = -2.5 ' comment", false, "_x1", "", -2.5},
      {"Z9=.5", false, "Z9", "", 0.0},               // strict form: ".5" is no number token
      {"depth = 3.", false, "depth", "", 3.0},
      {"n = \"12.5\"", false, "n", "", 12.5},        // quoted text read as a number
      {"n = \"abc\"", false, "n", "", 0.0},
      {"n = <x 7 y>", false, "n", "", 7.0},
      {"n = <>", false, "n", "", 0.0},
      {"n", false, "n", "", 0.0},
      {"n = 5 = 6", false, "n", "", 5.0},
      {"n = x = 6", false, "n", "", 6.0},            // the first "=" with a number after it
      {"n = x, 9", false, "n", "", 0.0},             // no value form at all
      {"n(\"x\")", true, "n", "", 0.0},              // string kind without a value
      {"s (\"File\") = \"part.nc\"", true, "s", "part.nc", 0.0},
      {"s ( \t\"File\") = <angle>", true, "s", "angle", 0.0},
      {"s (\"a\") = \"x;y=z\"", true, "s", "x;y=z", 0.0},
      {"s (\"a\") = \"open", true, "s", "", 0.0},
      {"s (\"a\") = 7", true, "s", "7", 0.0},
      {"s (\"a\") =\"\"", true, "s", "", 0.0},
      {"s (\"a\") = \"it's\"", true, "s", "", 0.0},    // the apostrophe starts a comment
      {"t (x \"y\") = \"q\"", false, "t", "", 0.0},   // "(" is not followed by a quote
      {"u=\"a\"b\" ", false, "u", "", 0.0},
      {"w = \"\"  = 3", false, "w", "", 0.0},        // quoted form wins, empty value
  };
  for (const auto& row : rows) {
    const auto def = mt::parse_post_definition("$1000\n"s + row.line + "\n");
    const std::string label = "line '"s + row.line + "'";
    if (row.is_string) {
      // The size must be settled before the first element is read.
      ASSERT_EQ(def.string_vars.size(), 1u) << label;
      EXPECT_TRUE(def.number_vars.empty()) << label;
      EXPECT_EQ(def.string_vars[0].name, row.name) << label;
      EXPECT_EQ(def.string_vars[0].value, row.text) << label;
    } else {
      ASSERT_EQ(def.number_vars.size(), 1u) << label;
      EXPECT_TRUE(def.string_vars.empty()) << label;
      EXPECT_EQ(def.number_vars[0].name, row.name) << label;
      EXPECT_EQ(def.number_vars[0].value, row.number) << label;
    }
  }
}

TEST(PostVariables, LinesWithoutANameDeclareNothing) {
  // A name starts with an ASCII letter or an underscore, so the digit, the "$", the missing names
  // and the UTF-8 bytes of the last line all rule a declaration out.
  const auto def = mt::parse_post_definition(
      "$1000\n9x = 1\n$LET y = 2\n' z = 3\n\n= 4\n(\"s\") = \"v\"\n\xc3\xa9t\xc3\xa9 = 5\n");
  EXPECT_TRUE(def.number_vars.empty());
  EXPECT_TRUE(def.string_vars.empty());
}

TEST(PostVariables, FirstSpellingKeptLaterValueWins) {
  // The number feed goes through 1200, 900 and 700 and ends at 600, because the second $1000 block
  // continues the first. The 5 in section 2000 is ignored. Variables keep the order in which they
  // first appeared.
  const auto def = mt::parse_post_definition(
      "$1000\nfeed = 1200\nFEED = 900\nname (\"N\") = \"a\"\nNAME (\"N\") = \"b\"\n"
      "Feed = 700\nspeed = 1\n$2000\nfeed = 5\n$1000\nfeed = 600\n");
  ASSERT_EQ(def.number_vars.size(), 2u);
  EXPECT_EQ(def.number_vars[0].name, "feed");
  EXPECT_EQ(def.number_vars[0].value, 600.0);
  EXPECT_EQ(def.number_vars[1].name, "speed");
  ASSERT_EQ(def.string_vars.size(), 1u);
  EXPECT_EQ(def.string_vars[0].name, "name");
  EXPECT_EQ(def.string_vars[0].value, "b");
}

TEST(PostVariables, StringAndNumberListsAreIndependent) {
  // Names are matched only within one list, so the string X neither replaces the number x nor
  // takes over its spelling.
  const auto def = mt::parse_post_definition("$1000\nx = 1\nX (\"t\") = \"s\"\nx = 2\n");
  ASSERT_EQ(def.number_vars.size(), 1u);
  EXPECT_EQ(def.number_vars[0].value, 2.0);
  ASSERT_EQ(def.string_vars.size(), 1u);
  EXPECT_EQ(def.string_vars[0].name, "X");
  EXPECT_EQ(def.string_vars[0].value, "s");
}

TEST(PostVariables, HugeNumbersAndOnlySection1000) {
  // The 400 nines exceed the range of a double, and the variable is kept with the value infinity.
  const auto def =
      mt::parse_post_definition("$999\na = 1\n$1000\nbig = " + std::string(400, '9') + "\n");
  ASSERT_EQ(def.number_vars.size(), 1u);
  EXPECT_EQ(def.number_vars[0].name, "big");
  EXPECT_TRUE(std::isinf(def.number_vars[0].value));
}

}  // namespace
