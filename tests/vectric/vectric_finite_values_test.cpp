// mt_gcode_vectric and mt_gcode_vectric_job refuse infinite and NaN values
// where a move or a scalar argument is read, and ignore them where it is not.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "moltracore.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::Toolpath;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kOdd[] = {kNaN, kInf, -kInf};

// The example post with blocks for what the extended call adds.
const std::string kPost = std::string(vectric_test::kExamplePost) +
                          "VAR DWELL = [DWELL|A|P|1.1]\nVAR POWER = [P|A|S|1.0]\n"
                          "begin TOOLCHANGE\n\"T[T] [S] [P]\"\n"
                          "begin DWELL_MOVE\n\"G4 [DWELL]\"\n"
                          "begin JET_TOOL_ON\n\"M3 [P]\"\n";

// A toolpath with a record of every kind, and the elements each one reads
// (bit k for element k): a tool change reads its laser power only in the
// extended call, an arc takes any direction in element 6, and element 7 is
// never read.
struct Kind {
  int32_t kind;
  std::vector<double> values;
  unsigned plain_reads;
  unsigned extended_reads;
};
const Kind kKinds[] = {
    {0, {18000, 2, 40}, 0b11, 0b111},
    {1, {0, 0, 5}, 0b111, 0b111},
    {2, {0, 0, -1, 500}, 0b1111, 0b1111},
    {3, {10, 0, -1, 5, 0, 500, 1}, 0b11'1111, 0b11'1111},
    {4, {1.5}, 0, 0b1},
};

Toolpath toolpath(bool extended) {
  Toolpath path;
  for (const Kind& k : kKinds) {
    if (k.kind == 4 && !extended) continue;  // dwells are for the extended call only
    path.add(k.kind, k.values);
  }
  return path;
}

struct Answer {
  int32_t result = 0;
  int32_t len = 55;
  int32_t lines = 66;
  bool buffer_untouched = false;
};

Answer call(bool extended, const Toolpath& path, double speed = 18000, double tool = 1,
            double safe_z = 5) {
  Answer a;
  char buf[2048];
  std::memset(buf, '#', sizeof buf);
  a.result = extended ? mt_gcode_vectric_job(kPost.c_str(), nullptr, nullptr, path.kinds.data(),
                                             path.moves.data(), path.count(), speed, tool,
                                             safe_z, buf, sizeof buf, &a.len, &a.lines)
                      : mt_gcode_vectric(kPost.c_str(), path.kinds.data(), path.moves.data(),
                                         path.count(), speed, tool, safe_z, buf, sizeof buf,
                                         &a.len, &a.lines);
  a.buffer_untouched = buf[0] == '#';
  return a;
}

void expect_refused(const Answer& a, const std::string& name) {
  EXPECT_EQ(a.result, MT_EBADARGS) << name;
  EXPECT_EQ(a.len, 55) << name;
  EXPECT_EQ(a.lines, 66) << name;
  EXPECT_TRUE(a.buffer_untouched) << name;
}

std::string call_name(bool extended) { return extended ? "job call, " : "plain call, "; }

TEST(VectricFiniteValues, OrdinaryToolpathIsWritten) {
  for (bool extended : {false, true}) {
    const Answer a = call(extended, toolpath(extended));
    EXPECT_GT(a.result, 0) << call_name(extended);
    EXPECT_EQ(a.result, a.len) << call_name(extended);
  }
}

TEST(VectricFiniteValues, EveryElementAMoveReads) {
  for (bool extended : {false, true}) {
    const Toolpath plain = toolpath(extended);
    for (size_t i = 0; i < plain.kinds.size(); ++i) {
      const Kind& kind = kKinds[i];
      const unsigned reads = extended ? kind.extended_reads : kind.plain_reads;
      for (size_t k = 0; k < MT_VECTRIC_RECORD_DOUBLES; ++k) {
        for (double v : kOdd) {
          Toolpath path = plain;
          path.moves[MT_VECTRIC_RECORD_DOUBLES * i + k] = v;
          const std::string name = call_name(extended) + "kind " + std::to_string(kind.kind) +
                                   " element " + std::to_string(k) + " = " + std::to_string(v);
          const Answer a = call(extended, path);
          if ((reads >> k & 1u) != 0) {
            expect_refused(a, name);
          } else {
            EXPECT_GT(a.result, 0) << name;
          }
        }
      }
    }
  }
}

TEST(VectricFiniteValues, EveryScalarArgument) {
  for (bool extended : {false, true}) {
    for (double v : kOdd) {
      const Toolpath path = toolpath(extended);
      const std::string name = call_name(extended) + std::to_string(v);
      expect_refused(call(extended, path, v, 1, 5), "spindle speed, " + name);
      expect_refused(call(extended, path, 18000, v, 5), "tool number, " + name);
      expect_refused(call(extended, path, 18000, 1, v), "safe Z, " + name);
    }
  }
}

TEST(VectricFiniteValues, UnknownKindsAreNotRead) {
  // A record the call does not know fails as such, whatever it holds.
  for (bool extended : {false, true}) {
    for (int32_t bad : {5, -1}) {
      Toolpath path = toolpath(extended);
      path.add(bad, std::vector<double>(MT_VECTRIC_RECORD_DOUBLES, kNaN));
      EXPECT_EQ(call(extended, path).result, MT_EKIND) << call_name(extended) << bad;
    }
  }
  Toolpath path = toolpath(false);
  path.add(4, {kNaN});
  EXPECT_EQ(call(false, path).result, MT_EKIND);
}

}  // namespace
