// Word formatters of the post language and their three exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "cam/word_format.h"
#include "moltracore.h"

namespace {

struct CoordinateCase {
  double value;
  int32_t decimals;
  bool plus_sign;
  char separator;
  const char* text;
};

TEST(FormatCoordinate, Table) {
  const CoordinateCase cases[] = {
      {1.23456, 3, false, '.', "1.235"},
      {-0.0001, 3, false, '.', "0.000"},   // tiny negatives never print as -0
      {2.0, 3, true, '.', "+2.000"},
      {-0.0004, 3, true, ',', "+0,000"},  // becomes 0, then takes the plus sign
      {-0.0005, 3, false, '.', "-0.001"},  // exactly half a unit is kept
      {-0.0005, 3, true, '.', "-0.001"},
      {-2.0, 3, true, '.', "-2.000"},
      {0.0, 0, true, '.', "+0"},
      {-0.0, 2, true, '.', "+0.00"},
      {1.5, 2, false, ',', "1,50"},
      {1.5, 2, true, ';', "+1;50"},
      {2.675, 2, false, '.', "2.68"},  // half away from zero on the shortest text
      {1e-20, 3, true, '.', "+0.000"},
      {-1e-20, 3, false, '.', "0.000"},
      {123.4, 0, false, ',', "123"},
      {1.5, 25, false, '.', "1.5000000000000000000000000"},
      {-4e-26, 25, true, '.', "+0.0000000000000000000000000"},
      {-0.4, 0, false, '.', "0"},
      {-0.5, 0, false, '.', "-1"},
      // A negative count of decimals acts as 0 decimals.
      {1.5, -2, false, '.', "2"},
      {0.4, -1, true, '.', "+0"},
      {-0.4, -7, false, ',', "0"},
      {-12.5, std::numeric_limits<int32_t>::min(), false, '.', "-13"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CoordinateCase& c = cases[i];
    EXPECT_EQ(mt::format_coordinate(c.value, c.decimals, c.plus_sign, c.separator), c.text)
        << "row " << i << ": value " << c.value << ", decimals " << c.decimals;
  }
}

struct RateCase {
  double value;
  int32_t decimals;
  double step;
  double maximum;
  char separator;
  const char* text;
};

TEST(FormatRate, Table) {
  const RateCase cases[] = {
      {1234.4, 0, 10.0, 1000.0, '.', "1000"},
      {1234.4, 0, 10.0, 0.0, '.', "1230"},
      {25.0, 0, 10.0, 0.0, '.', "20"},   // 2.5 steps: ties to even
      {35.0, 0, 10.0, 0.0, '.', "40"},   // 3.5 steps
      {15.0, 0, 10.0, 0.0, '.', "20"},   // 1.5 steps
      {-25.0, 0, 10.0, 0.0, '.', "-20"},
      {26.0, 0, 10.0, 0.0, '.', "30"},
      {0.26, 2, 0.25, 0.0, '.', "0.25"},
      {1200.0, 0, -5.0, 0.0, '.', "1200"},  // a step of 0 or less is off
      {5000.0, 0, 0.0, -1.0, '.', "5000"},  // a maximum of 0 or less is off
      {-5.0, 0, 0.0, 100.0, '.', "-5"},
      {150.0, 1, 0.0, 100.0, ',', "100,0"},
      {12.34, 1, 0.0, 0.0, ',', "12,3"},
      {12.34, 0, 0.0, 0.0, ',', "12"},
      {12.34, -1, 0.0, 0.0, ',', "12"},  // negative decimals count as 0
      {2.5, 0, 0.0, 0.0, '.', "3"},      // format_fixed rounds half away from zero
      {1234.5, 0, 1.0, 0.0, '.', "1234"},  // but the step snaps ties to even
      {0.0001, 3, 0.0, 0.0, '.', "0.000"},
      {-0.0001, 3, 0.0, 0.0, '.', "0.000"},
      {12.0, 2, 0.0, 0.0, '.', "12.00"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RateCase& c = cases[i];
    EXPECT_EQ(mt::format_rate(c.value, c.decimals, c.step, c.maximum, c.separator), c.text)
        << "row " << i << ": value " << c.value << ", step " << c.step << ", maximum "
        << c.maximum;
  }
}

TEST(FormatRate, HasNoPlusSign) {
  EXPECT_EQ(mt::format_rate(5.0, 1, 0.0, 0.0, '.'), "5.0");
}

TEST(FormatInteger, Table) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.5, "2"},
      {-2.5, "-2"},
      {3.5, "4"},
      {-3.5, "-4"},
      {0.5, "0"},
      {1.5, "2"},
      {-0.4, "0"},  // no negative zero
      {-0.0, "0"},
      {-0.6, "-1"},
      {2.4999999999999996, "2"},
      {1e15 + 0.5, "1000000000000000"},
      {123456789012.0, "123456789012"},
      {4503599627370497.0, "4503599627370497"},
      {9007199254740993.0, "9007199254740992"},  // nearest double
      // Beyond the 64-bit range the nearest limit is written; NaN writes 0.
      {1e300, "9223372036854775807"},
      {9223372036854775808.0, "9223372036854775807"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {-1e300, "-9223372036854775808"},
      {std::numeric_limits<double>::infinity(), "9223372036854775807"},
      {-std::numeric_limits<double>::infinity(), "-9223372036854775808"},
      {std::nan(""), "0"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(mt::format_integer(cases[i].value), cases[i].text) << "row " << i;
  }
}

// The exports, through the public header.

TEST(FormatExports, CoordinateWithPlusSignAndComma) {
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(mt_cam_fmtcoord(-0.0004, 3, 1, ',', buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "+0,000");
  EXPECT_EQ(buf[7], 'x');
}

TEST(FormatExports, AnyNonZeroPlusSignIsSet) {
  char buf[16];
  EXPECT_EQ(mt_cam_fmtcoord(1.0, 1, -7, '.', buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "+1.0");
  EXPECT_EQ(mt_cam_fmtcoord(1.0, 1, 0, '.', buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "1.0");
}

TEST(FormatExports, FeedWithStepAndMaximum) {
  char buf[16];
  EXPECT_EQ(mt_cam_fmtfeed(1234.4, 0, 10.0, 1000.0, '.', buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "1000");
  EXPECT_EQ(mt_cam_fmtfeed(1234.4, 0, 10.0, 0.0, '.', buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "1230");
  EXPECT_EQ(mt_cam_fmtfeed(1234.45, 1, 0.0, 0.0, ',', buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "1234,5");
}

TEST(FormatExports, IntegerTiesToEven) {
  char buf[8];
  EXPECT_EQ(mt_cam_fmtint(2.5, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "2");
  EXPECT_EQ(mt_cam_fmtint(-2.5, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "-2");
  EXPECT_EQ(mt_cam_fmtint(3.5, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "4");
}

// The three exports check nothing up front: a missing or short buffer is
// MT_EBUFS, never MT_EBADARGS, and leaves the buffer untouched.
TEST(FormatExports, BufferProtocol) {
  struct Call {
    const char* name;
    int32_t (*run)(char*, int32_t);
    int32_t length;
  };
  const Call calls[] = {
      {"fmtcoord", [](char* b, int32_t c) { return mt_cam_fmtcoord(1.5, 3, 0, '.', b, c); }, 5},
      {"fmtfeed",
       [](char* b, int32_t c) { return mt_cam_fmtfeed(1.5, 3, 0.0, 0.0, '.', b, c); }, 5},
      {"fmtint", [](char* b, int32_t c) { return mt_cam_fmtint(12345.0, b, c); }, 5},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    EXPECT_EQ(call.run(nullptr, 100), MT_EBUFS);
    EXPECT_EQ(call.run(nullptr, 0), MT_EBUFS);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(call.run(buf, call.length), MT_EBUFS);
    EXPECT_EQ(call.run(buf, 0), MT_EBUFS);
    EXPECT_EQ(call.run(buf, -1), MT_EBUFS);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'x'));
    EXPECT_EQ(call.run(buf, call.length + 1), call.length);
    EXPECT_EQ(buf[call.length], '\0');
    EXPECT_EQ(buf[call.length + 1], 'x');
  }
}

}  // namespace
