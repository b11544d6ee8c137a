/*
 * Checks the small text helpers for posts one by one: cutting comments, finding integers and
 * decimal numbers, and splitting words. Most tests walk a table of inputs and expected results,
 * and none depends on another. Between them they fix what happens at the edges, such as missing
 * digits, lone signs, overflow and positions past the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "post/post_text.h"

namespace {

using namespace std::string_literals;

TEST(PostText, StripCommentCutsAtFirstApostropheEvenInsideQuotes) {
  EXPECT_EQ(mt::strip_comment("G0 X1 ' rapid"), "G0 X1 ");
  // Quotes give no protection, so a quoted value with an apostrophe loses its closing quote too.
  EXPECT_EQ(mt::strip_comment("A = \"it's\""), "A = \"it");
  EXPECT_EQ(mt::strip_comment("'all comment"), "");
  EXPECT_EQ(mt::strip_comment("no comment"), "no comment");
}

struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};

TEST(PostText, FirstIntegerTable) {
  // A minus counts only directly before a digit, so "- 7" is 7 while "--5" is -5. Reading stops at
  // the first other character, which makes "X-12.5" -12. Values outside int32 are clamped to the
  // nearest limit, and text without a digit gives no value rather than 0.
  const IntegerCase cases[] = {
      {"4", 4},
      {"  4 ' four decimals", 4},
      {"X-12.5", -12},
      {"- 7", 7},
      {"a-b-3c", -3},
      {"--5", -5},
      {"0020", 20},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<int32_t>::max()},
      {"99999999999999999999999999", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", std::numeric_limits<int32_t>::min()},
      {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(mt::first_integer(row.text), row.value) << "text '" << row.text << "'";
  }
}

struct TokenCase {
  const char* text;
  size_t pos;
  const char* strict;  // nullptr: no token
  const char* loose;
};

TEST(PostText, NumberTokenStrictAndLooseForms) {
  // The token must start exactly at the position, so "X12" gives nothing at 0 and "2" at 2. The
  // strict form needs a digit before the point and one after it, so it reads "5." as "5" and
  // rejects ".25"; the loose form takes both whole.
  const TokenCase cases[] = {
      {"12", 0, "12", "12"},
      {"12.5x", 0, "12.5", "12.5"},
      {"5.", 0, "5", "5."},
      {"5.x", 0, "5", "5."},
      {".25", 0, nullptr, ".25"},
      {"-.25", 0, nullptr, "-.25"},
      {"-.", 0, nullptr, nullptr},
      {"-", 0, nullptr, nullptr},
      {"-x", 0, nullptr, nullptr},
      {".", 0, nullptr, nullptr},
      {"-3.14.15", 0, "-3.14", "-3.14"},
      {"1.5e3", 0, "1.5", "1.5"},
      {"X12", 0, nullptr, nullptr},
      {"X12", 1, "12", "12"},
      {"X12", 2, "2", "2"},
      {"X12", 3, nullptr, nullptr},
      {"X12", 99, nullptr, nullptr},
      {"+4", 0, nullptr, nullptr},
  };
  for (const auto& row : cases) {
    const auto strict = mt::number_token(row.text, row.pos, false);
    const auto loose = mt::number_token(row.text, row.pos, true);
    const std::string label = "text '"s + row.text + "' at " + std::to_string(row.pos);
    if (row.strict == nullptr) {
      // The message is evaluated only when the check fails, which is when there is a token to
      // read.
      EXPECT_FALSE(strict.has_value()) << label << " strict gave " << *strict;
    } else {
      ASSERT_TRUE(strict.has_value()) << label;
      EXPECT_EQ(*strict, row.strict) << label;
    }
    if (row.loose == nullptr) {
      EXPECT_FALSE(loose.has_value()) << label << " loose gave " << *loose;
    } else {
      ASSERT_TRUE(loose.has_value()) << label;
      EXPECT_EQ(*loose, row.loose) << label;
    }
  }
}

struct RealCase {
  const char* text;
  double value;
};

TEST(PostText, FirstNumberTable) {
  // The loose form applies here. Signs and points that start no number are skipped, so "a.b.7"
  // gives 0.7, and text without a number gives 0.
  const RealCase cases[] = {
      {"X-.25", -0.25}, {"1.5e3", 1.5},  {"F 1200.", 1200.0}, {"abc", 0.0},
      {"", 0.0},        {"- .5", 0.5},   {"-x3", 3.0},        {"a.b.7", 0.7},
      {"0.1", 0.1},     {"-0", -0.0},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(mt::first_number(row.text), row.value) << "text '" << row.text << "'";
  }
  // -0.0 compares equal to 0.0, so the table alone cannot show that the sign is kept.
  EXPECT_TRUE(std::signbit(mt::first_number("-0")));
  // Too large a number becomes infinity here, unlike the clamping of integers.
  EXPECT_EQ(mt::first_number(std::string(400, '9')), std::numeric_limits<double>::infinity());
}

TEST(PostText, SplitWordsAtSpacesAndTabsOnly) {
  // Vertical tabs and carriage returns stay inside their words.
  const std::vector<std::string> expected = {"G0", "g1", "G0", "a\vb", "c\r"};
  EXPECT_EQ(mt::split_words("  G0 g1\tG0 \t a\vb c\r  "), expected);
  EXPECT_TRUE(mt::split_words(" \t ").empty());
  EXPECT_TRUE(mt::split_words("").empty());
}

}  // namespace
