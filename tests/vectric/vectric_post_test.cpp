// Reading Vectric post texts: settings, line endings, blocks, VAR formats
// and the odd lines real files hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vectric/vectric_post.h"

namespace {

using mt::parse_vectric_post;
using mt::VectricPost;
using Lines = std::vector<std::string>;

// Gives nullptr for a block the post does not have, which tests must tell apart from a block with
// no lines. Names are looked up in upper case, as the parser stores them. The pointer refers into
// post and is valid while post lives.
const Lines* block(const VectricPost& post, const std::string& name) {
  auto found = post.blocks.find(name);
  return found == post.blocks.end() ? nullptr : &found->second;
}

// No input is an error: text without any usable line gives a post with CRLF endings, line numbers
// starting at 0 in steps of 10, and no formats or blocks.
TEST(VectricPost, EmptyTextGivesDefaults) {
  for (const char* text : {"", "\n", "   \r\n\t", "no equals sign here"}) {
    const VectricPost post = parse_vectric_post(text);
    EXPECT_EQ(post.line_ending, "\r\n") << '"' << text << '"';
    EXPECT_EQ(post.first_line_number, 0) << '"' << text << '"';
    EXPECT_EQ(post.line_number_increment, 10) << '"' << text << '"';
    EXPECT_TRUE(post.var_formats.empty()) << '"' << text << '"';
    EXPECT_TRUE(post.blocks.empty()) << '"' << text << '"';
  }
}

// Keys match in any case, spaces around key and value are dropped, and quotes around a value are
// optional. From the first begin line on, the same keys are no longer settings, so the second
// LINE_ENDING and the 99 have no effect.
TEST(VectricPost, ReadsSettingsBeforeTheFirstBlockOnly) {
  const VectricPost post = parse_vectric_post(
      "LINE_ENDING = \"[10]\"\n"
      "line_number_start=-5\n"
      "  LINE_NUMBER_INCREMENT  =  \"0\"  \n"
      "FILE_EXTENSION = \"nc\"\n"
      "begin HEADER\n"
      "LINE_ENDING = \"[13]\"\n"
      "LINE_NUMBER_START = 99\n");
  EXPECT_EQ(post.line_ending, "\n");
  EXPECT_EQ(post.first_line_number, -5);
  EXPECT_EQ(post.line_number_increment, 0);
}

// Integers are read up to the first character that does not fit, so 7x gives 7. Text with no
// number at all gives 0 and not the default of 10.
TEST(VectricPost, LaterSettingOverwritesEarlier) {
  const VectricPost post = parse_vectric_post(
      "LINE_NUMBER_START = 1\nLINE_NUMBER_START = 7x\nLINE_NUMBER_INCREMENT = junk\n");
  EXPECT_EQ(post.first_line_number, 7);
  EXPECT_EQ(post.line_number_increment, 0);
}

// The ignored setting must not disturb the block around it: the quoted line after it still becomes
// a template line of HEADER.
TEST(VectricPost, SettingAfterFirstBlockKeepsCrLf) {
  const VectricPost post = parse_vectric_post("begin HEADER\nLINE_ENDING = \"[10]\"\n\"G0\"\n");
  EXPECT_EQ(post.line_ending, "\r\n");
  ASSERT_NE(block(post, "HEADER"), nullptr);
  EXPECT_EQ(*block(post, "HEADER"), Lines{"G0"});
}

// Values beyond 32 bits stop at the nearest limit; wrapping round could turn a large start number
// into a negative one.
TEST(VectricPost, IntegersSaturateInsteadOfOverflowing) {
  const VectricPost post = parse_vectric_post(
      "LINE_NUMBER_START = 99999999999999999999\nLINE_NUMBER_INCREMENT = -99999999999\n");
  EXPECT_EQ(post.first_line_number, INT32_MAX);
  EXPECT_EQ(post.line_number_increment, INT32_MIN);
}

// Each [n] with n from 1 to 255 gives one byte, and text outside the brackets is ignored. If no
// byte comes out at all, the result is CRLF, so a program never ends up without line endings.
TEST(VectricPost, DecodesLineEndings) {
  struct Case {
    const char* value;
    std::string bytes;
  };
  // [256] is out of range and skipped, which leaves the 13 after it. Spaces and a plus sign before
  // the number are accepted. A bracket that is never closed adds nothing: [13 alone falls back to
  // CRLF, while [10][ keeps its line feed.
  const Case cases[] = {
      {"[13][10]", "\r\n"},
      {"[10]", "\n"},
      {"[13][10][10]", "\r\n\n"},
      {"[0]", "\r\n"},
      {"", "\r\n"},
      {"13 10", "\r\n"},
      {"[256][13]", "\r"},
      {"[ 9]x[+10]", "\t\n"},
      {"[13", "\r\n"},
      {"[[10]", "\r\n"},  // the text between '[' and ']' is "[10", which reads as 0
      {"[255]", "\xff"},
      {"[10][", "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::decode_line_ending(c.value), c.bytes) << "value \"" << c.value << '"';
  }
}

// A template line must begin with a quote, after any spaces, which is why G90 and the line
// starting with + are skipped. The closing quote is removed if there is one; a line with just the
// opening quote is kept as it stands.
TEST(VectricPost, ReadsBlocksAndTemplates) {
  const VectricPost post = parse_vectric_post(
      "begin header\n"
      "\"G21\"\n"
      "G90\n"                  // unquoted: skipped
      "  \"  spaced  \"  \r\n"  // kept between the quotes
      "\"open only\n"
      "\"\n"
      "\"\"\n"
      "+ \"comment\"\n"
      "BEGIN  Footer \n"
      "\"M30\"\n"
      "begin\tRAPID_MOVE\n"  // a tab does not start a block: the line is skipped
      "\"still footer\"\n"
      "Begin HEADER\n"
      "\"G0 Z5\"\n");
  ASSERT_NE(block(post, "HEADER"), nullptr);
  // The second begin HEADER goes on with the block instead of starting it afresh, so G0 Z5 follows
  // the earlier lines.
  EXPECT_EQ(*block(post, "HEADER"),
            (Lines{"G21", "  spaced  ", "\"open only", "\"", "", "G0 Z5"}));
  ASSERT_NE(block(post, "FOOTER"), nullptr);
  EXPECT_EQ(*block(post, "FOOTER"), (Lines{"M30", "still footer"}));
  EXPECT_EQ(block(post, "RAPID_MOVE"), nullptr);
  EXPECT_EQ(post.blocks.size(), 2u);
}

// The line has no block to go to, and it must not end up in the one that opens next.
TEST(VectricPost, QuotedLineBeforeAnyBlockIsSkipped) {
  const VectricPost post = parse_vectric_post("\"G0\"\nbegin HEADER\n");
  ASSERT_NE(block(post, "HEADER"), nullptr);
  EXPECT_TRUE(block(post, "HEADER")->empty());
}

TEST(VectricPost, LeadingByteOrderMarkIsSkipped) {
  // Editors on Windows save UTF-8 with a byte order mark in front of the
  // first line; only a mark at the very start is skipped.
  const std::string bom = "\xEF\xBB\xBF";
  // The three cases put a block, a setting and a VAR line first, since a mark left in place would
  // keep any of these from being recognised.
  const VectricPost block_first = parse_vectric_post(bom + "begin HEADER\n\"%\"\n");
  ASSERT_NE(block(block_first, "HEADER"), nullptr);
  EXPECT_EQ(*block(block_first, "HEADER"), Lines{"%"});

  const VectricPost setting_first = parse_vectric_post(bom + "LINE_ENDING = \"[10]\"\n");
  EXPECT_EQ(setting_first.line_ending, "\n");

  const VectricPost var_first = parse_vectric_post(bom + "VAR X = [X|C|X|1.3]\n");
  EXPECT_EQ(var_first.var_formats.count("X"), 1u);

  // A mark further on is text like any other.
  const VectricPost later = parse_vectric_post("\n" + bom + "begin HEADER\n\"%\"\n");
  // Here the mark stands in front of begin, so the line opens no block.
  EXPECT_EQ(block(later, "HEADER"), nullptr);
}

// Both texts hold the same lines and the last one has no line ending, so it must be read at the
// end of the text too.
TEST(VectricPost, CrLfReadsLikeLf) {
  const std::string lf =
      "LINE_NUMBER_START = 3\nVAR X = [X|C|X|1.3]\nbegin HEADER\n\"[N] G0 [X]\"\n\"M3\"";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const VectricPost a = parse_vectric_post(lf);
  const VectricPost b = parse_vectric_post(crlf);
  EXPECT_EQ(a.first_line_number, b.first_line_number);
  EXPECT_EQ(a.blocks, b.blocks);
  EXPECT_EQ(a.var_formats.count("X"), 1u);
  EXPECT_EQ(b.var_formats.count("X"), 1u);
  // A carriage return left on a line would show up here as part of a template.
  EXPECT_EQ(*block(b, "HEADER"), (Lines{"[N] G0 [X]", "M3"}));
}

// The bracket holds name, mode, prefix and number format, parted by '|'. All four must be there
// and the name must not be empty, otherwise nothing is stored.
TEST(VectricPost, ReadsVarBracketFields) {
  struct Case {
    const char* bracket;
    const char* name;  // nullptr: nothing stored
    std::string prefix;
    char mode;
    int32_t min_int_digits;
    int32_t decimals;
    bool force_sign;
  };
  // Name and mode become upper case, and the mode is the first letter of its field, or A if that
  // is empty. The format is an optional plus sign, the least number of digits before the point and
  // the decimals after it: 02.0 gives 2 and 0, .2 gives 1 and 2, and a lone + gives 0 and 0. A
  // negative count such as -2 is stored as read.
  const Case cases[] = {
      {"X|C|X|1.3", "X", "X", 'C', 1, 3, false},
      {"F|C| F |1.0", "F", "F", 'C', 1, 0, false},
      {"N|A|N|1", "N", "N", 'A', 1, 0, false},
      {"Z|C|Z|+1.3", "Z", "Z", 'C', 1, 3, true},
      {"S|A|S|1.0|1", "S", "S", 'A', 1, 0, false},
      {"T|c|T|02.0", "T", "T", 'C', 2, 0, false},
      {" xh | | |", "XH", "", 'A', 1, 0, false},
      {"Q|x|Q|.2", "Q", "Q", 'X', 1, 2, false},
      {"R|A|R|3.", "R", "R", 'A', 3, 0, false},
      {"U|A|U|+", "U", "U", 'A', 0, 0, true},
      {"V|A|V|1.-2", "V", "V", 'A', 1, -2, false},
      {"W|Cx|W W|2.4|x|y", "W", "W W", 'C', 2, 4, false},
      {"X|A|X", nullptr, "", 'A', 1, 0, false},
      {"|A|X|1.3", nullptr, "", 'A', 1, 0, false},
      {"", nullptr, "", 'A', 1, 0, false},
  };
  for (const Case& c : cases) {
    // A fresh post for each case, so that the size check below sees this bracket alone.
    VectricPost post;
    mt::parse_var_format(post, c.bracket);
    if (c.name == nullptr) {
      EXPECT_TRUE(post.var_formats.empty()) << "bracket " << c.bracket;
      continue;
    }
    ASSERT_EQ(post.var_formats.size(), 1u) << "bracket " << c.bracket;
    auto found = post.var_formats.find(c.name);
    ASSERT_NE(found, post.var_formats.end()) << "bracket " << c.bracket;
    const mt::VectricVarFormat& f = found->second;
    EXPECT_EQ(f.prefix, c.prefix) << "bracket " << c.bracket;
    EXPECT_EQ(f.mode, c.mode) << "bracket " << c.bracket;
    EXPECT_EQ(f.min_int_digits, c.min_int_digits) << "bracket " << c.bracket;
    EXPECT_EQ(f.decimals, c.decimals) << "bracket " << c.bracket;
    EXPECT_EQ(f.force_sign, c.force_sign) << "bracket " << c.bracket;
  }
}

// The key is the name inside the bracket, not the one before the equals sign, so X_POSITION and
// x_again both set X and the second wins. Brackets in the wrong order store nothing.
TEST(VectricPost, VarLinesAnywhereAndLaterOneWins) {
  const VectricPost post = parse_vectric_post(
      "VAR X_POSITION = [X|C|X|1.3]\n"
      "var x_again = [x|A|XX|2.1]\n"
      "VAR MIN_ARC_RADIUS = 1\n"  // no brackets: a setting with an unknown key
      "VAR BROKEN = ]X|A|X|1.0[\n"
      "begin HEADER\n"
      "VAR INSIDE = [Y|A|Y|1.2]\n"  // read as a format, not a template line
      "\"G0\"\n");
  ASSERT_EQ(post.var_formats.count("X"), 1u);
  EXPECT_EQ(post.var_formats.at("X").prefix, "XX");
  EXPECT_EQ(post.var_formats.at("X").mode, 'A');
  EXPECT_EQ(post.var_formats.at("X").decimals, 1);
  ASSERT_EQ(post.var_formats.count("Y"), 1u);
  EXPECT_EQ(post.var_formats.at("Y").decimals, 2);
  EXPECT_EQ(post.var_formats.size(), 2u);
  EXPECT_EQ(*block(post, "HEADER"), Lines{"G0"});
}

// No bracket here is ever closed. A parser that looked for the ']' afresh from each '[' would take
// about 2^39 steps for one line of 2^20 characters.
TEST(VectricPost, PathologicalLinesStayLinear) {
  // A megabyte of '[' on one line, as a setting value and as a template:
  // each must be read in one pass (a quadratic scan would take minutes).
  const std::string brackets(1 << 20, '[');
  const VectricPost post = parse_vectric_post("LINE_ENDING = " + brackets + "\nVAR " + brackets +
                                              "\nbegin HEADER\n\"" + brackets + "\"\n");
  EXPECT_EQ(post.line_ending, "\r\n");
  ASSERT_NE(block(post, "HEADER"), nullptr);
  ASSERT_EQ(block(post, "HEADER")->size(), 1u);
  // The template comes back unchanged: fields are not resolved while the post is read.
  EXPECT_EQ(block(post, "HEADER")->front(), brackets);
}

// SUBSTITUTE uses the [n] codes as well: the value reads as the characters ( [ ) ] x, taken two at
// a time. The scale is an optional fifth field of a VAR bracket and may have spaces around it.
TEST(VectricPost, ReadsScaleSubstitutionsSpeedRangeAndBase) {
  const VectricPost post = parse_vectric_post(
      "POST_BASE = \" Grbl_mm.pp \"\n"
      "SUBSTITUTE = \"([91])[93]x\"\n"
      "SPINDLE_SPEED_RANGE = 1 100 10000 27500\n"
      "VAR X = [X|A|X|1.0|40]\nVAR Z = [Z|A|Z|1.0| -40 ]\nVAR F = [F|A|F|1.0|fast]\n"
      "VAR P = [P|A|S|1.0||]\n");
  EXPECT_EQ(post.base_name, "Grbl_mm.pp");
  // Pairs of original and replacement; an odd last character has no pair.
  EXPECT_EQ(post.substitutions, (std::vector<std::pair<char, char>>{{'(', '['}, {')', ']'}}));
  ASSERT_TRUE(post.has_speed_range);
  EXPECT_EQ(post.speed_range.low_output, 1);
  EXPECT_EQ(post.speed_range.high_output, 100);
  EXPECT_EQ(post.speed_range.low_speed, 10000);
  EXPECT_EQ(post.speed_range.high_speed, 27500);
  EXPECT_EQ(post.var_formats.at("X").scale, 40);
  EXPECT_EQ(post.var_formats.at("Z").scale, -40);
  EXPECT_EQ(post.var_formats.at("F").scale, 1);  // unreadable: unscaled
  EXPECT_EQ(post.var_formats.at("P").scale, 1);

  // A range needs four numbers and two different speeds; with 5000 for both, the mapping would
  // divide by zero.
  for (const char* range : {"1 100 10000", "1 100 5000 5000", "a b c d", ""}) {
    const VectricPost bad = parse_vectric_post(std::string("SPINDLE_SPEED_RANGE = ") + range);
    EXPECT_FALSE(bad.has_speed_range) << range;
  }
}

// The base comes first in the call and the derived post second. The increment is stated by
// neither, so the default of 10 remains.
TEST(VectricPost, DerivedPostReplacesWhatItStates) {
  const VectricPost base = parse_vectric_post(
      "LINE_ENDING = \"[10]\"\nLINE_NUMBER_START = 5\nVAR X = [X|A|X|1.1]\nVAR Y = [Y|A|Y|1.1]\n"
      "begin HEADER\n\"base 1\"\n\"base 2\"\nbegin FOOTER\n\"M30\"\n");
  const VectricPost derived = parse_vectric_post(
      "POST_BASE = \"base.pp\"\nLINE_NUMBER_START = 7\nVAR X = [X|C|X|1.3]\n"
      "begin HEADER\n\"derived\"\n");
  const VectricPost merged = mt::merge_base_post(base, derived);
  EXPECT_EQ(merged.line_ending, "\n");
  EXPECT_EQ(merged.first_line_number, 7);
  EXPECT_EQ(merged.line_number_increment, 10);
  EXPECT_EQ(merged.var_formats.at("X").decimals, 3);
  EXPECT_EQ(merged.var_formats.at("Y").decimals, 1);
  EXPECT_EQ(*block(merged, "HEADER"), Lines{"derived"});  // replaced whole
  EXPECT_EQ(*block(merged, "FOOTER"), Lines{"M30"});
  // The merged post names no base any more, so it reads as complete and is not taken for one that
  // still needs its base.
  EXPECT_TRUE(merged.base_name.empty());
}

}  // namespace
