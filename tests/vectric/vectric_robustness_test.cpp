// Arbitrary definitions and values: every call must answer by the buffer
// protocol, never crash, and give the same text for the same arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "moltracore.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::Toolpath;

// Random definitions are glued together from these pieces: whole and truncated keywords, field
// brackets, formats both sound and malformed, and two bytes outside printable ASCII. None holds a
// NUL, so c_str() hands the whole text to the call.
const char* const kPieces[] = {
    "begin ",   "BEGIN ",  "HEADER",  "FEED_MOVE", "FIRST_FEED_MOVE", "CW_ARC_MOVE",
    "RAPID_MOVE", "TOOLCHANGE", "FOOTER", "FIRST_CCW_ARC_MOVE", "VAR ", "var X = ", "[", "]",
    "|",        "\"",      "\n",      "\r\n",      "+",               "=",
    "LINE_ENDING", "LINE_NUMBER_START", "LINE_NUMBER_INCREMENT", "[N]", "[n]", "[X]", "[F]",
    "[S]",      "[T]",     "[13]",    "[10]",      "1.3",             "+1.3",
    "C",        "A",       "X",       "F",         "N",               " ",
    "\t",       "-",       "0",       "99999999999", "1.-2",          "\x01\xff",
};

// Draws 0 to 200 pieces, so an empty definition can turn up too. The distribution includes both of
// its ends, hence the size minus one.
std::string random_post(std::mt19937& rng) {
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 200);
  std::string post;
  for (int n = length(rng); n > 0; --n) post += kPieces[piece(rng)];
  return post;
}

// Gives 0 to 30 records. All eight values are filled whatever the kind, so slots that a kind has
// no use for hold noise instead of zeros.
Toolpath random_toolpath(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> count(0, 30);
  std::uniform_real_distribution<double> value(-1000, 1000);
  Toolpath path;
  for (int n = count(rng); n > 0; --n) {
    std::vector<double> r(8);
    for (double& v : r) v = value(rng);
    // Slot 6 is the direction of an arc. A random real is practically never exactly zero, so
    // without this line counter-clockwise arcs would hardly ever occur.
    if (rng() % 4 == 0) r[6] = 0.0;
    const int k = kind(rng);
    // Mostly the same tool again, so that posts without a tool change block
    // still write most toolpaths.
    if (k == 0 && rng() % 4 != 0) r[1] = 1;
    path.add(k, r);
  }
  return path;
}

TEST(VectricRobustness, RandomDefinitionsFollowTheProtocol) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 1500; ++round) {
    const std::string post = round % 3 == 0 ? std::string(vectric_test::kExamplePost) + random_post(rng)
                                            : random_post(rng);
    const Toolpath path = random_toolpath(rng);
    int32_t len = -1;
    int32_t lines = -1;
    const int32_t sizing = mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(),
                                            path.count(), 18000, 1, 5, nullptr, 0, &len, &lines);
    if (sizing == MT_ETOOLCHANGE || sizing == MT_EMOVE || sizing == MT_EPOST ||
        sizing == MT_EROTARY) {
      // A tool the post cannot change to, a move it has no block for, or
      // no post at all: refused, nothing written.
      ASSERT_EQ(len, -1) << "round " << round;
      ASSERT_EQ(lines, -1) << "round " << round;
      continue;
    }
    ASSERT_EQ(sizing, MT_EBUFS) << "round " << round;
    ASSERT_GE(len, 0) << "round " << round;
    ASSERT_GE(lines, 0) << "round " << round;
    ASSERT_LE(lines, len) << "round " << round;

    std::vector<char> buf(static_cast<size_t>(len) + 2, '#');
    int32_t len2 = -1;
    int32_t lines2 = -1;
    ASSERT_EQ(mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(), path.count(),
                               18000, 1, 5, buf.data(), len, &len2, &lines2),
              MT_EBUFS)
        << "round " << round;
    ASSERT_EQ(buf[0], '#') << "round " << round;
    ASSERT_EQ(mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(), path.count(),
                               18000, 1, 5, buf.data(), len + 1, &len2, &lines2),
              len)
        << "round " << round;
    EXPECT_EQ(len2, len) << "round " << round;
    EXPECT_EQ(lines2, lines) << "round " << round;
    EXPECT_EQ(buf[static_cast<size_t>(len)], '\0') << "round " << round;
    EXPECT_EQ(buf[static_cast<size_t>(len) + 1], '#') << "round " << round;
    EXPECT_EQ(std::strlen(buf.data()), static_cast<size_t>(len)) << "round " << round;  // no NUL inside
  }
}

TEST(VectricRobustness, ExtremeValuesDoNotCrash) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {inf, -inf, nan, 1e300, -1e300, 5e-324, 1e21, 9.2233720368547758e18};
  // The extra block to change tools matters: without one, the tool record below could be refused
  // before its values were ever formatted.
  const std::string post = std::string(vectric_test::kExamplePost) +
                           "VAR WIDE = [Q|A|Q|3.15]\nbegin TOOLCHANGE\n\"[T] [S] [H] [Q]\"\n";
  for (double v : values) {
    Toolpath path;
    // The last move has ordinary coordinates, so there the feed alone is extreme.
    path.tool(v, v).rapid(v, v, v).feed(v, v, v, v).arc(v, v, v, v, v, v, v).feed(1, 2, 3, v);
    const auto out = vectric_test::generate(post, path, v, v, v);
    // Infinite and NaN values are refused before any work.
    const int32_t expected = std::isfinite(v) ? static_cast<int32_t>(out.text.size()) : MT_EBADARGS;
    EXPECT_EQ(out.result, expected) << "value " << v;
  }
}

}  // namespace
