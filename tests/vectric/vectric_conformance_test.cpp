// Rule-by-rule checks of the Vectric reader and writer: how each kind of
// line is classified, how settings and VAR fields read, and the worked cases
// of the writer that the other files do not already pin down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/number_format.h"
#include "moltracore.h"
#include "vectric/vectric_post.h"
#include "vectric/vectric_writer.h"
#include "vectric_test_support.h"

namespace {

using mt::parse_vectric_post;
using mt::VectricPost;
using vectric_test::crlf;
using vectric_test::generate;
using vectric_test::kExamplePost;
using vectric_test::Toolpath;
using Lines = std::vector<std::string>;

// The lines of a program, each without its CR LF.
Lines lines_of(const std::string& text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // Text after the last CR LF still counts as a line, so an unterminated program is not cut
    // short.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the CR LF. A text that ends in CR LF yields no extra empty line, but an empty
    // line inside the program is kept: "F100\r\n\r\n" gives "F100" and "".
    start = end + 2;
  }
  return lines;
}

// Blocks of a parsed post as "NAME: line | line" texts, so a table row can
// state them in one string; the order is that of the names asked for.
std::string blocks_text(const VectricPost& post, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    auto found = post.blocks.find(name);
    if (!out.empty()) out += "; ";
    out += name + ":";
    // A block that was never started reads " (none)", which keeps it apart from one that was
    // started but has no lines, shown as the bare name and colon.
    if (found == post.blocks.end()) {
      out += " (none)";
      continue;
    }
    for (size_t i = 0; i < found->second.size(); ++i) out += (i == 0 ? " " : " | ") + found->second[i];
  }
  return out;
}

// Each row parses a small definition and compares only the blocks it names. In the row with two
// starts of a block, "begin A" and "begin a" meet under the upper-cased name A, so A holds 1 and 3
// while B keeps 2. Lines inside a block count as templates only when quoted, which is why the bare
// G21 and +G1 leave no trace.
TEST(VectricConformance, ClassifiesLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> blocks;
    std::string expected;
  };
  const Case cases[] = {
      {"BEGIN header is stored as HEADER", "BEGIN header\n\"G0\"\n", {"HEADER"}, "HEADER: G0"},
      {"an unquoted G21 inside a block is skipped", "begin HEADER\nG21\n\"G90\"\n", {"HEADER"},
       "HEADER: G90"},
      {"a comment inside a block", "begin HEADER\n+ \"G0\"\n  +G1\n\"G2\"\n", {"HEADER"},
       "HEADER: G2"},
      {"begin without a name is no block start", "begin\n\"G0\"\nbegin  \n", {"HEADER"},
       "HEADER: (none)"},
      {"the name is trimmed and upper-cased", "begin \t first_feed_move \t\r\n\"G1\"\n",
       {"FIRST_FEED_MOVE"}, "FIRST_FEED_MOVE: G1"},
      {"a second start of a block appends", "begin A\n\"1\"\nbegin B\n\"2\"\nbegin a\n\"3\"\n",
       {"A", "B"}, "A: 1 | 3; B: 2"},
      {"a quoted VAR text inside a block is a template",
       "begin HEADER\n\"VAR X = [X|A|X|1.0]\"\n", {"HEADER"}, "HEADER: VAR X = [X|A|X|1.0]"},
      {"an unquoted VAR line without brackets inside a block is skipped",
       "begin HEADER\nVAR X = 1\n\"G0\"\n", {"HEADER"}, "HEADER: G0"},
      {"a lone quote is kept as it stands", "begin HEADER\n\"\n", {"HEADER"}, "HEADER: \""},
      {"a final line without a line feed is read", "begin HEADER\n\"G0\"\n\"M30\"", {"HEADER"},
       "HEADER: G0 | M30"},
      {"a carriage return inside a line stays", "begin HEADER\n\"G0\rG1\"\r\n", {"HEADER"},
       "HEADER: G0\rG1"},
      {"a quote inside the template is not unescaped", "begin HEADER\n\"say \"\"hi\"\"\"\n",
       {"HEADER"}, "HEADER: say \"\"hi\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blocks_text(parse_vectric_post(c.text), c.blocks), c.expected) << c.name;
  }
}

// Every row states all three settings, so a row that sets one also checks that the other two keep
// their defaults of CR LF, 0 and 10.
TEST(VectricConformance, ReadsSettingLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string line_ending;
    int32_t first_line_number;
    int32_t increment;
  };
  // The bracketed numbers of LINE_ENDING are character codes: [10] is a line feed and [13] a
  // carriage return. With "[10]=[13]" the value starts after the first =, and the second one is
  // dropped between the codes, which leaves "\n\r". Numbers are read from their leading part: "12
  // + 3" gives 12, while "- 5" has no digit after its sign and gives 0, not the default of 10.
  const Case cases[] = {
      {"defaults", "", "\r\n", 0, 10},
      {"no spaces around =", "LINE_NUMBER_START=4\nLINE_ENDING=[10]\n", "\n", 4, 10},
      {"the key is compared without regard to case", "Line_Number_Increment = 3\n", "\r\n", 0, 3},
      {"a quoted key is not the key", "\"LINE_NUMBER_START\" = 4\n", "\r\n", 0, 10},
      {"= in first place makes no setting", "=LINE_NUMBER_START = 4\n", "\r\n", 0, 10},
      {"a key with an inner space is another key", "LINE NUMBER START = 4\n", "\r\n", 0, 10},
      {"the value is read up to its first non-digit", "LINE_NUMBER_START = 12 + 3\n", "\r\n", 12,
       10},
      {"a value with one quote keeps it and reads as 0", "LINE_NUMBER_START = \"7\n", "\r\n", 0,
       10},
      {"a sign without digits reads as 0", "LINE_NUMBER_INCREMENT = - 5\n", "\r\n", 0, 0},
      {"a sign inside the quotes", "LINE_NUMBER_START = \" -5\"\n", "\r\n", -5, 10},
      {"a second = belongs to the value", "LINE_ENDING = [10]=[13]\n", "\n\r", 0, 10},
      {"settings after a block start are skipped",
       "LINE_NUMBER_START = 1\nbegin X\nLINE_NUMBER_START = 2\nLINE_NUMBER_INCREMENT = 3\n", "\r\n",
       1, 10},
      {"a VAR line does not end the settings", "VAR X = [X|A|X|1]\nLINE_NUMBER_START = 9\n", "\r\n",
       9, 10},
  };
  for (const Case& c : cases) {
    const VectricPost post = parse_vectric_post(c.text);
    EXPECT_EQ(post.line_ending, c.line_ending) << c.name;
    EXPECT_EQ(post.first_line_number, c.first_line_number) << c.name;
    EXPECT_EQ(post.line_number_increment, c.increment) << c.name;
  }
}

// The last part of the bracket text is an optional sign, the least number of integer digits, a
// point and the decimals. "+.3" gives 0 digits, 3 decimals and a forced sign; an empty format or a
// lone point falls back to one integer digit. A minus sign goes into the digit count, so "-1.2"
// gives -1.
TEST(VectricConformance, ReadsFormatFields) {
  struct Case {
    const char* bracket;
    int32_t min_int_digits;
    int32_t decimals;
    bool force_sign;
  };
  const Case cases[] = {
      {"X|A|X|abc", 0, 0, false},  // read as atoi reads it
      {"X|A|X|.", 1, 0, false},
      {"X|A|X|+.3", 0, 3, true},
      {"X|A|X|1.3.4", 1, 3, false},
      {"X|A|X| +2.1 ", 2, 1, true},
      {"X|A|X|-1.2", -1, 2, false},
      {"X|A|X|", 1, 0, false},
  };
  for (const Case& c : cases) {
    VectricPost post;
    mt::parse_var_format(post, c.bracket);
    // Has to stop the test on failure, because at() below throws when the name is missing.
    ASSERT_EQ(post.var_formats.count("X"), 1u) << c.bracket;
    const mt::VectricVarFormat& f = post.var_formats.at("X");
    EXPECT_EQ(f.min_int_digits, c.min_int_digits) << c.bracket;
    EXPECT_EQ(f.decimals, c.decimals) << c.bracket;
    EXPECT_EQ(f.force_sign, c.force_sign) << c.bracket;
  }
}

// Formats asking for more digits than the formatter writes give the
// formatter's text, like any other format: the program is short and fine.
TEST(VectricConformance, HugeDigitCountsWriteWhatTheFormatterWrites) {
  struct Case {
    const char* format;
    int32_t min_int_digits;
    int32_t decimals;
  };
  const Case cases[] = {
      {"2147483647.0", INT32_MAX, 0},
      {"1.2147483647", 1, INT32_MAX},
      {"2147483647.2147483647", INT32_MAX, INT32_MAX},
      {"2000000000.3", 2000000000, 3},
  };
  for (const Case& c : cases) {
    // X and F get the same format, so both a coordinate and a feed rate go through the huge digit
    // counts.
    const std::string post = std::string("VAR X = [X|A|X|") + c.format +
                             "]\nVAR F = [F|C|F|" + c.format +
                             "]\nbegin FIRST_FEED_MOVE\n\"G1 [X] [F]\"\nbegin FEED_MOVE\n\"G1 [X]\"\n";
    // Two feeds in a row use both blocks: the first goes to FIRST_FEED_MOVE, which has [F], the
    // second to FEED_MOVE, which has only [X].
    const auto out = generate(post, Toolpath().feed(1.5, 0, 0, 100).feed(2.5, 0, 0, 100));
    // The expected text comes from format_fixed itself. The test therefore ties the writer to the
    // formatter and fixes no digit limit of its own; a changed limit in the formatter does not
    // break it.
    const std::string x1 = "X" + mt::format_fixed(1.5, c.min_int_digits, c.decimals);
    const std::string x2 = "X" + mt::format_fixed(2.5, c.min_int_digits, c.decimals);
    const std::string f = "F" + mt::format_fixed(100, c.min_int_digits, c.decimals);
    ASSERT_GE(out.result, 0) << c.format;
    EXPECT_EQ(out.text, crlf({"G1 " + x1 + " " + f, "G1 " + x2})) << c.format;
  }
}

TEST(VectricConformance, EdgeCasesOfTheWriter) {
  const std::string tool_change =
      std::string(kExamplePost) + "begin TOOLCHANGE\n\"[N] M5\"\n\"[N] T[T] M6\"\n\"[N] [S] M3\"\n";
  const std::string header = "N10 G21 G90|N20 T1 M6|N30 G0 Z5.000|N40 S18000 M3";
  struct Case {
    const char* name;
    std::string post;
    Toolpath path;
    std::string lines;  // joined by '|'
  };
  const Case cases[] = {
      {"a tool change writes every C-mode variable again", tool_change,
       Toolpath().rapid(0, 0, 5).tool(12000, 2).feed(0, 0, -1, 500).feed(10, 0, -1, 500),
       header +
           "|N50 G0 X0.000 Y0.000 Z5.000|N60 M5|N70 T2 M6|N80 S12000 M3"
           "|N90 G1 X0.000 Y0.000 Z-1.000 F500|N100 G1 X10.000  "
           "|N110 G0 Z5.000|N120 M5|M30"},
      {"no moves: header and footer", kExamplePost, Toolpath(),
       header + "|N50 G0 Z5.000|N60 M5|M30"},
      {"[F] alone, unchanged under mode C, is an empty line",
       "VAR F = [F|C|F|1.0]\nbegin FIRST_FEED_MOVE\n\"[F]\"\nbegin FEED_MOVE\n\"[F]\"\n",
       Toolpath().feed(0, 0, 0, 100).feed(1, 0, 0, 100).feed(2, 0, 0, 100), "F100||"},
      {"[n] writes N without taking a number",
       "LINE_NUMBER_START = 7\nbegin HEADER\n\"[n]a\"\n\"[N]b\"\n\"[n]c\"\n\"[N]d\"\n", Toolpath(),
       "a|7b|7c|17d"},
      {"increment 0 numbers in ones", "LINE_NUMBER_INCREMENT = 0\nbegin RAPID_MOVE\n\"[N]\"\n",
       Toolpath().rapid(0, 0, 0).rapid(0, 0, 0).rapid(0, 0, 0), "0|1|2"},
      {"a rapid between two feeds of the same F", kExamplePost,
       Toolpath().feed(0, 0, -1, 500).rapid(0, 0, 5).feed(0, 0, -1, 500),
       header +
           "|N50 G1 X0.000 Y0.000 Z-1.000 F500|N60 G0   Z5.000|N70 G1   Z-1.000 F500"
           "|N80 G0 Z5.000|N90 M5|M30"},
      {"the rapid block may still write F before it is forgotten",
       "VAR F = [F|C|F|1]\nbegin RAPID_MOVE\n\"R[F]\"\nbegin FEED_MOVE\n\"L[F]\"\n",
       Toolpath().feed(0, 0, 0, 100).rapid(0, 0, 0).rapid(0, 0, 0).feed(0, 0, 0, 100),
       "LF100|R|RF100|LF100"},
      {"a tool change forgets every C-mode text, S and T too",
       "VAR S = [S|C|S|1]\nVAR T = [T|C|T|1]\nbegin HEADER\n\"[T][S]\"\n"
       "begin TOOLCHANGE\n\"[T][S]\"\nbegin FEED_MOVE\n\"\"\n",
       // After a cut (an empty line), so that each record is a change.
       Toolpath().feed(0, 0, 0, 1).tool(18000, 1).tool(18000, 1).tool(9000, 1),
       "T1S18000||T1S18000|T1S18000|T1S9000"},
      {"a tool change ends the motion: the next arc is a first one",
       "VAR F = [F|C|F|1]\nbegin CW_ARC_MOVE\n\"A[F]\"\nbegin FIRST_CW_ARC_MOVE\n\"FA[F]\"\n"
       "begin TOOLCHANGE\n\"TC\"\n",
       Toolpath().arc(0, 0, 0, 1, 0, 1, 1).arc(0, 0, 0, 1, 0, 1, 1).tool(1, 1).arc(0, 0, 0, 1, 0,
                                                                                1, 1),
       "FAF1|A|TC|FAF1"},
      {"a rapid between arcs of one direction",
       "VAR F = [F|C|F|1]\nbegin CW_ARC_MOVE\n\"A[F]\"\nbegin FIRST_CW_ARC_MOVE\n\"FA[F]\"\n"
       "begin RAPID_MOVE\n\"R\"\n",
       Toolpath().arc(0, 0, 0, 1, 0, 1, 1).arc(0, 0, 0, 1, 0, 1, 1).rapid(0, 0, 0).arc(0, 0, 0, 1,
                                                                                    0, 1, 1),
       "FAF1|A|R|FAF1"},
      {"a feed after an arc with the same F is a first feed move",
       "VAR F = [F|C|F|1]\nbegin FEED_MOVE\n\"L[F]\"\nbegin FIRST_FEED_MOVE\n\"FL[F]\"\n"
       "begin CCW_ARC_MOVE\n\"A[F]\"\n",
       Toolpath().feed(0, 0, 0, 5).arc(0, 0, 0, 1, 0, 5, 0).feed(0, 0, 0, 5).feed(0, 0, 0, 5),
       "FLF5|A|FL|L"},
      {"I and J are written as given", "VAR I = [I|A|I|1.3]\nVAR J = [J|A|J|+1.3]\n"
                                      "begin CCW_ARC_MOVE\n\"[I] [J]\"\n",
       Toolpath().arc(0, 0, 0, -0.0, -2.0005, 1, 0).arc(0, 0, 0, 1.0001, 0.0, 1, 0),
       "I0.000 J-2.001|I1.000 J+0.000"},
      {"no format: ties to even, no sign on zero",
       "begin TOOLCHANGE\n\"T[T] S[S] H[H]\"\n",
       Toolpath().tool(0.5, 2.5).tool(-0.5, -2.5).tool(1.5, 3.5).tool(-1.4999, 1e15 + 0.5),
       "T2 S0 H2|T-2 S0 H-2|T4 S2 H4|T1000000000000000 S-1 H1000000000000000"},
      {"home position variables", "begin HEADER\n\"[XH] [YH] [ZH] [SAFEZ]\"\n", Toolpath(),
       "0 0 5 5"},
      {"the header sees the arguments, later blocks the tool change",
       "begin HEADER\n\"T[T] S[S]\"\nbegin RAPID_MOVE\n\"T[T] S[S] [X]\"\n"
       "begin TOOLCHANGE\n\"TC [S]\"\n",
       Toolpath().tool(12000, 3).rapid(4.5, 0, 0), "T1 S18000|TC 12000|T3 S12000 4"},
  };
  for (const Case& c : cases) {
    const auto out = generate(vectric_test::with_motion_block(c.post), c.path);
    EXPECT_GE(out.result, 0) << c.name;
    std::string joined;
    const Lines lines = lines_of(out.text);
    for (size_t i = 0; i < lines.size(); ++i) joined += (i == 0 ? "" : "|") + lines[i];
    EXPECT_EQ(joined, c.lines) << c.name;
    EXPECT_EQ(out.lines, static_cast<int32_t>(lines.size())) << c.name;
  }
}

// Line numbers run on past the 32-bit range instead of wrapping.
TEST(VectricConformance, LineNumbersDoNotWrap) {
  struct Case {
    const char* settings;
    std::string lines;
  };
  const Case cases[] = {
      {"LINE_NUMBER_START = 2147483647\nLINE_NUMBER_INCREMENT = 2147483647\n",
       "2147483647|4294967294|6442450941"},
      {"LINE_NUMBER_START = -2147483648\nLINE_NUMBER_INCREMENT = -2147483648\n",
       "-2147483648|-4294967296|-6442450944"},
      {"LINE_NUMBER_START = 99999999999\nLINE_NUMBER_INCREMENT = 1\n",
       "2147483647|2147483648|2147483649"},
  };
  for (const Case& c : cases) {
    const auto out = generate(
        vectric_test::with_motion_block(std::string(c.settings) + "begin HEADER\n\"[N]\"\n\"[N]\"\n\"[N]\"\n"),
        Toolpath());
    const Lines lines = lines_of(out.text);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i == 0 ? "" : "|") + lines[i];
    EXPECT_EQ(joined, c.lines) << c.settings;
  }
}

// Only a direction equal to zero is counterclockwise, and -0.0 equals 0.0. Everything else is
// clockwise, with no tolerance around zero: 5e-324 is the smallest positive double and still gives
// CW. NaN compares unequal to zero and so lands on the clockwise side as well.
TEST(VectricConformance, ArcDirectionFromElementSix) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A single arc is always the first of its motion, so the two FIRST_ blocks are enough to tell
  // the directions apart.
  const std::string post =
      "begin FIRST_CW_ARC_MOVE\n\"CW\"\nbegin FIRST_CCW_ARC_MOVE\n\"CCW\"\n";
  struct Case {
    double direction;
    const char* block;
  };
  const Case cases[] = {{0.0, "CCW"}, {-0.0, "CCW"}, {1.0, "CW"},  {-1.0, "CW"},
                        {nan, "CW"},  {inf, "CW"},   {5e-324, "CW"}, {2.0, "CW"}};
  for (const Case& c : cases) {
    const auto out = generate(post, Toolpath().arc(1, 2, 3, 4, 5, 6, c.direction));
    EXPECT_EQ(out.text, std::string(c.block) + "\r\n") << "direction " << c.direction;
  }
}

// An unknown kind in the last move must stop the export as surely as one in the first, so nothing
// may be written before the whole list has been checked.
TEST(VectricConformance, UnknownKindAnywhereWritesNothing) {
  struct Case {
    const char* name;
    int32_t kind;
    size_t at;
  };
  // The index is the position of the replaced move. The example path has seven moves, so 0 is the
  // first, 3 the middle and 6 the last.
  const Case cases[] = {{"4 first", 4, 0}, {"-1 first", -1, 0}, {"4 last", 4, 6},
                        {"-1 last", -1, 6}, {"5 in the middle", 5, 3}};
  for (const Case& c : cases) {
    // A fresh copy for each row, as the next line overwrites one of its kinds.
    Toolpath path = vectric_test::example_toolpath();
    path.kinds[c.at] = c.kind;
    // Marker values that a call would replace if it wrote anything; the same goes for the '#' fill
    // of the buffer.
    int32_t len = 55;
    int32_t lines = 66;
    // Too small for the example program, so MT_EKIND also shows that the kinds are judged before
    // the room in the buffer.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mt_gcode_vectric(kExamplePost, path.kinds.data(), path.moves.data(), path.count(),
                               18000, 1, 5, buf, sizeof buf, &len, &lines),
              MT_EKIND)
        << c.name;
    EXPECT_EQ(len, 55) << c.name;
    EXPECT_EQ(lines, 66) << c.name;
    EXPECT_EQ(buf[0], '#') << c.name;
  }
  // Bad arguments come before the kinds are looked at.
  const int32_t bad = 9;
  int32_t len = 55;
  EXPECT_EQ(mt_gcode_vectric(kExamplePost, &bad, nullptr, 1, 0, 0, 0, nullptr, 0, &len, nullptr),
            MT_EBADARGS);
  EXPECT_EQ(len, 55);
}

}  // namespace
