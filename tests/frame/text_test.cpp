/*
 * Pins down the byte-level text helpers and the half-even rounding in mt, mostly through small
 * tables of input and expected result. Character classes, case folding and trimming are held to
 * ASCII, with bytes above 127 passing through unchanged. The splitting, bracket and joining tests
 * fix what happens with empty pieces, limits and unmatched brackets. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "frame/text.h"

namespace {

TEST(Text, CharacterClassesAreAsciiOnly) {
  // Runs through all byte values, including those that become negative where char is signed.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool space = b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
    EXPECT_EQ(mt::ascii_space(c), space) << "byte " << b;
    EXPECT_EQ(mt::ascii_digit(c), b >= '0' && b <= '9') << "byte " << b;
    EXPECT_EQ(mt::ascii_letter(c), (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        << "byte " << b;
    const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
    EXPECT_EQ(mt::ascii_upper(c), upper) << "byte " << b;
  }
  // The literals are split because a hex escape takes in every hex digit that follows, so the 9
  // would otherwise join \xa0.
  EXPECT_EQ(mt::upper_cased("ab_z\xe9\xc3\xa0" "9"), "AB_Z\xe9\xc3\xa0" "9");
}

TEST(Text, TrimRemovesEveryAsciiSpaceOnly) {
  EXPECT_EQ(mt::trim(" \t\v\f\r\n x y \r\n\t"), "x y");
  EXPECT_EQ(mt::trim("\xa0x\xa0"), "\xa0x\xa0");  // no-break space is no white space
  EXPECT_EQ(mt::trim("   "), "");
  EXPECT_EQ(mt::trim(""), "");
}

TEST(Text, CaseBlindComparison) {
  EXPECT_TRUE(mt::equal_ignoring_case("Rapid_Move", "rAPID_mOVE"));
  EXPECT_FALSE(mt::equal_ignoring_case("rapid", "rapids"));
  EXPECT_FALSE(mt::equal_ignoring_case("\xe9", "\xc9"));  // only a..z fold
  EXPECT_TRUE(mt::equal_ignoring_case("", ""));

  // Only the text is folded to upper case, so callers must pass the prefix in capitals.
  EXPECT_TRUE(mt::starts_with_ignoring_case("begin header", "BEGIN"));
  EXPECT_TRUE(mt::starts_with_ignoring_case("BEGIN", "BEGIN"));
  EXPECT_FALSE(mt::starts_with_ignoring_case("BEGI", "BEGIN"));
  // The prefix is compared as written: a lower-case prefix never matches.
  EXPECT_FALSE(mt::starts_with_ignoring_case("begin", "begin"));
}

TEST(Text, ByteOrderMarkIsSkippedOnlyAtTheStart) {
  EXPECT_EQ(mt::without_byte_order_mark("\xEF\xBB\xBF$10"), "$10");
  EXPECT_EQ(mt::without_byte_order_mark("\xEF\xBB\xBF"), "");
  // One mark is removed, not a run of them; a second one stays as text.
  EXPECT_EQ(mt::without_byte_order_mark("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
  EXPECT_EQ(mt::without_byte_order_mark(" \xEF\xBB\xBF$10"), " \xEF\xBB\xBF$10");
  EXPECT_EQ(mt::without_byte_order_mark("\xEF\xBB$10"), "\xEF\xBB$10");
  EXPECT_EQ(mt::without_byte_order_mark(""), "");
}

struct SplitCase {
  const char* text;
  // The limit cuts the result off: the rest of the text is dropped, not added to the last piece.
  // "a\nb\nc" with 2 gives "a" and "b", and 0 gives no pieces.
  size_t max_pieces;
  std::vector<std::string_view> pieces;
};

// Without a limit there is one piece more than there are line feeds, so empty text gives one empty
// piece and a final line feed adds another. Carriage returns and blanks stay in the pieces.
TEST(Text, SplitLinesAtLineFeeds) {
  const size_t all = std::numeric_limits<size_t>::max();
  const SplitCase cases[] = {
      {"a\nb\nc", all, {"a", "b", "c"}},
      {"a\nb\n", all, {"a", "b", ""}},
      {"", all, {""}},
      {"\n", all, {"", ""}},
      {"a\r\nb", all, {"a\r", "b"}},
      {" a \n b ", all, {" a ", " b "}},
      {"a\nb\nc", 2, {"a", "b"}},
      {"a\nb\nc", 1, {"a"}},
      {"a\nb\nc", 0, {}},
      {"a", 5, {"a"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(mt::split_lines(c.text, c.max_pieces), c.pieces)
        << '"' << c.text << "\" at most " << c.max_pieces;
  }
}

// The search takes the first '[' at or after pos and the first ']' behind it, without nesting:
// "[a[b]" gives "a[b". From position 2, inside the first pair, the stray ']' at 4 is passed over
// and the pair at 7 and 10 is found. Position 11 is the end of the text and finds nothing.
TEST(Text, NextBracketedPart) {
  const struct {
    const char* text;
    size_t pos;
    bool found;
    size_t open, close;
    const char* inner;
  } cases[] = {
      {"X[AX] Y[AY]", 0, true, 1, 4, "AX"},
      {"X[AX] Y[AY]", 2, true, 7, 10, "AY"},
      {"X[AX] Y[AY]", 11, false, 0, 0, ""},
      {"[]", 0, true, 0, 1, ""},
      {"[a[b]", 0, true, 0, 4, "a[b"},
      {"a]b[c", 0, false, 0, 0, ""},
      {"[open", 0, false, 0, 0, ""},
      {"", 0, false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const auto b = mt::next_bracketed(c.text, c.pos);
    ASSERT_EQ(b.has_value(), c.found) << c.text << " from " << c.pos;
    // Rows without a match have no positions to compare.
    if (!b) continue;
    EXPECT_EQ(b->open, c.open) << c.text;
    EXPECT_EQ(b->close, c.close) << c.text;
    EXPECT_EQ(b->inner, c.inner) << c.text;
  }
}

TEST(Text, JoinLinesPutsOneLineFeedBetween) {
  EXPECT_EQ(mt::join_lines({}), "");
  // An empty list and a single empty line give the same text, so joining cannot be undone in that
  // case.
  EXPECT_EQ(mt::join_lines({""}), "");
  EXPECT_EQ(mt::join_lines({"", ""}), "\n");
  EXPECT_EQ(mt::join_lines({"G0 X1", "M30"}), "G0 X1\nM30");
}

// The largest tie in the table is 2^52 - 0.5, which goes up to the even 2^52; from there on
// doubles have no fraction and must come back unchanged.
TEST(Text, RoundHalfEvenSendsTiesToTheEvenNeighbour) {
  const struct {
    double in, out;
  } cases[] = {
      {0.5, 0.0},    {1.5, 2.0},   {2.5, 2.0},   {3.5, 4.0},   {-0.5, 0.0}, {-1.5, -2.0},
      {-2.5, -2.0},  {2.4, 2.0},   {2.6, 3.0},   {-2.6, -3.0}, {7.0, 7.0},   {0.0, 0.0},
      {4503599627370495.5, 4503599627370496.0},  {1e300, 1e300},
  };
  for (const auto& c : cases) {
    const double r = mt::round_half_even(c.in);
    // Zeros of either sign compare equal, so the -0.5 row does not fix the sign of its result.
    EXPECT_EQ(r, c.out) << c.in;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(mt::round_half_even(inf), inf);
  EXPECT_EQ(mt::round_half_even(-inf), -inf);
  EXPECT_TRUE(std::isnan(mt::round_half_even(std::nan(""))));
}

}  // namespace
