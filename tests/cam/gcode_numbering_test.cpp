// Line numbers for the [N] placeholder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cam/line_numbering.h"
#include "gcode_test_support.h"

namespace {

using namespace gcode_test;

// The numbered program of the lines, split back into its lines.
std::vector<std::string> numbered(const mt::PostDefinition& post,
                                  const std::vector<std::string>& lines) {
  const std::string text = mt::numbered_program(post, lines);
  std::vector<std::string> out;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    out.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  // Holds only if the last line feed is also the last character, so an unterminated tail fails
  // here instead of vanishing from the result.
  EXPECT_EQ(begin, text.size()) << "every line ends with a line feed";
  return out;
}

// The lines carry ~LN~, the mark that [N] expands to, so numbering is tested without a post text.
struct NumberingCase {
  const char* name;
  int32_t numbering, digits, start, step;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
};

TEST(GcodeNumbering, Cases) {
  // The counter advances per numbered line, not per mark: with start 3 both marks of one line
  // print 3. Comment lines, % lines and empty lines take no number, so the M30 after (COMMENT)
  // gets 20, not 30. Once some line holds the mark, plain lines such as M5 get an N word too.
  // Padding goes behind the sign, so -5 with 3 digits gives N-005.
  const NumberingCase cases[] = {
      {"start and step", 1, 0, 10, 10, {"N~LN~ G0 X1", "(COMMENT)", "M30"},
       {"N10 G0 X1", "(COMMENT)", "N20 M30"}},
      {"default switch -1 numbers", -1, 0, 1, 1, {"N~LN~ G0", "N~LN~ G1"}, {"N1 G0", "N2 G1"}},
      {"minimum digits", 1, 4, 10, 10, {"N~LN~ G0 X1", "N~LN~ M30"}, {"N0010 G0 X1", "N0020 M30"}},
      {"negative digits count as 0", 1, -3, 7, 1, {"N~LN~ M3"}, {"N7 M3"}},
      {"step 0 counts as 1", 1, 0, 5, 0, {"N~LN~ A", "N~LN~ B"}, {"N5 A", "N6 B"}},
      {"negative step", 1, 0, 20, -10, {"N~LN~ A", "N~LN~ B", "N~LN~ C"}, {"N20 A", "N10 B", "N0 C"}},
      {"negative start keeps its sign in front", 1, 3, -5, 5, {"N~LN~ A", "N~LN~ B"},
       {"N-005 A", "N000 B"}},
      {"lines without the placeholder get one in front", 1, 0, 1, 1,
       {"N~LN~ G0", "M5", "  %", "'x", "; y", "(~LN~ z)", "", "M30"},
       {"N1 G0", "N2 M5", "  %", "'x", "; y", "( z)", "", "N3 M30"}},
      {"every placeholder of a line", 1, 0, 3, 1, {"N~LN~ X ~LN~"}, {"N3 X 3"}},
      {"numbering off removes the placeholder", 0, 4, 10, 10,
       {"N~LN~ G0 X1", "  ~LN~ M3", "n~LN~ G0", "X1 ~LN~", "M30"},
       {"G0 X1", "M3", "n G0", "X1 ", "M30"}},
      {"no placeholder: nothing is numbered", 1, 0, 10, 10, {"G0 X1", "M30"}, {"G0 X1", "M30"}},
  };
  for (const NumberingCase& c : cases) {
    mt::PostDefinition post;
    post.line_numbering = c.numbering;
    post.line_number_digits = c.digits;
    post.line_number_start = c.start;
    post.line_number_step = c.step;
    EXPECT_EQ(numbered(post, c.lines), c.expected) << c.name;
  }
}

// A capital N directly in front goes with the mark, and blanks left at the start of a changed line
// are cut. That is why the last input shrinks to nothing.
TEST(GcodeNumbering, RemovePlaceholders) {
  EXPECT_EQ(mt::remove_line_placeholders("N~LN~ G0"), "G0");
  EXPECT_EQ(mt::remove_line_placeholders("G0 N~LN~X1"), "G0 X1");
  EXPECT_EQ(mt::remove_line_placeholders("  G0"), "  G0");  // nothing removed, nothing trimmed
  EXPECT_EQ(mt::remove_line_placeholders("N~LN~N~LN~ ~LN~"), "");
}

TEST(GcodeNumbering, ProgramIsNumberedAfterFiltering) {
  // Dropped lines take no number.
  const std::string post =
      "$710\n1\n$715\n100\n$716\n5\n$711\n4\n$500\nG0\n$502\nX Y Z\n"
      "$10\n%\nN[N] G90\n"
      "$25\nN[N] G0 Z[ZS]\n"
      "$20\nN[N] G0 X[AX] Y[AY]\n"
      "$17\nN[N] M30\n%\n";
  const Generated g = generate(post, {{1, {1, 1}}, {1, {1, 1}}, {1, {2, 1}}});
  // G0 is still in force after the retract, so the first rapid keeps only X and Y. The repeated
  // rapid has no changed word left and disappears, and X2.000 takes 0115 straight after 0110.
  EXPECT_EQ(g.program, program({"%", "N0100 G90", "N0105 G0 Z5.000", "N0110 X1.000 Y1.000",
                                "N0115 X2.000", "N0120 M30", "%"}));
}

// With $710 at 0 the N in front of the placeholder goes as well, and [n] is the same placeholder
// as [N].
TEST(GcodeNumbering, ProgramWithNumberingOff) {
  const std::string post = "$710\n0\n$10\nN[N] G90\n[n] M3\n$25\nG0 Z[ZS]\n";
  EXPECT_EQ(generate(post).program, program({"G90", "M3", "G0 Z5.000"}));
}

}  // namespace
