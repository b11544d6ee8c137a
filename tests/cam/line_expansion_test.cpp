// Template lines and bracketed expressions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cam/line_expansion.h"
#include "cam/run_context.h"
#include "post/post_definition.h"

namespace {

using Numbers = std::vector<std::pair<std::string, double>>;
using Strings = std::vector<std::pair<std::string, std::string>>;

// Names are stored as given, while the expansion looks them up in upper case, so the tables must
// use upper-case names.
mt::RunContext make_context(const Numbers& numbers, const Strings& strings) {
  mt::RunContext ctx;
  for (const auto& [name, value] : numbers) ctx.numbers[name] = value;
  for (const auto& [name, value] : strings) ctx.strings[name] = value;
  return ctx;
}

struct LineCase {
  const char* line;
  Numbers numbers;
  Strings strings;
  const char* text;
};

// A bracket whose first name is a coordinate word prints with three decimals. Values without a
// formatter of their own, such as [2.5] or [T], print as whole numbers with ties going to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. A value that rounds to zero loses its minus sign. The
// first closing bracket ends the expression, which leaves the second one of [[AX]] as plain text.
TEST(ExpandLine, DefaultPost) {
  const mt::PostDefinition def;  // three coordinate decimals, "." separator
  const LineCase cases[] = {
      {"X[AX]", {{"AX", 1.23456}}, {}, "X1.235"},
      {"X[AX]", {{"AX", -0.0001}}, {}, "X0.000"},
      {"X[ax]", {{"AX", 1.0}}, {}, "X1.000"},  // names are upper-cased
      {"X[AX] Y[AY]", {{"AX", 1.0}, {"AY", 2.0}}, {}, "X1.000 Y2.000"},
      {"[AX][AY]", {{"AX", 1.0}, {"AY", 2.0}}, {}, "1.0002.000"},
      {"N[N] G0", {}, {}, "N~LN~ G0"},
      {"[n]", {}, {}, "~LN~"},
      {"[ N ]", {}, {}, "~LN~"},
      {"[NN]", {{"NN", 7.0}}, {}, "7"},
      {"a[ ]b", {}, {}, "ab"},
      {"a[]b", {}, {}, "ab"},
      {"[1+2]", {}, {}, "3"},
      {"[2.5]", {}, {}, "2"},
      {"[3.5]", {}, {}, "4"},
      {"[-2.5]", {}, {}, "-2"},
      {"X[AX", {{"AX", 1.0}}, {}, "X[AX"},  // no closing bracket: copied unchanged
      {"[AX] [AY", {{"AX", 1.0}}, {}, "1.000 [AY"},
      {"a]b", {}, {}, "a]b"},
      {"[[AX]]", {{"AX", 1.0}}, {}, "1.000]"},  // the inner text "[AX" names AX
      {"[2*AX+1]", {{"AX", 1.0}}, {}, "3.000"},  // the first name picks the formatter
      {"[1+AX]", {{"AX", 1.0}}, {}, "2.000"},
      {"[AX1]", {{"AX1", 1.0}}, {}, "1"},  // AX1 is no coordinate word
      {"[T]", {{"T", 3.6}}, {}, "4"},
      {"[R] [I] [J] [K]", {{"R", 1}, {"I", 2}, {"J", 3}, {"K", 4}}, {}, "1.000 2.000 3.000 4.000"},
      {"[ZB][ZR][ZS]", {{"ZB", 1}, {"ZR", 2}, {"ZS", 3}}, {}, "1.0002.0003.000"},
      {"[ZM][ZP][AI]", {{"ZM", 1}, {"ZP", 2}, {"AI", 3}}, {}, "1.0002.0003.000"},
      {"[AJ][CX][CY]", {{"AJ", 1}, {"CX", 2}, {"CY", 3}}, {}, "1.0002.0003.000"},
      {"[CZ][II][IJ]", {{"CZ", 1}, {"II", 2}, {"IJ", 3}}, {}, "1.0002.0003.000"},
      {"[AZ][OX][OY]", {{"AZ", 1}, {"OX", 2}, {"OY", 3}}, {}, "1.0002.0003.000"},
      {"[AY]", {{"AY", 1}}, {}, "1.000"},
      {"[X]", {{"X", 1.5}}, {}, "2"},  // X itself is not a coordinate word
      // Text variables replace a bracket that is a whole name.
      {"T[TOOL]", {}, {{"TOOL", "12 M6"}}, "T12 M6"},
      {"T[tool]", {}, {{"TOOL", "x"}}, "Tx"},
      {"[S]", {}, {{"S", "[AX]"}}, "[AX]"},  // replaced text is not expanded again
      {"[AX]", {{"AX", 1.0}}, {{"AX", "text"}}, "text"},  // strings come first
      // A name held only in strings counts as known inside an expression and
      // reads as 0 there.
      {"[TOOL+1]", {}, {{"TOOL", "x"}}, "1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const LineCase& c = cases[i];
    // A fresh context per row keeps messages and variables of one row out of the next.
    mt::RunContext ctx = make_context(c.numbers, c.strings);
    EXPECT_EQ(mt::expand_line(c.line, def, ctx), c.text) << "row " << i << ": " << c.line;
    // The rows use known names only, so a message means a lookup failed even where the text
    // happens to match.
    EXPECT_TRUE(ctx.messages.empty()) << "row " << i << ": " << c.line;
  }
}

// F and G83_F take the feed settings, S the spindle ones, and the plus sign goes to coordinates
// only. A spindle value is rounded to whole steps: 12345 is 123.45 steps of 100 and gives 12300,
// while [2*S] is 0.02 steps and gives 0. Steps send a tie to the even neighbour, but decimals
// round the tie 1.25 up to 1,3.
TEST(ExpandLine, PostWordSettings) {
  mt::PostDefinition def;
  def.coord_decimals = 2;
  def.plus_sign = true;
  def.decimal_separator = ',';
  def.feed_decimals = 1;
  // A step of 0 turns step rounding off, so 1234.56 is rounded by the decimals alone, to 1234,6.
  def.feed_step = 0.0;
  def.feed_max = 5000.0;
  def.spindle_decimals = 0;
  def.spindle_step = 100.0;
  // A maximum of 0 sets no cap; otherwise S12300 could not appear.
  def.spindle_max = 0.0;
  const LineCase cases[] = {
      {"X[AX]", {{"AX", 2.0}}, {}, "X+2,00"},
      {"X[AX]", {{"AX", -2.004}}, {}, "X-2,00"},
      {"X[AX]", {{"AX", -0.004}}, {}, "X+0,00"},
      {"F[F]", {{"F", 1234.56}}, {}, "F1234,6"},
      {"F[F]", {{"F", 9000.0}}, {}, "F5000,0"},
      {"F[g83_f]", {{"G83_F", 1.25}}, {}, "F1,3"},
      {"S[S]", {{"S", 12345.0}}, {}, "S12300"},
      {"S[S]", {{"S", 12350.0}}, {}, "S12400"},  // 123.5 steps: ties to even
      {"S[S/2]", {{"S", 500.0}}, {}, "S200"},    // 2.5 steps
      {"[F*2]", {{"F", 1.0}}, {}, "2,0"},
      {"[2*S]", {{"S", 1.0}}, {}, "0"},  // rate formatting with the step of 100
      {"[T]", {{"T", 2.5}}, {}, "2"},   // integers take no separator
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const LineCase& c = cases[i];
    mt::RunContext ctx = make_context(c.numbers, c.strings);
    EXPECT_EQ(mt::expand_line(c.line, def, ctx), c.text) << "row " << i << ": " << c.line;
  }
}

TEST(ExpandBracket, PostStringVariablesAreTheFallback) {
  mt::PostDefinition def;
  // Order matters: the first two names are equal without regard to case, and the earlier entry
  // wins.
  def.string_vars = {{"Tool_Name", "END MILL"}, {"TOOL_NAME", "second"}, {"Empty", ""}};
  struct Case {
    const char* inner;
    Strings strings;
    const char* text;
  } cases[] = {
      {"tool_name", {}, "END MILL"},      // compared without regard to case, first match
      {" TOOL_NAME ", {}, "END MILL"},
      {"TOOL_NAME", {{"TOOL_NAME", "mine"}}, "mine"},  // the run's strings come first
      {"empty", {}, ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    mt::RunContext ctx = make_context({}, cases[i].strings);
    // The argument is the text between the brackets; blanks around the name are ignored, as the
    // second row shows.
    EXPECT_EQ(mt::expand_bracket(cases[i].inner, def, ctx), cases[i].text) << "row " << i;
    EXPECT_TRUE(ctx.messages.empty()) << "row " << i;
  }
}

// A name in the run's strings reads as 0 inside an expression, but a post string variable is not
// known there. NAME+1 is therefore reported and expands to nothing instead of 1.
TEST(ExpandBracket, PostStringVariableOnlyForAWholeName) {
  mt::PostDefinition def;
  def.string_vars = {{"NAME", "text"}};
  mt::RunContext ctx;
  EXPECT_EQ(mt::expand_bracket("NAME+1", def, ctx), "");
  // Ends the test here if the list is empty, before its first element is read.
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0], "Post dung [NAME] chua ho tro.");
}

// An unknown first name empties the whole bracket and is reported; FOO*2 and Foo find FOO already
// recorded and stay silent. In [AX+BAR] the known AX comes first, so the expression is evaluated
// with BAR as 0 and printed as a coordinate.
TEST(ExpandBracket, UnknownNameIsReportedOncePerRun) {
  const mt::PostDefinition def;
  mt::RunContext ctx;
  ctx.numbers["AX"] = 1.0;
  EXPECT_EQ(mt::expand_line("X[foo] Y[AX]", def, ctx), "X Y1.000");
  EXPECT_EQ(mt::expand_line("[FOO*2] [Foo]", def, ctx), " ");
  EXPECT_EQ(mt::expand_line("[2*BAR+AX]", def, ctx), "");
  EXPECT_EQ(mt::expand_line("[AX+BAR]", def, ctx), "1.000");  // only the first name counts
  const std::vector<std::string> expected = {"Post dung [foo] chua ho tro.",
                                             "Post dung [BAR] chua ho tro."};
  EXPECT_EQ(ctx.messages, expected);
  // The set holds upper-case keys, used to spot repeats, while the messages keep the spelling of
  // the post.
  EXPECT_EQ(ctx.reported.size(), 2u);
  EXPECT_TRUE(ctx.reported.count("FOO"));
  EXPECT_TRUE(ctx.reported.count("BAR"));
}

// The first name is the first letter or underscore and what follows it, even
// inside a number such as 1e3.
TEST(ExpandBracket, FirstNameInsideANumber) {
  const mt::PostDefinition def;
  mt::RunContext ctx;
  // The scan passes over the digit 1 and takes e3 as a name, so 1e3 does not yield 1000.
  EXPECT_EQ(mt::expand_bracket("1e3", def, ctx), "");
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0], "Post dung [e3] chua ho tro.");
}

// The first three spellings share one key and raise one message; x_1 has its own key and raises
// the second.
TEST(ReportUnsupported, KeepsTheNameAsFirstWritten) {
  mt::RunContext ctx;
  mt::report_unsupported(ctx, "Speed");
  mt::report_unsupported(ctx, "SPEED");
  mt::report_unsupported(ctx, "speed");
  mt::report_unsupported(ctx, "x_1");
  const std::vector<std::string> expected = {"Post dung [Speed] chua ho tro.",
                                             "Post dung [x_1] chua ho tro."};
  EXPECT_EQ(ctx.messages, expected);
}

// The match is exact and case-sensitive, so a name has to be upper-cased before it is tested. A
// longer name such as AX1 does not match by its beginning, which is why [AX1] prints as an
// integer.
TEST(CoordinateWords, ExactlyTheTwentyOne) {
  for (const char* word : {"AX", "AY", "AZ", "OX", "OY", "R", "I", "J", "K", "ZB", "ZR",
                           "ZS", "ZM", "ZP", "AI", "AJ", "CX", "CY", "CZ", "II", "IJ"}) {
    EXPECT_TRUE(mt::is_coordinate_word(word)) << word;
  }
  for (const char* word : {"ax", "X", "Y", "Z", "F", "S", "A", "AX1", "IK", "", "ZZ"}) {
    EXPECT_FALSE(mt::is_coordinate_word(word)) << word;
  }
}

}  // namespace
