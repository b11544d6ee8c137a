// mt_cam_gcode_legacy refuses infinite and NaN values where a record or a
// setting is read, and ignores them where it is not.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gcode_test_support.h"
#include "moltracore.h"

namespace {

using namespace gcode_test;

const std::string kPost =
    "$10\n(START)\n$20\nG0 X[AX] Y[AY]\n$25\nG0 Z[ZS]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$50\nG2 X[AX] I[I] J[J]\n$60\nG3 X[AX] R[R]\n$70\nT[T] S[S]\n"
    "$100\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n$101\nX[AX] Y[AY]\n$200\nG80\n";

const double kInf = std::numeric_limits<double>::infinity();
const double kOdd[] = {kNaN, kInf, -kInf};

// One record of every type with ordinary values, and how many leading fields
// each type reads (the arc's direction d11 takes any value).
struct TypedRecord {
  Record record;
  size_t named;
};
// Types 9 and -1 have a count of 0: nothing in them is read, so an infinity or NaN there must
// still give a program. Index i here is also index i in plain_toolpath(), which the field test
// relies on.
const std::vector<TypedRecord> kToolpath = {
    {{0, {2, 12000, 800}}, 3},
    {{1, {10, 20}}, 2},
    {{2, {10, 20, 30, 20, -1, 500}}, 6},
    {{3, {40, 20, -1, 500}}, 4},
    {{4, {50, 30, -1, 10, 0, 10, 50, 20, 10, 0, 500, 1}}, 11},
    {{5, {50, 30}}, 2},
    {{6, {60, 30, 2, 60, 30, -5, 200, 1}}, 8},
    {{9, {1, 2, 3}}, 0},
    {{-1, {1, 2, 3}}, 0},
};

struct Answer {
  int32_t result = 0;
  // The 77s are marks that a refused call has to leave in place; starting from 0 would not tell an
  // untouched length from one that was reset.
  int32_t len = 77, lines = 77, msg_len = 77;
  bool buffers_untouched = false;
};

Answer call(const std::vector<Record>& records, const std::vector<double>& settings) {
  std::vector<int32_t> types;
  std::vector<double> data;
  flatten(records, types, data);
  Answer a;
  char buf[4096];
  char msg[1024];
  std::memset(buf, 'x', sizeof buf);
  std::memset(msg, 'x', sizeof msg);
  a.result = mt_cam_gcode_legacy(kPost.c_str(), types.data(), data.data(),
                                 static_cast<int32_t>(records.size()), settings.data(),
                                 static_cast<int32_t>(settings.size()), buf, sizeof buf, &a.len,
                                 &a.lines, msg, sizeof msg, &a.msg_len);
  // Only the first byte of each buffer is compared, which is enough to notice text written from
  // the start of it.
  a.buffers_untouched = buf[0] == 'x' && msg[0] == 'x';
  return a;
}

std::vector<Record> plain_toolpath() {
  std::vector<Record> records;
  for (const TypedRecord& t : kToolpath) {
    records.push_back(t.record);
    // Short records, such as type 1 with two values, are filled up with zeros so that a test can
    // assign d[k] for every k without leaving the vector.
    records.back().d.resize(MT_LEGACY_RECORD_DOUBLES, 0.0);
  }
  return records;
}

const std::vector<double> kPlainSettings(kSettings.begin(), kSettings.end());

void expect_refused(const Answer& a, const std::string& name) {
  EXPECT_EQ(a.result, MT_EBADARGS) << name;
  EXPECT_EQ(a.len, 77) << name;
  EXPECT_EQ(a.lines, 77) << name;
  EXPECT_EQ(a.msg_len, 77) << name;
  EXPECT_TRUE(a.buffers_untouched) << name;
}

// Baseline for the tests below: the same toolpath and settings are accepted as they are, so a
// refusal there comes from the one value that was replaced.
TEST(GcodeFiniteValues, OrdinaryToolpathIsWritten) {
  const Answer a = call(plain_toolpath(), kPlainSettings);
  EXPECT_GT(a.result, 0);
  EXPECT_EQ(a.result, a.len);
}

TEST(GcodeFiniteValues, EveryFieldARecordReads) {
  for (size_t i = 0; i < kToolpath.size(); ++i) {
    for (size_t k = 0; k < MT_LEGACY_RECORD_DOUBLES; ++k) {
      for (double v : kOdd) {
        // A fresh copy for each value keeps exactly one field odd per call.
        std::vector<Record> records = plain_toolpath();
        records[i].d[k] = v;
        const std::string name = "type " + std::to_string(records[i].type) + " d" +
                                 std::to_string(k) + " = " + std::to_string(v);
        const Answer a = call(records, kPlainSettings);
        // For type 1 the count is 2, so d0 and d1 must be refused and d2 onward ignored; for the
        // arc d0 to d10 are refused, and d11 passes even as NaN.
        if (k < kToolpath[i].named) {
          expect_refused(a, name);
        } else {
          EXPECT_GT(a.result, 0) << name;
        }
      }
    }
  }
}

TEST(GcodeFiniteValues, EverySetting) {
  for (size_t k = 0; k < MT_LEGACY_SETTING_COUNT; ++k) {
    for (double v : kOdd) {
      std::vector<double> settings = kPlainSettings;
      settings[k] = v;
      expect_refused(call(plain_toolpath(), settings),
                     "setting " + std::to_string(k) + " = " + std::to_string(v));
    }
  }
  // Entries past the eighth are not read.
  for (double v : kOdd) {
    std::vector<double> settings = kPlainSettings;
    // call() passes the vector's own size, so the function is told of the extra entry and must
    // still succeed.
    settings.push_back(v);
    EXPECT_GT(call(plain_toolpath(), settings).result, 0) << v;
  }
}

}  // namespace
