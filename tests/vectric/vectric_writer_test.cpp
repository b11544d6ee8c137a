// The Vectric writer from the inside: block choice, field expansion, mode C
// memory and line numbering, against worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/number_format.h"
#include "vectric/vectric_post.h"
#include "vectric/vectric_writer.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::crlf;
using vectric_test::generate;
using vectric_test::kExamplePost;
using vectric_test::Toolpath;

// Splits a program at line feeds, dropping the CR of each CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  // A line feed at the very end adds no empty entry, while a blank line within the text gives one:
  // "A\r\n\r\n" becomes "A" and "".
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed is kept; end + 1 then lies past the text and ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The spaces are part of the expectation. In N60 the plunge leaves X and Y unchanged, so both
// fields come out empty but the spaces around them stay. N90 ends in a space because its feed is
// still 800 and the F field is empty.
TEST(VectricWriter, WorkedExampleByteForByte) {
  const auto out = generate(kExamplePost, vectric_test::example_toolpath());
  const std::string expected = crlf({
      "N10 G21 G90",
      "N20 T1 M6",
      "N30 G0 Z5.000",
      "N40 S18000 M3",
      "N50 G0 X0.000 Y0.000 Z5.000",
      "N60 G1   Z-1.000 F500",
      "N70 G1 X10.000  ",
      "N80 G1  Y10.000  F800",
      "N90 G2 X20.000  I5.000 J0.000 ",
      "N100 G2 X30.000  I5.000 J0.000",
      "N110 G0   Z5.000",
      "N120 G0 Z5.000",
      "N130 M5",
      "M30",
  });
  // 231 characters in 14 lines, plus two bytes of CR LF for each line: 231 + 28 = 259.
  ASSERT_EQ(out.result, 259);
  EXPECT_EQ(out.lines, 14);
  EXPECT_EQ(out.text.size(), 259u);
  EXPECT_EQ(out.text, expected);
}

// The rapid already wrote X0.000 and Y0.000, yet the plunge after the tool change writes them
// again: the change clears what mode C remembers. The next feed goes back to writing X alone.
TEST(VectricWriter, ToolChangeWritesEverythingAgain) {
  const std::string post = std::string(kExamplePost) +
                           "begin TOOLCHANGE\n\"[N] M5\"\n\"[N] T[T] M6\"\n\"[N] [S] M3\"\n";
  Toolpath path;
  path.rapid(0, 0, 5).tool(12000, 2).feed(0, 0, -1, 500).feed(10, 0, -1, 500);
  const auto out = generate(post, path);
  ASSERT_GT(out.result, 0);
  const auto lines = lines_of(out.text);
  // Four header lines, one rapid, three lines for the tool change, two feeds and three footer
  // lines.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[4], "N50 G0 X0.000 Y0.000 Z5.000");
  EXPECT_EQ(lines[5], "N60 M5");
  EXPECT_EQ(lines[6], "N70 T2 M6");
  EXPECT_EQ(lines[7], "N80 S12000 M3");
  EXPECT_EQ(lines[8], "N90 G1 X0.000 Y0.000 Z-1.000 F500");
  EXPECT_EQ(lines[9], "N100 G1 X10.000  ");
  EXPECT_EQ(lines[10], "N110 G0 Z5.000");
}

// A post that shows which block each move went to.
const char* const kChoicePost =
    "VAR FEED = [F|%MODE%|F|1.0]\n"
    "begin RAPID_MOVE\n\"R\"\n"
    "begin FIRST_FEED_MOVE\n\"FF [F]\"\n"
    "begin FEED_MOVE\n\"F [F]\"\n"
    "begin FIRST_CW_ARC_MOVE\n\"FCW [F]\"\n"
    "begin CW_ARC_MOVE\n\"CW [F]\"\n"
    "begin FIRST_CCW_ARC_MOVE\n\"FCCW [F]\"\n"
    "begin CCW_ARC_MOVE\n\"CCW [F]\"\n"
    "begin TOOLCHANGE\n\"TC\"\n";

// Fills in the mode of the F format: with A the field is written each time, with C only when its
// text differs from the last one written. The 6 is the length of the marker.
std::string choice_post(const std::string& mode) {
  std::string post = kChoicePost;
  post.replace(post.find("%MODE%"), 6, mode);
  return post;
}

// Each block writes its own tag, so the expected lines show both which block was chosen and
// whether F was written. The two are separate questions: a change from arcs to straight cuts picks
// a first block, but its F stays empty while the feed is the same.
TEST(VectricWriter, ChoosesFirstBlocks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::string mode;
    Toolpath path;
    std::vector<std::string> lines;
  };
  // A first block is due when the previous move was of another kind or direction, or when the text
  // of F changes. In the last case 100.4 is written as 100 under format 1.0, so the second move is
  // no first one. A rapid or a tool change in between also makes F appear again.
  const Case cases[] = {
      {"mode C, same feed", "C",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100).feed(3, 0, 0, 200),
       {"FF F100", "F ", "FF F200"}},
      {"mode A writes every feed move as a first one", "A",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100),
       {"FF F100", "FF F100"}},
      {"a rapid between feeds writes F again", "C",
       Toolpath().feed(1, 0, 0, 100).rapid(0, 0, 5).feed(2, 0, 0, 100),
       {"FF F100", "R", "FF F100"}},
      {"a tool change between feeds", "C",
       Toolpath().feed(1, 0, 0, 100).tool(1000, 2).feed(2, 0, 0, 100),
       {"FF F100", "TC", "FF F100"}},
      {"arcs of each direction", "C",
       Toolpath()
           .arc(1, 0, 0, 1, 0, 100, 1)
           .arc(2, 0, 0, 1, 0, 100, 1)
           .arc(3, 0, 0, 1, 0, 100, 0)
           .arc(4, 0, 0, 1, 0, 100, 0)
           .arc(5, 0, 0, 1, 0, 100, -1)
           .feed(6, 0, 0, 100)
           .feed(7, 0, 0, 100),
       {"FCW F100", "CW ", "FCCW ", "CCW ", "FCW ", "FF ", "F "}},
      {"-0.0 is counter-clockwise, NaN clockwise", "C",
       Toolpath().arc(1, 0, 0, 1, 0, 100, -0.0).arc(2, 0, 0, 1, 0, 100, nan).arc(3, 0, 0, 1, 0,
                                                                                100, nan),
       {"FCCW F100", "FCW ", "CW "}},
      {"a changed feed makes a first arc", "C",
       Toolpath().arc(1, 0, 0, 1, 0, 100, 0).arc(2, 0, 0, 1, 0, 150, 0),
       {"FCCW F100", "FCCW F150"}},
      {"the same F text counts as unchanged", "C",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100.4),
       {"FF F100", "F "}},
  };
  for (const Case& c : cases) {
    const auto out = generate(choice_post(c.mode), c.path);
    ASSERT_GE(out.result, 0) << c.name;
    EXPECT_EQ(lines_of(out.text), c.lines) << c.name;
  }
}

// Without a format for F there is no remembered text to compare with, so each feed counts as
// changed. The bare value is written, with no letter in front.
TEST(VectricWriter, WithoutFFormatEveryFeedIsFirst) {
  const std::string post =
      "begin FIRST_FEED_MOVE\n\"FF [F]\"\nbegin FEED_MOVE\n\"F [F]\"\n";
  const auto out = generate(post, Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100));
  EXPECT_EQ(lines_of(out.text), (std::vector<std::string>{"FF 100", "FF 100"}));
}

// Posts that define only one block of a move still write every move of it.
TEST(VectricWriter, MissingBlockOfAPairIsReplacedByTheOther) {
  struct Case {
    const char* name;
    std::string post;
    Toolpath path;
    std::vector<std::string> lines;
  };
  const std::string fmt = "VAR FEED = [F|C|F|1.0]\nVAR X = [X|C|X|1.0]\n";
  const std::string fmt_a = "VAR FEED = [F|A|F|1.0]\nVAR X = [X|C|X|1.0]\n";
  const Case cases[] = {
      {"only FEED_MOVE", fmt + "begin FEED_MOVE\n\"G1 [X] [F]\"\nbegin RAPID_MOVE\n\"G0\"\n",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100).rapid(0, 0, 5).feed(3, 0, 0, 100),
       {"G1 X1 F100", "G1 X2 ", "G0", "G1 X3 F100"}},
      {"only FEED_MOVE, F of mode A", fmt_a + "begin FEED_MOVE\n\"G1 [X] [F]\"\n",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100),
       {"G1 X1 F100", "G1 X2 F100"}},
      {"only FIRST_FEED_MOVE", fmt + "begin FIRST_FEED_MOVE\n\"G1 [X] [F]\"\n",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100),
       {"G1 X1 F100", "G1 X2 "}},
      {"FIRST_FEED_MOVE without lines",
       fmt + "begin FIRST_FEED_MOVE\nbegin FEED_MOVE\n\"G1 [X] [F]\"\n",
       Toolpath().feed(1, 0, 0, 100), {"G1 X1 F100"}},
      {"FEED_MOVE without lines",
       fmt + "begin FEED_MOVE\nbegin FIRST_FEED_MOVE\n\"G1 [X] [F]\"\n",
       Toolpath().feed(1, 0, 0, 100).feed(2, 0, 0, 100), {"G1 X1 F100", "G1 X2 "}},
      {"only plain arc blocks",
       fmt + "begin CW_ARC_MOVE\n\"G2 [X] [F]\"\nbegin CCW_ARC_MOVE\n\"G3 [X] [F]\"\n",
       Toolpath().arc(1, 0, 0, 1, 0, 100, 1).arc(2, 0, 0, 1, 0, 100, 1).arc(3, 0, 0, 1, 0, 100, 0),
       {"G2 X1 F100", "G2 X2 ", "G3 X3 "}},
      {"only first arc blocks",
       fmt + "begin FIRST_CW_ARC_MOVE\n\"G2 [X] [F]\"\nbegin FIRST_CCW_ARC_MOVE\n\"G3 [X] [F]\"\n",
       Toolpath().arc(1, 0, 0, 1, 0, 100, 1).arc(2, 0, 0, 1, 0, 100, 1).arc(3, 0, 0, 1, 0, 100, 0),
       {"G2 X1 F100", "G2 X2 ", "G3 X3 "}},
  };
  for (const Case& c : cases) {
    const auto out = generate(c.post, c.path);
    ASSERT_GE(out.result, 0) << c.name;
    EXPECT_EQ(lines_of(out.text), c.lines) << c.name;
    EXPECT_EQ(out.lines, static_cast<int32_t>(c.lines.size())) << c.name;
  }
}

// A move that neither its own blocks nor the feed blocks can write is
// refused: dropped, the next move would start from the wrong place.
TEST(VectricWriter, MovesWithoutABlockAreRefused) {
  struct Case {
    const char* name;
    std::string post;
    Toolpath path;
  };
  const std::string fmt = "VAR FEED = [F|C|F|1.0]\nVAR X = [X|C|X|1.0]\n";
  const std::string feeds = "begin FIRST_FEED_MOVE\n\"G1 [X] [F]\"\n";
  const Case cases[] = {
      {"a feed without feed blocks", fmt + "begin RAPID_MOVE\n\"G0 [X]\"\n",
       Toolpath().rapid(4, 0, 5).feed(1, 0, 0, 100)},
      {"an arc without arc or feed blocks", fmt + "begin RAPID_MOVE\n\"G0 [X]\"\n",
       Toolpath().rapid(4, 0, 5).arc(2, 0, 0, 1, 0, 100, 1)},
      {"the other direction's blocks do not stand in",
       fmt + "begin CW_ARC_MOVE\n\"G2 [X]\"\nbegin RAPID_MOVE\n\"G0 [X]\"\n",
       Toolpath().rapid(0, 0, 0).arc(1, 0, 0, 1, 0, 100, 0)},
      {"a rapid without RAPID_MOVE", fmt + feeds,
       Toolpath().feed(1, 0, -3, 100).rapid(300, 300, 5).feed(300, 300, -3, 100)},
      {"a retract without RAPID_MOVE or RETRACT_MOVE", fmt + feeds,
       Toolpath().feed(1, 0, -3, 100).rapid(1, 0, 5)},
      {"an empty RAPID_MOVE", fmt + feeds + "begin RAPID_MOVE\n",
       Toolpath().rapid(0, 0, 5).feed(1, 0, -3, 100)},
  };
  for (const Case& c : cases) {
    int32_t len = -1, lines = -1;
    EXPECT_EQ(mt_gcode_vectric(c.post.c_str(), c.path.kinds.data(), c.path.moves.data(),
                               c.path.count(), 18000, 1, 5, nullptr, 0, &len, &lines),
              MT_EMOVE)
        << c.name;
    EXPECT_EQ(len, -1) << c.name;
    EXPECT_EQ(lines, -1) << c.name;
  }
}

// RETRACT_MOVE is for a rapid straight up out of a cut; any other rapid,
// one that goes nowhere included, takes RAPID_MOVE.
TEST(VectricWriter, OnlyARapidStraightUpOutOfACutRetracts) {
  struct Case {
    const char* name;
    std::string retract;  // the post's RETRACT_MOVE block
    Toolpath path;
    std::vector<std::string> lines;
  };
  const std::string up = "begin RETRACT_MOVE\n\"UP [Z]\"\n";
  const Case cases[] = {
      {"straight up after a feed", up, Toolpath().feed(1, 0, -1, 100).rapid(1, 0, 5),
       {"G1 X1.0 Y0.0 Z-1.0", "UP Z5.0"}},
      {"straight up after a plunge", up,
       Toolpath().rapid(1, 0, 5).feed(1, 0, -1, 100).rapid(1, 0, 5),
       {"G0 X1.0 Y0.0 Z5.0", "PL Z-1.0", "UP Z5.0"}},
      {"straight up after an arc", up,
       Toolpath().feed(1, 0, -1, 100).arc(2, 0, -1, 0.5, 0, 100, 1).rapid(2, 0, 5),
       {"G1 X1.0 Y0.0 Z-1.0", "G2 X2.0 Y0.0 I0.5 J0.0", "UP Z5.0"}},
      {"a little way up", up, Toolpath().feed(1, 0, -1, 100).rapid(1, 0, -0.99),
       {"G1 X1.0 Y0.0 Z-1.0", "UP Z-1.0"}},
      {"a rapid of no length", up, Toolpath().feed(1, 0, -1, 100).rapid(1, 0, -1),
       {"G1 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.0 Z-1.0"}},
      {"down", up, Toolpath().feed(1, 0, -1, 100).rapid(1, 0, -2),
       {"G1 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.0 Z-2.0"}},
      {"up and across", up, Toolpath().feed(1, 0, -1, 100).rapid(1, 0.5, 5),
       {"G1 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.5 Z5.0"}},
      {"straight up after a rapid", up, Toolpath().rapid(1, 0, -1).rapid(1, 0, 5),
       {"G0 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.0 Z5.0"}},
      {"straight up, the second time", up,
       Toolpath().feed(1, 0, -1, 100).rapid(1, 0, 5).rapid(1, 0, 6),
       {"G1 X1.0 Y0.0 Z-1.0", "UP Z5.0", "G0 X1.0 Y0.0 Z6.0"}},
      {"no RETRACT_MOVE", "", Toolpath().feed(1, 0, -1, 100).rapid(1, 0, 5),
       {"G1 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.0 Z5.0"}},
      {"an empty RETRACT_MOVE", "begin RETRACT_MOVE\n",
       Toolpath().feed(1, 0, -1, 100).rapid(1, 0, 5),
       {"G1 X1.0 Y0.0 Z-1.0", "G0 X1.0 Y0.0 Z5.0"}},
  };
  const std::string post =
      "VAR X = [X|A|X|1.1]\nVAR Y = [Y|A|Y|1.1]\nVAR Z = [Z|A|Z|1.1]\n"
      "VAR I = [I|A|I|1.1]\nVAR J = [J|A|J|1.1]\n"
      "begin RAPID_MOVE\n\"G0 [X] [Y] [Z]\"\n"
      "begin FEED_MOVE\n\"G1 [X] [Y] [Z]\"\n"
      "begin PLUNGE_MOVE\n\"PL [Z]\"\n"
      "begin CW_ARC_MOVE\n\"G2 [X] [Y] [I] [J]\"\n";
  for (const Case& c : cases) {
    const auto out = generate(post + c.retract, c.path);
    ASSERT_GE(out.result, 0) << c.name;
    EXPECT_EQ(lines_of(out.text), c.lines) << c.name;
  }
}

TEST(VectricWriter, NumbersLines) {
  struct Case {
    const char* name;
    std::string settings;
    std::vector<std::string> header;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"defaults", "", {"[N]A", "[N]B"}, {"0A", "10B"}},
      {"increment 0 counts in ones", "LINE_NUMBER_START = 5\nLINE_NUMBER_INCREMENT = 0\n",
       {"[N]A", "[N]B", "[N]C"}, {"5A", "6B", "7C"}},
      {"negative start and step", "LINE_NUMBER_START = -5\nLINE_NUMBER_INCREMENT = -10\n",
       {"[N]A", "[N]B"}, {"-5A", "-15B"}},
      {"[n] repeats the number without taking one", "LINE_NUMBER_START = 1\n",
       {"[N]A", "[n]B", "[N][n]C", "[N][N]D"}, {"1A", "1B", "1111C", "2121D"}},
      {"[n] before any [N] is empty", "", {"[n]A", "[N]B"}, {"A", "0B"}},
      {"lines without [N] use no number", "LINE_NUMBER_START = 1\nLINE_NUMBER_INCREMENT = 1\n",
       {"A", "[N]B", "C", "[N]D"}, {"A", "1B", "C", "2D"}},
  };
  for (const Case& c : cases) {
    std::string post = c.settings + "begin HEADER\n";
    for (const std::string& t : c.header) post += "\"" + t + "\"\n";
    const auto out = generate(vectric_test::with_motion_block(post), Toolpath());
    EXPECT_EQ(lines_of(out.text), c.lines) << c.name;
  }
}

TEST(VectricWriter, FormattedLineNumberUsesItsFormat) {
  const auto out = generate(
      vectric_test::with_motion_block("VAR N = [N|A|N|3]\nbegin HEADER\n\"[N]\"\n\"[N]\"\n"),
      Toolpath());
  EXPECT_EQ(out.text, "N000\r\nN010\r\n");
}

TEST(VectricWriter, LineEndings) {
  struct Case {
    const char* setting;
    std::string ending;
  };
  const Case cases[] = {
      {"LINE_ENDING = \"[13][10]\"\n", "\r\n"},
      {"LINE_ENDING = \"[10]\"\n", "\n"},
      {"LINE_ENDING = \"[0]\"\n", "\r\n"},
      {"LINE_ENDING = \"\"\n", "\r\n"},
      {"LINE_ENDING = [13]\n", "\r"},
      {"", "\r\n"},
      {"begin FOOTER\nLINE_ENDING = \"[10]\"\n", "\r\n"},
  };
  for (const Case& c : cases) {
    const std::string post = std::string(c.setting) + "begin HEADER\n\"A\"\n\"\"\n";
    const auto out = generate(vectric_test::with_motion_block(post), Toolpath());
    EXPECT_EQ(out.text, "A" + c.ending + c.ending) << c.setting;
    EXPECT_EQ(out.lines, 2) << c.setting;
  }
}

// Works on the writer directly, without a toolpath. The formats are all of mode A, so a case never
// comes out empty merely because an earlier one wrote the same text.
TEST(VectricWriter, ExpandsFields) {
  mt::VectricWriter w = mt::make_vectric_writer(
      mt::parse_vectric_post("VAR Z = [Z|A|Z|+1.3]\nVAR X = [X|C|X|1.3]\n"
                             "VAR D = [D|A|D|1.-2]\nVAR W = [w|A||04.1]\n"),
      5.0);
  // Sets the speed and tool number that later cases read back: with T set to 7, "[T][h] [S]" gives
  // "73 18000", where the 3 and the 18000 come from here.
  mt::set_tool_values(w, 18000, 3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double value;
    std::string tmpl;
    std::string text;
  };
  // Ties round in two ways: a value without a format goes to the even neighbour (2.5 gives 2, 3.5
  // gives 4), while format 04.1 turns 3.25 into 3.3. A field runs from its '[' to the next ']', so
  // "[[T]]" looks up the unknown name "[T" and leaves the second ']'. A '[' that is never closed
  // stays as text.
  const Case cases[] = {
      {"Z", 1.0, "[Z]", "Z+1.000"},
      {"Z", 0.0, "[z]", "Z+0.000"},
      {"Z", -0.0, "[Z]", "Z+0.000"},
      {"Z", -1.0, "[Z]", "Z-1.000"},
      {"Z", -0.0004, "[Z]", "Z0.000"},  // below zero: no '+', and a zero result has no '-'
      {"D", 12.6, "[D]", "D13"},
      {"W", 3.25, "<[W]>", "<0003.3>"},
      {"T", 2.5, "T[T]", "T2"},
      {"T", 3.5, "T[T]", "T4"},
      {"T", -2.5, "T[T]", "T-2"},
      {"T", -0.4, "T[T]", "T0"},
      {"T", 7.0, "[ T]", ""},  // names are not trimmed
      {"T", 7.0, "[UNKNOWN][I]", ""},
      {"T", 7.0, "[[T]]", "]"},
      {"T", 7.0, "[T", "[T"},
      {"T", 7.0, "x[]y", "xy"},
      {"T", 7.0, "[T][h] [S]", "73 18000"},
      {"T", 7.0, "[SAFEZ][ZH][XH][YH]", "5500"},
  };
  for (const Case& c : cases) {
    // The writer is shared by all cases, so a value set here remains for the ones after it.
    mt::set_variable(w, c.name, c.value);
    EXPECT_EQ(mt::expand_template_line(w, c.tmpl), c.text)
        << c.name << "=" << c.value << " in " << c.tmpl;
  }
  // NaN counts as below zero: no '+' (its digits are the formatter's business).
  mt::set_variable(w, "Z", nan);
  const std::string z = mt::expand_template_line(w, "[Z]");
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(z[0], 'Z');
  EXPECT_NE(z[1], '+');
}

// What mode C compares is the text, not the number: 1.04 is written as 1.0 and so counts as
// unchanged, while 1.05 gives 1.1 and is written. Names match in either case.
TEST(VectricWriter, ModeCRemembersWhatItWrote) {
  mt::VectricWriter w =
      mt::make_vectric_writer(mt::parse_vectric_post("VAR X = [X|C|X|1.1]\n"), 0.0);
  EXPECT_EQ(mt::expand_variable(w, "X"), "");  // never set
  mt::set_variable(w, "X", 1.0);
  EXPECT_EQ(mt::expand_variable(w, "x"), "X1.0");
  EXPECT_EQ(mt::expand_variable(w, "X"), "");
  mt::set_variable(w, "X", 1.04);
  EXPECT_EQ(mt::expand_variable(w, "X"), "");  // same text
  mt::set_variable(w, "X", 1.05);
  EXPECT_EQ(mt::expand_variable(w, "X"), "X1.1");
  // variable_text formats a trial value without storing it or marking it as written. A name
  // without a format, such as Y, gives an empty text.
  EXPECT_EQ(mt::variable_text(w, "x", 2.0), "X2.0");
  EXPECT_EQ(mt::variable_text(w, "Y", 2.0), "");
  // X still holds 1.05 and X1.1 is still the last text written; had the trial value 2.0 been
  // remembered, X1.1 would be written again here.
  EXPECT_EQ(mt::expand_variable(w, "X"), "");  // variable_text changed nothing
}

// feed_changed tells whether a feed would be written differently from the last F text, which is
// how a move can be given its first block before any field is expanded.
TEST(VectricWriter, FeedChanged) {
  mt::VectricWriter w =
      mt::make_vectric_writer(mt::parse_vectric_post("VAR F = [F|C|F|1.0]\n"), 0.0);
  EXPECT_TRUE(mt::feed_changed(w, 100));  // nothing written yet
  mt::set_variable(w, "F", 100);
  // Setting the value is not enough; only expanding the field records F100 as written, and the
  // checks below depend on that.
  EXPECT_EQ(mt::expand_variable(w, "F"), "F100");
  EXPECT_FALSE(mt::feed_changed(w, 100));
  EXPECT_FALSE(mt::feed_changed(w, 99.5));  // same text F100
  EXPECT_TRUE(mt::feed_changed(w, 101));
}

// The second feed is unchanged, so its only field is empty. The line is written all the same and
// counts, rather than being dropped.
TEST(VectricWriter, EmptyFieldsKeepTheirSurroundings) {
  const auto out = generate(
      "VAR F = [F|C|F|1.0]\nbegin FIRST_FEED_MOVE\n\"[F]\"\nbegin FEED_MOVE\n\"[F]\"\n",
      Toolpath().feed(0, 0, 0, 100).feed(1, 0, 0, 100));
  EXPECT_EQ(out.text, "F100\r\n\r\n");
  EXPECT_EQ(out.lines, 2);
}

TEST(VectricWriter, BlocksWithoutLinesUseNoNumbers) {
  const auto out = generate(
      "LINE_NUMBER_START = 1\nLINE_NUMBER_INCREMENT = 1\n"
      "begin HEADER\n\"[N]H\"\nbegin SPINDLE_ON\nbegin RAPID_MOVE\n\"[N]R\"\n"
      "begin RETRACT_MOVE\nbegin FEED_MOVE\n\"[N]F\"\nbegin FOOTER\n\"[N]E\"\n",
      Toolpath().rapid(0, 0, 0).tool(1, 1).feed(0, 0, -1, 1).rapid(0, 0, 0));
  EXPECT_EQ(out.text, "1H\r\n2R\r\n3F\r\n4R\r\n5E\r\n");
}

TEST(VectricWriter, ValuesStayUntilSetAgain) {
  const auto out = generate(
      "VAR I = [I|A|I|1.0]\nVAR F = [F|A|F|1.0]\n"
      "begin RAPID_MOVE\n\"R [I] [F]\"\nbegin FEED_MOVE\n\"L [I] [F]\"\n"
      "begin CW_ARC_MOVE\n\"A [I] [F]\"\n",
      Toolpath().rapid(0, 0, 0).feed(0, 0, 0, 300).arc(1, 1, 0, 7, 8, 400, 1).rapid(0, 0, 0));
  EXPECT_EQ(lines_of(out.text),
            (std::vector<std::string>{"R  ", "L  F300", "A I7 F400", "R I7 F400"}));
}

TEST(VectricWriter, PathologicalTemplatesStayLinear) {
  // One megabyte of '[' (no field), and one field whose name is that long.
  const std::string brackets(1 << 20, '[');
  const std::string post = "begin HEADER\n\"" + brackets + "\"\n\"" + brackets + "]x\"\n";
  const auto out = generate(vectric_test::with_motion_block(post), Toolpath());
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(out.text, brackets + "\r\nx\r\n");
}

TEST(VectricWriter, ToolChangesCostLittleWithManyVariables) {
  // 100 000 variable names and 100 000 tool changes: a tool change that
  // visited every variable would cost ten billion steps.
  std::string fields;
  for (int i = 0; i < 100000; ++i) fields += "[V" + std::to_string(i) + "]";
  const std::string post =
      "VAR T = [T|C|T|1]\nbegin HEADER\n\"" + fields + "\"\nbegin TOOLCHANGE\n\"[T]\"\n";
  Toolpath path;
  for (int i = 0; i < 100000; ++i) path.tool(1000, i % 2);
  const auto out = generate(vectric_test::with_motion_block(post), path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(out.lines, 100001);
  EXPECT_EQ(out.text.substr(0, 10), "\r\nT0\r\nT1\r\n");
}

TEST(VectricWriter, FormatsAskingForBillionsOfDigitsStayShort) {
  // The formatter caps the digits a format may ask for, so such a format
  // gives an ordinary program that follows the buffer protocol.
  const std::string post = "VAR X = [X|A|X|2147483647.0]\nbegin RAPID_MOVE\n\"G0 [X]\"\n";
  // The expected text comes from the formatter itself, so this test doesn't depend on the exact
  // cap; the check below only demands that the result is short.
  const std::string expected = "G0 X" + mt::format_fixed(1, INT32_MAX, 0) + "\r\n";
  ASSERT_LT(expected.size(), 1000u);
  // The 77s must be replaced even though the call fails, because a host learns the size it needs
  // from them.
  int32_t len = 77;
  int32_t lines = 77;
  char buf[8] = "xxxxxxx";
  Toolpath path;
  path.rapid(1, 2, 3);
  EXPECT_EQ(mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(), 1, 0, 0, 0, buf,
                             8, &len, &lines),
            MT_EBUFS);
  EXPECT_EQ(len, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(lines, 1);
  // A refused call leaves the buffer as it was, with no partial text in it.
  EXPECT_STREQ(buf, "xxxxxxx");
  EXPECT_EQ(generate(post, path).text, expected);
}

}  // namespace
