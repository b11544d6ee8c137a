/*
 * Feeds small post texts to mt::parse_post_definition and compares the sections, settings and word
 * lists it returns with expected values. The first tests fix how text splits into lines and how
 * "$n" headers gather those lines into sections. The later ones build on that and check what is
 * read from particular numbered sections, chiefly through their first value line. The last two use
 * unusual bytes and large input. Each test parses its own text, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "post/post_definition.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
using Sections = std::map<int32_t, Lines>;

// The lines of a text, as the section a header before them collects them.
TEST(PostLines, LineEndsAndTheLastLine) {
  struct Row {
    std::string text;
    Lines lines;
  };
  // A line feed, a carriage return and the pair "\r\n" each end one line. So "A\n\rB" has an empty
  // line in the middle, since "\n\r" is two ends, while "\r\r\n" is two ends and not three. An end
  // after the last line adds no further empty line. The last row needs the s suffix, because a
  // plain literal would stop at its NUL byte.
  const Row rows[] = {
      {"", {}},
      {"A\n", {"A"}},
      {"A", {"A"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
      {"A\n\rB", {"A", "", "B"}},
      {"\n\n", {"", ""}},
      {"\r\r\n", {"", ""}},
      {"A\n \t", {"A", " \t"}},
      {"x\0y\nz"s, {"x\0y"s, "z"}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // The header puts the row's text into section 1. The section exists even for empty text, which
    // the count check proves before at() is used.
    const mt::PostDefinition def = mt::parse_post_definition("$1\n" + rows[i].text);
    ASSERT_EQ(def.sections.count(1), 1u) << "row " << i;
    EXPECT_EQ(def.sections.at(1), rows[i].lines) << "row " << i;
  }
}

TEST(PostSections, HeadersEndingsAndDroppedLines) {
  struct Row {
    const char* name;
    std::string text;
    Sections sections;
  };
  // A header number must not run into a letter or underscore, so "$13'x" opens section 13 but
  // "$20_x" stays a line of section 10. After a section-ending line such as "$-----" lines belong
  // nowhere until the next header. Saturation makes $99999999999 and $2147483647 the same section,
  // which then collects both A and B.
  const Row rows[] = {
      {"lines before the first header are dropped",
       "junk\n$10\nA\n", {{10, {"A"}}}},
      {"lines are kept raw, blank ones too",
       "$10\n  G0 X1 ' rapid  \n\n\t\n", {{10, {"  G0 X1 ' rapid  ", "", "\t"}}}},
      {"header after leading space, text after the number ignored",
       " \t$12 start\nA\n$13'x\nB\n$14-\nC\n", {{12, {"A"}}, {13, {"B"}}, {14, {"C"}}}},
      {"a letter, digit run or underscore after $n is no header",
       "$10\n$20abc\n$ 20\n$20_x\n$\n", {{10, {"$20abc", "$ 20", "$20_x", "$"}}}},
      {"leading zeros", "$0020\nA\n", {{20, {"A"}}}},
      {"a header with no lines opens an empty section", "$5\n$6\nA\n", {{5, {}}, {6, {"A"}}}},
      {"repeated header collects both blocks in order",
       "$20\nA\n$30\nB\n$20\nC\n", {{20, {"A", "C"}}, {30, {"B"}}}},
      {"section-ending lines close the section",
       "$10\nA\n$-----\nlost\n  $=====\nlost too\n$11\nB\n", {{10, {"A"}}, {11, {"B"}}}},
      {"numbers beyond int32 saturate",
       "$99999999999\nA\n$2147483647\nB\n", {{2147483647, {"A", "B"}}}},
      {"$-5 is a section-ending line, not a header", "$1\n$-5\nA\n", {{1, {}}}},
  };
  for (const auto& row : rows) {
    // Comparing whole maps also catches a section that should not have been opened.
    EXPECT_EQ(mt::parse_post_definition(row.text).sections, row.sections) << row.name;
  }
}

TEST(PostSections, LineEndStylesGiveTheSameSections) {
  const std::string lf = "$10\nG0\n\nX1\n$20\nY2";
  std::string crlf;
  std::string cr;
  for (char c : lf) {
    // Both branches must be strings here, because a line feed turns into two characters.
    crlf += c == '\n' ? "\r\n"s : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  // The "\r\r" after G0 supplies the blank line that "\n\n" gives in the first text.
  std::string mixed = "$10\r\nG0\r\rX1\n$20\rY2";
  const Sections expected = {{10, {"G0", "", "X1"}}, {20, {"Y2"}}};
  for (const std::string& text : {lf, crlf, cr, mixed}) {
    EXPECT_EQ(mt::parse_post_definition(text).sections, expected);
  }
}

TEST(PostSections, ValueLineAndText) {
  // In section 1 the comment line, the blank lines and the "$ statement" line carry no value, so
  // the value line is the one after them, with its comment cut and its spaces trimmed. Section 2
  // holds only a comment, section 3 has no lines and section 4 does not exist; all three count as
  // having no value.
  const auto def = mt::parse_post_definition(
      "$1\n' only a comment\n\n   \n$ statement\n  first ' note\nsecond\n\n third \n"
      "$2\n'x\n$3\n");
  EXPECT_EQ(mt::section_value_line(def, 1), "first");
  EXPECT_TRUE(mt::section_has_value(def, 1));
  // The text joins every content line with line feeds and drops the blank line between second and
  // third.
  EXPECT_EQ(mt::section_text(def, 1), "first\nsecond\nthird");
  EXPECT_EQ(mt::section_value_line(def, 2), "");
  EXPECT_FALSE(mt::section_has_value(def, 2));
  EXPECT_EQ(mt::section_text(def, 2), "");
  EXPECT_FALSE(mt::section_has_value(def, 3));
  EXPECT_FALSE(mt::section_has_value(def, 4));
  EXPECT_EQ(mt::section_text(def, 4), "");
}

TEST(PostSettings, EmptyTextGivesEveryDefault) {
  const auto def = mt::parse_post_definition("");
  EXPECT_TRUE(def.sections.empty());
  EXPECT_EQ(def.coord_decimals, 3);
  EXPECT_EQ(def.int_721, 0);
  EXPECT_EQ(def.feed_decimals, 0);
  EXPECT_EQ(def.spindle_decimals, 0);
  EXPECT_EQ(def.decimal_separator, '.');
  EXPECT_FALSE(def.plus_sign);
  EXPECT_EQ(def.feed_max, 0.0);
  EXPECT_EQ(def.spindle_max, 0.0);
  EXPECT_EQ(def.feed_step, 0.0);
  EXPECT_EQ(def.spindle_step, 0.0);
  // The default of -1 keeps a missing section 510 or 515 style setting apart from an explicit 0,
  // which is also a legal value here.
  EXPECT_EQ(def.line_numbering, -1);
  EXPECT_EQ(def.line_number_digits, 0);
  EXPECT_EQ(def.line_number_start, 1);
  EXPECT_EQ(def.line_number_step, 1);
  EXPECT_FALSE(def.flag_530);
  EXPECT_EQ(def.real_532, 0.0);
  EXPECT_FALSE(def.flag_525);
  EXPECT_FALSE(def.has_50_and_60);
  EXPECT_FALSE(def.tool_length_in_20_21);
  EXPECT_TRUE(def.motion_words.empty());
  EXPECT_TRUE(def.abs_words.empty());
  EXPECT_TRUE(def.incr_words.empty());
  EXPECT_TRUE(def.string_vars.empty());
  EXPECT_TRUE(def.number_vars.empty());
  EXPECT_TRUE(def.drill_cycles.empty());
}

TEST(PostSettings, IntegerSettingsReadTheFirstValueLineOnly) {
  struct Row {
    const char* body;  // lines of section 722
    int32_t coord_decimals;
  };
  // The number may follow other text, as in "decimals -2", but the search does not move on to a
  // later line once a value line is found. Values beyond int32 are clamped, not wrapped.
  const Row rows[] = {
      {"  4 ' four decimals\n", 4},
      {"abc\n2\n", 3},            // the first content line holds no digit
      {"'only a comment\n\n5\n", 5},
      {"$LET x = 1\n6\n", 6},     // statements are no value lines
      {"", 3},
      {"decimals -2\n", -2},
      {"99999999999\n", 2147483647},
  };
  for (const auto& row : rows) {
    const auto def = mt::parse_post_definition("$722\n"s + row.body);
    EXPECT_EQ(def.coord_decimals, row.coord_decimals) << "body '" << row.body << "'";
  }
}

TEST(PostSettings, EverySettingFromItsSection) {
  // Each value differs from its default, so a section that is not read makes its check fail. The
  // 1.5e3 in section 532 reads as 1.5, because a number ends before an exponent.
  const auto def = mt::parse_post_definition(
      "$722\n4\n$721\n7\n$752\n1\n$742\n2\n$515\n0\n$510\n1\n$753\nX-.25\n$743\n24000\n"
      "$755\n0.5\n$745\n100.\n$710\n0\n$711\n4\n$715\n10\n$716\n5\n$530\n1\n$532\n1.5e3\n"
      "$525\n1\n$50\nA\n$60\nB\n");
  EXPECT_EQ(def.coord_decimals, 4);
  EXPECT_EQ(def.int_721, 7);
  EXPECT_EQ(def.feed_decimals, 1);
  EXPECT_EQ(def.spindle_decimals, 2);
  EXPECT_EQ(def.decimal_separator, ',');
  EXPECT_TRUE(def.plus_sign);
  EXPECT_EQ(def.feed_max, -0.25);
  EXPECT_EQ(def.spindle_max, 24000.0);
  EXPECT_EQ(def.feed_step, 0.5);
  EXPECT_EQ(def.spindle_step, 100.0);
  EXPECT_EQ(def.line_numbering, 0);
  EXPECT_EQ(def.line_number_digits, 4);
  EXPECT_EQ(def.line_number_start, 10);
  EXPECT_EQ(def.line_number_step, 5);
  EXPECT_TRUE(def.flag_530);
  EXPECT_EQ(def.real_532, 1.5);
  EXPECT_TRUE(def.flag_525);
  EXPECT_TRUE(def.has_50_and_60);
}

TEST(PostSettings, SeparatorAndFlags) {
  struct Row {
    const char* text;
    char separator;
    bool plus_sign;
  };
  // In section 515 the values 0 and -1 select the comma, while 1, text without a digit or no
  // section leave the point. The plus sign needs the integer 1, so "01" turns it on and 2 does
  // not.
  const Row rows[] = {
      {"$515\n0\n$510\n2\n", ',', false},
      {"$515\n1\n$510\n1\n", '.', true},
      {"$515\nabc\n$510\nyes\n", '.', false},
      {"$515\n-1\n$510\n01\n", ',', true},
      {"", '.', false},
  };
  for (const auto& row : rows) {
    const auto def = mt::parse_post_definition(row.text);
    EXPECT_EQ(def.decimal_separator, row.separator) << row.text;
    EXPECT_EQ(def.plus_sign, row.plus_sign) << row.text;
  }
}

TEST(PostSettings, Sections50And60NeedBothValueLines) {
  EXPECT_FALSE(mt::parse_post_definition("$50\nA\n").has_50_and_60);
  EXPECT_FALSE(mt::parse_post_definition("$50\nA\n$60\n' none\n").has_50_and_60);
  // The order of the two sections does not matter, and the $LET line is passed over to reach B.
  EXPECT_TRUE(mt::parse_post_definition("$60\n$LET a=1\nB\n$50\nA\n").has_50_and_60);
}

TEST(PostWords, UpperCasedUniqueByteOrderedFromTheValueLine) {
  // G3 stands on a second content line and is not read. "g1" is stored as G1 and the repeated G0
  // once. G01 and G1 stay different words, because words are compared as text and not by number.
  const auto def = mt::parse_post_definition(
      "$500\n' motion words\nG0 g1\tG0 G2 G01\nG3\n$502\ng90 G900 G9\n$504\n\tg91\t\n");
  EXPECT_EQ(def.motion_words, (std::set<std::string>{"G0", "G01", "G1", "G2"}));
  EXPECT_EQ(def.abs_words, (std::set<std::string>{"G9", "G90", "G900"}));
  EXPECT_EQ(def.incr_words, (std::set<std::string>{"G91"}));
}

TEST(PostParse, ArbitraryBytesAndLongLinesAreOrdinaryText) {
  std::string text = "$10\n";
  for (int b = 1; b < 256; ++b) {
    // Line ends are left out so that all the other bytes form a single line. The "$" among them is
    // not at the start of the line and opens no header.
    if (b != '\n' && b != '\r') text += static_cast<char>(b);
  }
  text += "\n$11\n" + std::string(200000, '\xff') + "\n";
  const auto def = mt::parse_post_definition(text);
  ASSERT_EQ(def.sections.size(), 2u);
  EXPECT_EQ(def.sections.at(10).size(), 1u);
  EXPECT_EQ(def.sections.at(11).at(0).size(), 200000u);
}

TEST(PostParse, LargePostParsesInLinearTime) {
  // A megabyte of sections, declarations and settings; a quadratic step
  // would take minutes here.
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    // Numbers from 2000 to 21999 stay clear of sections 500 and 1000, and each section holds one
    // complete G81 cycle.
    text += "$" + std::to_string(i + 2000) + "\nG81 X[x] Z[z] G99\n";
  }
  text += "$1000\n";
  for (int i = 0; i < 20000; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  text += "$500\n";
  for (int i = 0; i < 20000; ++i) text += "G" + std::to_string(i) + " ";
  text += "\n";
  const auto def = mt::parse_post_definition(text);
  // The 20000 numbered sections plus 1000 and 500 make 20002.
  EXPECT_EQ(def.sections.size(), 20002u);
  EXPECT_EQ(def.number_vars.size(), 20000u);
  EXPECT_EQ(def.motion_words.size(), 20000u);
  EXPECT_EQ(def.drill_cycles.size(), 20000u);
}

}  // namespace
