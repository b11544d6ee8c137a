/*
 * Checks number text in both directions: mt::format_fixed, its digit source mt::shortest_digits
 * and the C export mt_gcode_fmt write it, mt::parse_double reads it. One table of values and
 * expected texts feeds the parameterized suite, which sends each row through the C++ function and,
 * where the decimals are in range, through the export. The locale fixture runs the same table
 * again after switching the process to a comma locale, so a new row is tested on all these paths.
 * Separate tests cover clamping, rejected arguments, buffer limits and the count of characters
 * read.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/number_format.h"
#include "moltracore.h"

namespace {

struct FormatCase {
  double value;
  int32_t min_int_digits;
  int32_t decimals;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {0.0, 1, 3, "0.000"},
    {-0.0, 1, 3, "0.000"},
    {1.5, 1, 3, "1.500"},
    {-1.5, 1, 0, "-2"},
    {0.5, 1, 0, "1"},
    {2.5, 1, 0, "3"},
    {-0.5, 1, 0, "-1"},
    {2.675, 1, 2, "2.68"},
    {1.005, 1, 2, "1.01"},
    {-0.0004, 1, 3, "0.000"},
    {-0.0005, 1, 3, "-0.001"},
    {9.9995, 1, 3, "10.000"},
    {999.5, 1, 0, "1000"},
    {12.3, 3, 2, "012.30"},
    {12.3, 0, 2, "12.30"},
    {0.05, 0, 1, "0.1"},
    {0.0000499999, 1, 4, "0.0001"},
    {0.0000001, 1, 3, "0.000"},
    {1e20, 1, 3, "100000000000000000000.000"},
    {123456789.12345679, 1, 6, "123456789.123457"},
    {0.30000000000000004, 1, 16, "0.3000000000000000"},
    // Shortest form is scientific (1e+02): fixed fallback, trailing zeros kept.
    {100.0, 1, 0, "100"},
    {100.0, 1, 2, "100.00"},
    // Carry through every fraction digit into the integer part.
    {0.9999, 1, 3, "1.000"},
    {-99.96, 1, 1, "-100.0"},
};

class FormatFixedTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixedTable, WritesExpectedText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(mt::format_fixed(c.value, c.min_int_digits, c.decimals), c.text)
      << "value " << c.value << " digits " << c.min_int_digits << " decimals " << c.decimals;
}

TEST_P(FormatFixedTable, ExportWritesSameTextWithNul) {
  const FormatCase& c = GetParam();
  if (c.decimals > 15) GTEST_SKIP() << "beyond the export's range of decimals";
  char buf[64];
  // The fill makes a write past the terminator visible. For "1.500" the length is 5, the NUL sits
  // at index 5 and index 6 must still hold 'x'.
  std::memset(buf, 'x', sizeof buf);
  int32_t len = mt_gcode_fmt(c.value, c.min_int_digits, c.decimals, buf, sizeof buf);
  // Must stop the test on a mismatch, since an error code would otherwise be used as an index
  // below.
  ASSERT_EQ(len, static_cast<int32_t>(std::strlen(c.text)));
  EXPECT_STREQ(buf, c.text);
  EXPECT_EQ(buf[len + 1], 'x');
}

INSTANTIATE_TEST_SUITE_P(Table, FormatFixedTable, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& row) {
                           // Test names may hold only letters, digits and underscores, so rows are
                           // named by position rather than by value. Inserting a row renames those
                           // after it.
                           return "row" + std::to_string(row.index);
                         });

TEST(ShortestDigits, KeepsRoundTripDigitsOrFallsBackToFixed) {
  EXPECT_EQ(mt::shortest_digits(0.1, 3), "0.1");
  EXPECT_EQ(mt::shortest_digits(12.345, 1), "12.345");
  // One digit gives "1e+02", so the fixed fallback writes 1 + 2 = 3 decimals. The next line gets 2
  // + 2 = 4, too few to show the 1 in 0.00001.
  EXPECT_EQ(mt::shortest_digits(100.0, 1), "100.000");
  EXPECT_EQ(mt::shortest_digits(0.00001, 2), "0.0000");
  EXPECT_EQ(mt::shortest_digits(2.675, 2), "2.675");
}

TEST(FormatFixed, NegativeDecimalsActAsZero) {
  EXPECT_EQ(mt::format_fixed(2.5, 1, -3), "3");
}

TEST(FormatFixed, HugeDigitCountsAreClamped) {
  // Shortest form of 1e-5 is scientific: the fixed fallback must not
  // overflow its precision, and the text stays bounded.
  const std::string t = mt::format_fixed(0.00001, INT32_MAX, INT32_MAX);
  EXPECT_EQ(t.size(), 340u + 1u + 340u);
  // Offset 335 takes the last five integer zeros, the point at index 340 and the first six
  // decimals.
  EXPECT_EQ(t.substr(335, 12), "00000.000010");
  EXPECT_EQ(mt::format_fixed(1e308, 1, INT32_MAX - 1).size(), 309u + 1u + 340u);
}

TEST(GcodeFmt, RejectsBadArgumentsBeforeWork) {
  char buf[32] = "untouched";
  EXPECT_EQ(mt_gcode_fmt(1.0, 1, 16, buf, sizeof buf), MT_EBADARGS);
  EXPECT_EQ(mt_gcode_fmt(1.0, 1, -1, buf, sizeof buf), MT_EBADARGS);
  EXPECT_EQ(mt_gcode_fmt(1.0, -1, 2, buf, sizeof buf), MT_EBADARGS);
  EXPECT_EQ(mt_gcode_fmt(1.0, 1, 2, buf, 0), MT_EBADARGS);
  EXPECT_EQ(mt_gcode_fmt(1.0, 1, 2, nullptr, 16), MT_EBADARGS);
  // The rejected calls must leave the buffer as it was.
  EXPECT_STREQ(buf, "untouched");
  // Zero digits and 15 decimals are the accepted limits; one digit, the point and 15 decimals make
  // 17 characters.
  EXPECT_EQ(mt_gcode_fmt(1.0, 0, 15, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, "1.000000000000000");
}

// "1.500" needs 5 characters and a NUL. A size of 5 is refused with the first byte untouched, 6
// fits exactly, and the returned length leaves out the NUL.
TEST(GcodeFmt, BufferProtocolAtTheBoundary) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(mt_gcode_fmt(1.5, 1, 3, buf, 5), MT_EBUFS);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(mt_gcode_fmt(1.5, 1, 3, buf, 6), 5);
  EXPECT_STREQ(buf, "1.500");
  EXPECT_EQ(buf[6], 'x');
}

// The consumed count includes leading white space and stops before an incomplete tail: "1e" uses 1
// character and "0x" reads only the zero. Text without a number uses 0, while overflow and
// underflow still use the whole number.
TEST(ParseDouble, ReadsLikeCLocaleStrtod) {
  struct Case {
    const char* text;
    double value;
    size_t consumed;
  };
  const Case cases[] = {
      {"12.5mm", 12.5, 4},  {"  -3", -3.0, 4},   {"+.5", 0.5, 3},  {"1e3x", 1000.0, 3},
      {"1e", 1.0, 1},       {"abc", 0.0, 0},     {"-", 0.0, 0},    {"--1", 0.0, 0},
      {"0x10", 16.0, 4},    {"0x", 0.0, 1},      {"1e400", HUGE_VAL, 5},
      {"1e-400", 0.0, 6},   {"5.", 5.0, 2},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a call that leaves the count unset fails.
    size_t used = 99;
    double v = mt::parse_double(c.text, std::strlen(c.text), &used);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(used, c.consumed) << c.text;
  }
  size_t used = 0;
  EXPECT_TRUE(std::isinf(mt::parse_double("-inf", 4, &used)));
  EXPECT_TRUE(std::isnan(mt::parse_double("nan", 3, &used)));
}

// Hosts may run under a locale whose decimal mark is a comma; number text
// must not change.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the returned string, so it is copied before the switch.
    saved_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active_ = true;
        break;
      }
    }
  }
  // The locale belongs to the whole process; without the reset, later tests would run under the
  // comma locale.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
  bool active_ = false;
};

TEST_F(CommaLocale, TableHoldsUnderCommaDecimalLocale) {
  ASSERT_TRUE(active_) << "no comma-decimal locale installed (package locales-all)";
  char probe[16];
  // Shows that the C library really writes a comma now; otherwise the table could pass without
  // testing anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "locale did not switch the decimal mark";
  for (const FormatCase& c : kFormatCases) {
    EXPECT_EQ(mt::format_fixed(c.value, c.min_int_digits, c.decimals), c.text) << c.value;
  }
  size_t used = 0;
  // A reader that followed this locale would stop at the point and report 2 with one character
  // used.
  EXPECT_EQ(mt::parse_double("2.25", 4, &used), 2.25);
  EXPECT_EQ(used, 4u);
}

}  // namespace
