// The exported boundary as a caller sees it, through the public header only:
// for every export, each bad-argument case returns MT_EBADARGS (or NULL) and
// writes nothing; every text export follows the output-buffer protocol at the
// edges (cap = length, cap = length + 1, NULL buffer) and gives the same text
// for the same arguments; and no export falls over on extreme numbers.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "moltracore.h"
#include "support/example_vectric_post.h"

namespace {

// Sentinels that outputs hold before a call. A write shows only if it stores something else, so a
// test must not use an input whose correct result equals one of these. -777.25 has an exact binary
// form, so comparing it with == is reliable.
constexpr char kFill = '#';
constexpr int32_t kInt = -777;
constexpr double kDouble = -777.25;
constexpr int64_t kInt64 = -777777;
constexpr size_t kBufSize = 4096;
// Array outputs have 64 slots. A test that checks the slot after the last result needs its results
// to stay below that number, which the polygon test asserts before it relies on it.
constexpr size_t kArraySize = 64;
constexpr int32_t kCap = static_cast<int32_t>(kBufSize);
constexpr int32_t kArrayCap = static_cast<int32_t>(kArraySize);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// Numbers at the edges of double: not a number, both infinities, values near and at the largest
// finite one, the smallest subnormal, both zeros and a plain 1 for comparison.
const double kExtremes[] = {kNaN,   kInf,   -kInf, 1e308, -1e308, std::numeric_limits<double>::max(),
                            5e-324, -0.0,   0.0,   1.0};
// Counts used where the arrays behind them are shorter. The tests that pass them on unchanged rely
// on the export reading no more values than the name list asks for.
const int32_t kExtremeCounts[] = {kMin32, -1, 0, 1, 3, 16, kMax32};

// Every output a caller may hand to an export, filled with sentinels so that
// any write shows.
struct Sink {
  std::vector<char> buf = std::vector<char>(kBufSize, kFill);
  std::vector<char> msg = std::vector<char>(kBufSize, kFill);
  // One Sink serves exports with different outputs: a test passes the members its export takes,
  // and the others simply keep their sentinels.
  int32_t len = kInt, lines = kInt, msg_len = kInt;
  int32_t path_count = kInt, placed = kInt, sheets = kInt;
  std::vector<double> doubles = std::vector<double>(kArraySize, kDouble);
  std::vector<int32_t> ints_a = std::vector<int32_t>(kArraySize, kInt);
  std::vector<int32_t> ints_b = std::vector<int32_t>(kArraySize, kInt);
  std::vector<int64_t> longs_a = std::vector<int64_t>(kArraySize, kInt64);
  std::vector<int64_t> longs_b = std::vector<int64_t>(kArraySize, kInt64);

  // Names what was written, empty when nothing was.
  std::string touched() const {
    // Collects the names of changed outputs separated by commas, for example "len, lines", so a
    // failed comparison with the empty string tells at once which outputs were written.
    std::string what;
    auto note = [&what](bool changed, const char* name) {
      if (changed) what += std::string(what.empty() ? "" : ", ") + name;
    };
    auto chars_changed = [](const std::vector<char>& v) {
      for (char c : v)
        if (c != kFill) return true;
      return false;
    };
    // Compares each element with the sentinel exactly. A NaN written by an export counts as a
    // change too, because NaN differs from any value.
    auto changed = [](const auto& v, auto sentinel) {
      for (auto x : v)
        if (x != sentinel) return true;
      return false;
    };
    note(chars_changed(buf), "buf");
    note(chars_changed(msg), "msg");
    note(len != kInt, "len");
    note(lines != kInt, "lines");
    note(msg_len != kInt, "msg_len");
    note(path_count != kInt, "path_count");
    note(placed != kInt, "placed");
    note(sheets != kInt, "sheets");
    note(changed(doubles, kDouble), "doubles");
    note(changed(ints_a, kInt), "ints_a");
    note(changed(ints_b, kInt), "ints_b");
    note(changed(longs_a, kInt64), "longs_a");
    note(changed(longs_b, kInt64), "longs_b");
    return what;
  }
};

// A call of one export with arguments taken from a row; `spoil` turns the
// valid arguments into a bad case.
template <typename Args>
struct BadRow {
  const char* label;
  // Edits a complete set of valid arguments in place, so the fault it introduces is the sole
  // reason for a rejection.
  std::function<void(Args&)> spoil;
  bool skip = false;  // a known fault, named in the row's comment
};

// Runs each row on its own: a fresh sink, valid arguments from make that point into it, then the
// row's fault, then the call. The return code is checked first and the sentinels after it. Because
// nothing is shared between rows, a write in one cannot hide or cause a failure in another.
template <typename Args, typename Make, typename Call>
void expect_rejected(const char* export_name, const std::vector<BadRow<Args>>& rows, Make make,
                     Call call, int32_t expected = MT_EBADARGS) {
  for (const BadRow<Args>& row : rows) {
    SCOPED_TRACE(std::string(export_name) + ": " + row.label);
    if (row.skip) continue;
    Sink sink;
    Args args = make(sink);
    // The row may set an output pointer to NULL. That output can then no longer be written, but
    // the remaining ones in the sink are still checked.
    row.spoil(args);
    EXPECT_EQ(call(args), expected);
    EXPECT_EQ(sink.touched(), "") << "written although the arguments are bad";
  }
}

// One text export reduced to its buffer: `call` runs it with buf and cap and
// the remaining outputs in the sink; `check_outputs` verifies the outputs
// other than the text after any call past the argument checks.
struct TextExport {
  const char* label;
  // Called many times with different buffers, so it must pass the same other arguments each time
  // and must point the remaining outputs into the sink it is given.
  std::function<int32_t(Sink&, char* buf, int32_t cap)> call;
  bool has_length = true;            // writes sink.len
  bool null_buffer_is_bad = false;   // mt_gcode_fmt checks buf and cap first
  // Most text exports return the text length. mt_cam_parse_probe is one that does not: it returns
  // 25, the number of probe values, so its test sets this field.
  int32_t success = -1;              // result on success; -1 means the length
  std::function<void(const Sink&)> check_outputs = [](const Sink&) {};
};

// Takes the text of one roomy call as the reference and repeats the call with other buffers and
// capacities, comparing each result with it. The text itself is not judged here, so a test that
// cares about the content must check it separately. A failed ASSERT leaves this function but not
// the test that called it.
void expect_protocol(const TextExport& e) {
  SCOPED_TRACE(e.label);
  // An export that validates its buffer up front reports a missing or empty buffer as a bad
  // argument. The others do the work first and then say that the buffer is too small.
  const int32_t too_small = e.null_buffer_is_bad ? MT_EBADARGS : MT_EBUFS;

  // A roomy buffer gives the text, its length and nothing past the NUL.
  Sink first;
  const int32_t r = e.call(first, first.buf.data(), kCap);
  ASSERT_GE(r, 0);
  const std::string text(first.buf.data());
  // Measured from the text up to its NUL and not taken from the export, so a wrong return value or
  // a wrong len is noticed below.
  const auto length = static_cast<int32_t>(text.size());
  // Leaves room for the text, its NUL and one more byte, which is the guard read at index
  // text.size() + 1.
  ASSERT_LT(text.size() + 2, kBufSize);
  EXPECT_EQ(r, e.success < 0 ? length : e.success);
  if (e.has_length) { EXPECT_EQ(first.len, length); }
  EXPECT_EQ(first.buf[text.size() + 1], kFill);
  e.check_outputs(first);

  // The same arguments give the same text.
  Sink again;
  EXPECT_EQ(e.call(again, again.buf.data(), kCap), r);
  EXPECT_EQ(std::string(again.buf.data()), text);

  // No room for the NUL: too small, buffer untouched, lengths written.
  Sink exact;
  // With an empty text this is a capacity of 0, which is still too small, because the NUL alone
  // needs one byte.
  EXPECT_EQ(e.call(exact, exact.buf.data(), length), MT_EBUFS) << "cap = length";
  // The whole buffer is compared and not just its first byte, so a partial copy in any place is
  // found.
  EXPECT_EQ(std::string(exact.buf.begin(), exact.buf.end()), std::string(kBufSize, kFill))
      << "cap = length touched the buffer";
  if (e.has_length) { EXPECT_EQ(exact.len, length) << "cap = length"; }
  e.check_outputs(exact);

  // cap = length + 1: text and NUL, the byte after them untouched.
  Sink fits;
  EXPECT_EQ(e.call(fits, fits.buf.data(), length + 1), r) << "cap = length + 1";
  // The bytes and the NUL are checked separately. Building a string from the buffer would run on
  // past the text if the NUL were missing.
  EXPECT_EQ(std::memcmp(fits.buf.data(), text.data(), text.size()), 0);
  EXPECT_EQ(fits.buf[text.size()], '\0');
  EXPECT_EQ(fits.buf[text.size() + 1], kFill);
  if (e.has_length) { EXPECT_EQ(fits.len, length); }
  e.check_outputs(fits);

  // A NULL buffer, whatever its capacity.
  for (int32_t cap : {0, length + 1, kMax32}) {
    // The largest capacity shows that the pointer itself is tested: a check of the capacity alone
    // would go on to write through NULL.
    Sink none;
    EXPECT_EQ(e.call(none, nullptr, cap), too_small) << "NULL buffer, cap " << cap;
    if (e.has_length && !e.null_buffer_is_bad) { EXPECT_EQ(none.len, length) << "NULL buffer"; }
    if (!e.null_buffer_is_bad) e.check_outputs(none);
  }

  // Capacities below 1.
  for (int32_t cap : {0, -1, kMin32}) {
    // Negative capacities have to be compared as signed numbers. Converted to an unsigned size
    // first, -1 would become a huge capacity and the copy would go ahead.
    Sink small;
    EXPECT_EQ(e.call(small, small.buf.data(), cap), too_small) << "cap " << cap;
    EXPECT_EQ(small.buf[0], kFill) << "cap " << cap;
    if (e.has_length && !e.null_buffer_is_bad) { EXPECT_EQ(small.len, length) << "cap " << cap; }
  }
}

// The checks above must catch the usual slips: a copy without room for the
// NUL, and a length written before a bad-argument return.
int failures_of(const std::function<void()>& checks) {
  ::testing::TestPartResultArray results;
  {
    // While this object lives, failures raised on this thread go into results and do not fail the
    // running test. The block ends its life before the count is read, so normal reporting is back
    // by then.
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    checks();
  }
  return results.size();
}

TEST(Boundary, ChecksCatchProtocolSlips) {
  // Copies when cap equals the length, dropping the NUL.
  const TextExport short_by_one{"copies without the NUL", [](Sink& s, char* buf, int32_t cap) {
                                  // The text has 5 characters and needs 6 bytes. With cap 5 this
                                  // fake copies 5 bytes and reports success, where the protocol
                                  // demands MT_EBUFS. With a larger cap it also copies the
                                  // literal's NUL and behaves properly, so the cap = length step
                                  // is the one that must catch it.
                                  s.len = 5;
                                  if (buf == nullptr || cap < 5) return MT_EBUFS;
                                  std::memcpy(buf, "G0 X1", cap > 5 ? 6 : 5);
                                  return 5;
                                }};
  EXPECT_GT(failures_of([&] { expect_protocol(short_by_one); }), 0);

  // Writes its length before it rejects the arguments.
  struct Args {
    int32_t* len;
    bool bad;
  };
  // The fake returns the right code for its bad row, so the comparison of codes passes. Only the
  // sentinel check can notice that len was set to 0 before the return.
  EXPECT_GT(failures_of([] {
              expect_rejected<Args>(
                  "early length", {{"bad", [](Args& a) { a.bad = true; }}},
                  [](Sink& s) { return Args{&s.len, false}; },
                  [](const Args& a) {
                    *a.len = 0;
                    return a.bad ? MT_EBADARGS : 0;
                  });
            }),
            0);
}

// ------------------------------------------------------------ valid inputs

// A post of the library's own language: a program start, a line with two
// number variables and an end; no retract section, so a generated program
// also carries a message.
constexpr const char* kOwnPost =
    "tiny post\n"
    "$10\n"
    "(START)\n"
    "$12\n"
    "G0 X[AX] Y[AY]\n"
    "$17\n"
    "M30\n";

// The same with the motion sections, which the legacy toolpaths' moves need.
constexpr const char* kOwnGcodePost =
    "tiny post\n"
    "$10\n"
    "(START)\n"
    "$12\n"
    "G0 X[AX] Y[AY]\n"
    "$17\n"
    "M30\n"
    "$20\n"
    "G0 X[AX] Y[AY]\n"
    "$40\n"
    "G1 X[AX] Y[AY] Z[AZ] F[F]\n"
    "$50\n"
    "G2 X[AX] Y[AY] Z[AZ] I[I] J[J]\n"
    "$60\n"
    "G3 X[AX] Y[AY] Z[AZ] I[I] J[J]\n";

constexpr const char* kVectricPost = kExampleVectricPost;

// One kind for each row of eight numbers in kVectricMoves, so the two lists must change together.
// VectricBufferProtocol expects 259 characters and 14 lines from them, which also has to be
// updated after a change.
const std::vector<int32_t> kVectricKinds{1, 2, 2, 2, 3, 3, 1};
const std::vector<double> kVectricMoves{
    0,  0,  5,  0, 0, 0,   0, 0,  // rapid
    0,  0,  -1, 500, 0, 0, 0, 0,  // feed
    10, 0,  -1, 500, 0, 0, 0, 0,  // feed, same F
    10, 10, -1, 800, 0, 0, 0, 0,  // feed, F changed
    20, 10, -1, 5, 0, 800, 1, 0,  // clockwise arc
    30, 10, -1, 5, 0, 800, 1, 0,  // clockwise arc
    30, 10, 5,  0, 0, 0,   0, 0,  // rapid
};

// safe_z, zm, zb, zp, tool, spindle, feed, g83 feed
const std::vector<double> kSettings{5, 0, -3, 1, 1, 12000, 800, 300};
// A single rapid record to X 10, Y 20. Records of this export take twelve doubles whatever their
// type, so the unused ones are filled with zeros.
const std::vector<int32_t> kLegacyTypes{1};
const std::vector<double> kLegacyData{10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Two rectangle parts, 30 by 20 and 40 by 10, on 100 by 50 sheets.
const std::vector<int64_t> kPoints{0, 0, 30, 0, 30, 20, 0, 20, 0, 0, 40, 0, 40, 10, 0, 10};
// Offsets count vertices, not numbers: the second part begins at vertex 4, which is element 8 of
// kPoints.
const std::vector<int32_t> kOffsets{0, 4};
const std::vector<int32_t> kCounts{4, 4};
const std::vector<int64_t> kWidths{30, 40};
const std::vector<int64_t> kHeights{20, 10};

// Owns a context holding the two rectangles and destroys it at the end of the scope, also when an
// ASSERT leaves the test early. Creation can give NULL, so the tests assert on nest before using
// it. Copying is deleted because two owners would destroy the same context twice.
struct NestHandle {
  mt_nest* nest;
  NestHandle()
      : nest(mt_nest_create(kPoints.data(), kOffsets.data(), kCounts.data(), kWidths.data(),
                            kHeights.data(), 2, 100, 50)) {}
  ~NestHandle() { mt_nest_destroy(nest); }
  NestHandle(const NestHandle&) = delete;
  NestHandle& operator=(const NestHandle&) = delete;
};

// ------------------------------------------------------------ frame

struct SumArgs {
  const double* values;
  int32_t count;
  double* out;
};

TEST(Boundary, SumRejectsBadArguments) {
  static const double values[2] = {1, 2};
  auto make = [](Sink& s) { return SumArgs{values, 2, s.doubles.data()}; };
  auto call = [](const SumArgs& a) { return mt_sum(a.values, a.count, a.out); };
  // The row with count 0 shows that a NULL input is refused even when there is nothing to read
  // from it.
  expect_rejected<SumArgs>(
      "mt_sum",
      {
          {"values NULL", [](SumArgs& a) { a.values = nullptr; }},
          {"values NULL with count 0", [](SumArgs& a) { a.values = nullptr; a.count = 0; }},
          {"out NULL", [](SumArgs& a) { a.out = nullptr; }},
          {"count -1", [](SumArgs& a) { a.count = -1; }},
          {"count INT32_MIN", [](SumArgs& a) { a.count = kMin32; }},
      },
      make, call);

  Sink s;
  // The unspoiled arguments must work, otherwise the rejections above would prove nothing. The
  // result is the number of values, the sum 1 + 2 goes to out, and the next slot stays untouched.
  EXPECT_EQ(call(make(s)), 2);
  EXPECT_EQ(s.doubles[0], 3.0);
  EXPECT_EQ(s.doubles[1], kDouble);
}

TEST(Boundary, SumOfExtremeNumbers) {
  for (double a : kExtremes)
    for (double b : kExtremes) {
      const double values[2] = {a, b};
      double out = kDouble;
      ASSERT_EQ(mt_sum(values, 2, &out), 2) << a << " " << b;
      // Built up from zero in the order of the values. Overflow and undefined sums are expected
      // results here and not errors: 1e308 + 1e308 gives 1e308 * 2 or infinity, and infinity plus
      // minus infinity gives NaN.
      const double expected = (0.0 + a) + b;
      // NaN is unequal to itself, so EXPECT_EQ would fail on a correct NaN result and needs this
      // separate branch.
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(out)) << a << " " << b;
      else
        EXPECT_EQ(out, expected) << a << " " << b;
    }
}

struct FmtArgs {
  double value;
  int32_t min_int_digits, decimals;
  char* buf;
  int32_t cap;
};

TEST(Boundary, GcodeFmtRejectsBadArguments) {
  auto make = [](Sink& s) {
    return FmtArgs{1.5, 1, 3, s.buf.data(), kCap};
  };
  auto call = [](const FmtArgs& a) {
    return mt_gcode_fmt(a.value, a.min_int_digits, a.decimals, a.buf, a.cap);
  };
  // 16 decimals is the first count above the accepted range, since 15 is used as a valid one in
  // the next test. The last row combines a bad count with a short buffer to show that the bad
  // argument is reported first.
  expect_rejected<FmtArgs>(
      "mt_gcode_fmt",
      {
          {"buf NULL", [](FmtArgs& a) { a.buf = nullptr; }},
          {"cap 0", [](FmtArgs& a) { a.cap = 0; }},
          {"cap -1", [](FmtArgs& a) { a.cap = -1; }},
          {"cap INT32_MIN", [](FmtArgs& a) { a.cap = kMin32; }},
          {"decimals -1", [](FmtArgs& a) { a.decimals = -1; }},
          {"decimals 16", [](FmtArgs& a) { a.decimals = 16; }},
          {"decimals INT32_MIN", [](FmtArgs& a) { a.decimals = kMin32; }},
          {"decimals INT32_MAX", [](FmtArgs& a) { a.decimals = kMax32; }},
          {"min_int_digits -1", [](FmtArgs& a) { a.min_int_digits = -1; }},
          {"min_int_digits INT32_MIN", [](FmtArgs& a) { a.min_int_digits = kMin32; }},
          {"bad decimals with a short buffer", [](FmtArgs& a) { a.decimals = 16; a.cap = 1; }},
      },
      make, call);
}

TEST(Boundary, GcodeFmtBufferProtocol) {
  // The two flags say that this export has no length output and that it treats a NULL buffer or a
  // capacity below 1 as a bad argument. A buffer that is merely one byte short still gives
  // MT_EBUFS.
  expect_protocol({"mt_gcode_fmt", [](Sink&, char* buf, int32_t cap) {
                     return mt_gcode_fmt(-12.3456, 3, 2, buf, cap);
                   },
                   false, true});
  // Zero decimals and the limits of the accepted ranges.
  expect_protocol({"mt_gcode_fmt 0 decimals", [](Sink&, char* buf, int32_t cap) {
                     // 999.5 without decimals lies halfway between two integers, and rounding up
                     // adds a digit, so the text can be longer than the integer part of the input
                     // suggests.
                     return mt_gcode_fmt(999.5, 0, 0, buf, cap);
                   },
                   false, true});
  expect_protocol({"mt_gcode_fmt 15 decimals", [](Sink&, char* buf, int32_t cap) {
                     return mt_gcode_fmt(0.1, 40, 15, buf, cap);
                   },
                   false, true});
}

TEST(Boundary, GcodeFmtOfExtremeNumbers) {
  for (double v : kExtremes)
    for (int32_t digits : {0, 1, 40, kMax32})
      for (int32_t decimals : {0, 6, 15}) {
        SCOPED_TRACE(std::to_string(v) + " " + std::to_string(digits) + " " +
                     std::to_string(decimals));
        std::vector<char> buf(kBufSize, kFill);
        const int32_t r = mt_gcode_fmt(v, digits, decimals, buf.data(),
                                       kCap);
        // A very large digit count can ask for more text than the buffer holds. That is an
        // accepted answer, provided that the buffer is left untouched.
        if (r == MT_EBUFS) {
          EXPECT_EQ(buf[0], kFill);
          continue;
        }
        ASSERT_GE(r, 0);
        EXPECT_EQ(static_cast<size_t>(r), std::strlen(buf.data()));
        // Finite values of ordinary size must produce at least one digit. For NaN, infinities and
        // larger numbers the test asks only for a terminated text whose length matches the result.
        if (std::isfinite(v) && std::fabs(v) < 1e21) {
          EXPECT_NE(std::string(buf.data()).find_first_of("0123456789"), std::string::npos);
        }
      }
}

// ------------------------------------------------------------ post language

struct EvalArgs {
  const char* expr;
  const char* names;
  const double* values;
  int32_t count;
  double* out;
};

TEST(Boundary, EvalRejectsBadArguments) {
  static const double values[1] = {4};
  auto make = [](Sink& s) { return EvalArgs{"x*2", "x", values, 1, s.doubles.data()}; };
  auto call = [](const EvalArgs& a) {
    return mt_cam_eval(a.expr, a.names, a.values, a.count, a.out);
  };
  // Only the expression and the result pointer are required. A missing name list is not among the
  // bad cases, and the last call of this test shows what it does instead.
  expect_rejected<EvalArgs>("mt_cam_eval",
                            {
                                {"expr NULL", [](EvalArgs& a) { a.expr = nullptr; }},
                                {"out NULL", [](EvalArgs& a) { a.out = nullptr; }},
                                {"both NULL",
                                 [](EvalArgs& a) {
                                   a.expr = nullptr;
                                   a.out = nullptr;
                                 }},
                            },
                            make, call);

  Sink s;
  // This export returns 0 on success and puts the value in out: x is 4, so x*2 gives 8.
  EXPECT_EQ(call(make(s)), 0);
  EXPECT_EQ(s.doubles[0], 8.0);
  EXPECT_EQ(s.doubles[1], kDouble);
  // The variable lists are optional: no error, the name counts 0.
  EvalArgs unbound = make(s);
  unbound.names = nullptr;
  EXPECT_EQ(call(unbound), 0);
  EXPECT_EQ(s.doubles[0], 0.0);
}

TEST(Boundary, EvalOfExtremeNumbers) {
  for (double v : kExtremes)
    for (int32_t count : kExtremeCounts) {
      // The array has two values while count may claim far more. The expressions name at most two
      // variables, so the export may not read beyond what the names require.
      const double values[2] = {v, v};
      double out = kDouble;
      // Only the return code is checked, because the value may well be infinite or NaN. Arithmetic
      // of that kind must not be reported as an error.
      EXPECT_EQ(mt_cam_eval("A*B/A-1e308*INF+nan", "A\nB", values, count, &out), 0)
          << v << " count " << count;
      out = kDouble;
      // A comparison has to yield exactly 0 or 1, also when A is NaN or when the division
      // overflows to infinity.
      EXPECT_EQ(mt_cam_eval("A/0.0000000000001 < A", "A", values, count, &out), 0);
      EXPECT_TRUE(out == 0.0 || out == 1.0);
    }
}

struct ProbeArgs {
  const char* post_text;
  double* probe;
  int32_t probe_count;
  char* buf;
  int32_t cap;
  int32_t* out_len;
};

// 25 is the smallest probe_count the export accepts, since 24 is refused below. The sink has 64
// doubles, which leaves guard slots after the results.
ProbeArgs valid_probe_args(Sink& s) {
  return ProbeArgs{kOwnPost, s.doubles.data(), 25, s.buf.data(),
                   kCap, &s.len};
}

int32_t call_probe(const ProbeArgs& a) {
  return mt_cam_parse_probe(a.post_text, a.probe, a.probe_count, a.buf, a.cap, a.out_len);
}

TEST(Boundary, ParseProbeRejectsBadArguments) {
  expect_rejected<ProbeArgs>(
      "mt_cam_parse_probe",
      {
          {"post_text NULL", [](ProbeArgs& a) { a.post_text = nullptr; }},
          {"probe NULL", [](ProbeArgs& a) { a.probe = nullptr; }},
          {"out_len NULL", [](ProbeArgs& a) { a.out_len = nullptr; }},
          {"probe_count 24", [](ProbeArgs& a) { a.probe_count = 24; }},
          {"probe_count 0", [](ProbeArgs& a) { a.probe_count = 0; }},
          {"probe_count -1", [](ProbeArgs& a) { a.probe_count = -1; }},
          {"probe_count INT32_MIN", [](ProbeArgs& a) { a.probe_count = kMin32; }},
          {"probe_count 24 with a NULL buffer",
           [](ProbeArgs& a) {
             // Two problems at once: the count is a bad argument and the NULL buffer alone would
             // give MT_EBUFS. The expected MT_EBADARGS shows which check comes first.
             a.probe_count = 24;
             a.buf = nullptr;
           }},
      },
      valid_probe_args, call_probe);
}

// Uses the text protocol to check a second output as well. expect_protocol calls check_outputs
// after calls that end in MT_EBUFS too, so the probe values must be written even when the text
// does not fit.
TEST(Boundary, ParseProbeBufferProtocolWritesProbeValuesAlways) {
  Sink reference;
  // The result is the number of probe values and not the text length, which is why 25 is passed as
  // the success value further down.
  ASSERT_EQ(call_probe(valid_probe_args(reference)), 25);
  const std::vector<double> probe(reference.doubles.begin(), reference.doubles.begin() + 25);
  EXPECT_EQ(probe[0], 3.0) << "sections 10, 12 and 17";

  // The empty post follows the same protocol and shows the values that are left when no section
  // sets them.
  for (const char* post : {kOwnPost, ""}) {
    expect_protocol({"mt_cam_parse_probe",
                     [post](Sink& s, char* buf, int32_t cap) {
                       // The caller claims room for the largest possible count, yet the export may
                       // write 25 values only. The check of slot 25 below would show one more.
                       return mt_cam_parse_probe(post, s.doubles.data(), kMax32, buf, cap, &s.len);
                     },
                     true, false, 25, [post, probe](const Sink& s) {
                       if (*post != '\0') {
                         for (size_t k = 0; k < 25; ++k) EXPECT_EQ(s.doubles[k], probe[k]) << k;
                       } else {
                         const double defaults[25] = {0, 3, 0, 0, 0, 46, 0, 0, 0, 0, 0, -1, 0,
                                                      1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                         for (size_t k = 0; k < 25; ++k)
                           EXPECT_EQ(s.doubles[k], defaults[k]) << "default " << k;
                       }
                       EXPECT_EQ(s.doubles[25], kDouble) << "past the 25 probe values";
                     }});
  }
}

// ------------------------------------------------------------ post execution

TEST(Boundary, WordFormattersNeverRejectArguments) {
  // The three word formatters check nothing up front: bad buffers are -2.
  struct Row {
    const char* label;
    char* buf;
    int32_t cap;
  };
  // One sink serves all the rows, because none of the calls may write to it. It is examined once
  // after the loop.
  Sink s;
  const Row rows[] = {
      {"buf NULL", nullptr, 100},
      {"buf NULL, cap 0", nullptr, 0},
      {"cap 0", s.buf.data(), 0},
      {"cap -1", s.buf.data(), -1},
      {"cap INT32_MIN", s.buf.data(), kMin32},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(mt_cam_fmtcoord(1.5, 3, 1, ',', row.buf, row.cap), MT_EBUFS) << row.label;
    EXPECT_EQ(mt_cam_fmtfeed(1234.4, 0, 10, 1000, '.', row.buf, row.cap), MT_EBUFS) << row.label;
    EXPECT_EQ(mt_cam_fmtint(2.5, row.buf, row.cap), MT_EBUFS) << row.label;
  }
  EXPECT_EQ(s.touched(), "");
}

TEST(Boundary, WordFormattersBufferProtocol) {
  // -0.0004 rounds to zero at three decimals, so the sign and the digits of the result come from
  // different cases. Only the buffer protocol is checked here. The single flag says that the
  // formatter has no separate length output.
  expect_protocol({"mt_cam_fmtcoord", [](Sink&, char* buf, int32_t cap) {
                     return mt_cam_fmtcoord(-0.0004, 3, 1, ',', buf, cap);
                   },
                   false});
  // A negative number of decimals is accepted by this formatter, whereas mt_gcode_fmt refuses it
  // as a bad argument.
  expect_protocol({"mt_cam_fmtcoord, negative decimals", [](Sink&, char* buf, int32_t cap) {
                     return mt_cam_fmtcoord(12.5, -4, 0, '.', buf, cap);
                   },
                   false});
  expect_protocol({"mt_cam_fmtfeed", [](Sink&, char* buf, int32_t cap) {
                     return mt_cam_fmtfeed(1234.4, 0, 10, 1000, '.', buf, cap);
                   },
                   false});
  expect_protocol({"mt_cam_fmtint", [](Sink&, char* buf, int32_t cap) {
                     return mt_cam_fmtint(-2.5, buf, cap);
                   },
                   false});
}

TEST(Boundary, WordFormattersOfExtremeNumbers) {
  // The ASSERT leaves only this lambda, so after a failure the loops go on with the next
  // combination. The label then tells which one failed.
  auto expect_text = [](int32_t r, const std::vector<char>& buf, const std::string& label) {
    ASSERT_GE(r, 0) << label;
    EXPECT_EQ(static_cast<size_t>(r), std::strlen(buf.data())) << label;
  };
  for (double v : kExtremes) {
    // The whole range of decimals must give a text that fits in 4096 bytes, since MT_EBUFS would
    // fail the check for a result of at least 0. A huge count therefore may not lengthen the text
    // accordingly.
    for (int32_t decimals : {kMin32, -1, 0, 3, 15, kMax32}) {
      const std::string label = std::to_string(v) + " decimals " + std::to_string(decimals);
      std::vector<char> buf(kBufSize, kFill);
      expect_text(mt_cam_fmtcoord(v, decimals, 1, ',', buf.data(), kCap), buf, label);
      for (double step : kExtremes)
        for (double maximum : {kNaN, kInf, -1.0, 0.0, 1e308}) {
          // Restores the sentinels, so that a text left by the previous call cannot pass for the
          // result of this one.
          std::fill(buf.begin(), buf.end(), kFill);
          expect_text(mt_cam_fmtfeed(v, decimals, step, maximum, ',', buf.data(), kCap), buf,
                      label + " step " + std::to_string(step) + " max " +
                          std::to_string(maximum));
        }
    }
  }
  // The integer formatter defines its text for every value.
  struct Row {
    double value;
    const char* text;
  };
  // NaN becomes 0, values beyond the 64-bit range stop at its ends, and negative zero loses its
  // sign.
  const Row rows[] = {
      {kNaN, "0"},
      {kInf, "9223372036854775807"},
      {-kInf, "-9223372036854775808"},
      {1e308, "9223372036854775807"},
      {-1e308, "-9223372036854775808"},
      {5e-324, "0"},
      {-0.0, "0"},
  };
  for (const Row& row : rows) {
    char buf[32];
    // 32 bytes are enough: the longest text in the table has 20 characters, a sign and 19 digits,
    // plus the NUL.
    EXPECT_EQ(mt_cam_fmtint(row.value, buf, sizeof buf), static_cast<int32_t>(std::strlen(row.text)))
        << row.value;
    EXPECT_STREQ(buf, row.text) << row.value;
  }
}

struct RunArgs {
  const char* post_text;
  const int32_t* sections;
  int32_t section_count;
  const char* num_names;
  const double* num_values;
  int32_t num_count;
  const char* text_names;
  const char* text_values;
  int32_t text_count;
  char* buf;
  int32_t cap;
  int32_t* out_len;
  int32_t* out_lines;
};

// Sections of kOwnPost: 10 holds the start comment and 12 the line with the two number variables.
const int32_t kRunSections[2] = {10, 12};
// Values belong to the names by position in the list "AX\nAY", so AX is 1 and AY is 2.
const double kRunValues[2] = {1, 2};

// Binds both variables the post uses, so the text comes out the same in each call. The tests
// change single fields of the result and must start from a fresh copy for each sink.
RunArgs valid_run_args(Sink& s) {
  return RunArgs{kOwnPost, kRunSections, 2, "AX\nAY", kRunValues, 2, "T", "v", 1,
                 s.buf.data(), kCap, &s.len, &s.lines};
}

int32_t call_run(const RunArgs& a) {
  return mt_cam_runsection(a.post_text, a.sections, a.section_count, a.num_names, a.num_values,
                           a.num_count, a.text_names, a.text_values, a.text_count, a.buf, a.cap,
                           a.out_len, a.out_lines);
}

TEST(Boundary, RunSectionRejectsBadArguments) {
  expect_rejected<RunArgs>(
      "mt_cam_runsection",
      {
          {"post text NULL", [](RunArgs& a) { a.post_text = nullptr; }},
          {"out_len NULL", [](RunArgs& a) { a.out_len = nullptr; }},
          {"out_lines NULL", [](RunArgs& a) { a.out_lines = nullptr; }},
          {"section count -1", [](RunArgs& a) { a.section_count = -1; }},
          {"section count INT32_MIN", [](RunArgs& a) { a.section_count = kMin32; }},
          {"sections NULL with a count", [](RunArgs& a) { a.sections = nullptr; }},
          {"section count -1 with sections NULL",
           [](RunArgs& a) {
             // Each of these two is bad by itself. Together they check that a negative count is
             // not taken to mean that there are no sections.
             a.sections = nullptr;
             a.section_count = -1;
           }},
      },
      valid_run_args, call_run);

  // The variable lists are optional, and sections may be NULL with a count of 0.
  Sink s;
  RunArgs bare = valid_run_args(s);
  bare.num_names = nullptr;
  bare.num_values = nullptr;
  bare.text_names = nullptr;
  bare.text_values = nullptr;
  // Without the lists the variables have no values, but the sections still run, so the result is a
  // length and not an error.
  EXPECT_GE(call_run(bare), 0);
  bare.sections = nullptr;
  bare.section_count = 0;
  // Without sections there is nothing to write. The text is empty, and both outputs are set to 0
  // and do not keep the values of the call before.
  EXPECT_EQ(call_run(bare), 0);
  EXPECT_EQ(s.len, 0);
  EXPECT_EQ(s.lines, 0);
}

TEST(Boundary, RunSectionBufferProtocol) {
  Sink reference;
  // "(START)" has 7 characters, the line break 1 and "G0 X1.000 Y2.000" 16, which makes 24. There
  // is no line break after the last line.
  ASSERT_EQ(call_run(valid_run_args(reference)), 24);
  EXPECT_STREQ(reference.buf.data(), "(START)\nG0 X1.000 Y2.000");
  expect_protocol({"mt_cam_runsection",
                   [](Sink& s, char* buf, int32_t cap) {
                     // The arguments are rebuilt for each call, since the pointers to the length
                     // and line outputs must aim at the sink of that call.
                     RunArgs a = valid_run_args(s);
                     a.buf = buf;
                     a.cap = cap;
                     return call_run(a);
                   },
                   true, false, -1, [](const Sink& s) { EXPECT_EQ(s.lines, 2); }});
}

TEST(Boundary, RunSectionOfExtremeNumbers) {
  // The first and the last number name no section of the post. The line count of 2 below shows
  // that they add nothing and do not stop the real ones from running.
  const int32_t sections[4] = {kMin32, 10, 12, kMax32};
  for (double v : kExtremes)
    for (int32_t count : kExtremeCounts) {
      const double values[2] = {v, v};
      Sink s;
      RunArgs a = valid_run_args(s);
      a.sections = sections;
      a.section_count = 4;
      a.num_values = values;
      a.num_count = count;
      // The same count goes to the text variables, where just one name and one value exist, so
      // both lists are tried with counts that do not match them.
      a.text_count = count;
      const int32_t r = call_run(a);
      ASSERT_GE(r, 0) << v << " count " << count;
      EXPECT_EQ(static_cast<size_t>(r), std::strlen(s.buf.data()));
      EXPECT_EQ(s.lines, 2);
    }
}

struct LegacyArgs {
  const char* post_text;
  const int32_t* types;
  const double* data;
  int32_t count;
  const double* settings;
  int32_t settings_count;
  char* buf;
  int32_t cap;
  int32_t* out_len;
  int32_t* out_lines;
  char* msg_buf;
  int32_t msg_cap;
  int32_t* msg_len;
};

LegacyArgs valid_legacy_args(Sink& s) {
  return LegacyArgs{kOwnGcodePost, kLegacyTypes.data(), kLegacyData.data(),
                    1,            kSettings.data(),    8,
                    s.buf.data(), kCap,            &s.len,
                    &s.lines,     s.msg.data(),        kCap,
                    &s.msg_len};
}

int32_t call_legacy(const LegacyArgs& a) {
  return mt_cam_gcode_legacy(a.post_text, a.types, a.data, a.count, a.settings,
                             a.settings_count, a.buf, a.cap, a.out_len, a.out_lines, a.msg_buf,
                             a.msg_cap, a.msg_len);
}

TEST(Boundary, GcodeLegacyRejectsBadArguments) {
  expect_rejected<LegacyArgs>(
      "mt_cam_gcode_legacy",
      {
          {"post text NULL", [](LegacyArgs& a) { a.post_text = nullptr; }},
          {"settings NULL", [](LegacyArgs& a) { a.settings = nullptr; }},
          {"settings count 7", [](LegacyArgs& a) { a.settings_count = 7; }},
          {"settings count 0", [](LegacyArgs& a) { a.settings_count = 0; }},
          {"settings count INT32_MIN", [](LegacyArgs& a) { a.settings_count = kMin32; }},
          {"out_len NULL", [](LegacyArgs& a) { a.out_len = nullptr; }},
          {"out_lines NULL", [](LegacyArgs& a) { a.out_lines = nullptr; }},
          {"msg_len NULL", [](LegacyArgs& a) { a.msg_len = nullptr; }},
          {"msg_len NULL without a messages buffer",
           [](LegacyArgs& a) {
             // The length output is required even when the caller does not want the messages
             // themselves.
             a.msg_len = nullptr;
             a.msg_buf = nullptr;
           }},
          {"count -1", [](LegacyArgs& a) { a.count = -1; }},
          {"count INT32_MIN", [](LegacyArgs& a) { a.count = kMin32; }},
          {"types NULL with a count", [](LegacyArgs& a) { a.types = nullptr; }},
          {"data NULL with a count", [](LegacyArgs& a) { a.data = nullptr; }},
      },
      valid_legacy_args, call_legacy);

  // types and data may be NULL without records; the messages buffer is optional.
  Sink s;
  LegacyArgs empty = valid_legacy_args(s);
  empty.types = nullptr;
  empty.data = nullptr;
  empty.count = 0;
  empty.msg_buf = nullptr;
  // A job without records still gives a program, and leaving out the messages buffer does not
  // count as a buffer that is too small.
  EXPECT_GT(call_legacy(empty), 0);
}

TEST(Boundary, GcodeLegacyProgramBufferProtocol) {
  expect_protocol({"mt_cam_gcode_legacy, no messages buffer",
                   [](Sink& s, char* buf, int32_t cap) {
                     LegacyArgs a = valid_legacy_args(s);
                     a.buf = buf;
                     a.cap = cap;
                     // Without a messages buffer the program's capacity alone decides between
                     // success and MT_EBUFS, which is what expect_protocol needs. The message
                     // length is still reported, while the sink's message buffer stays as it was.
                     a.msg_buf = nullptr;
                     return call_legacy(a);
                   },
                   true, false, -1, [](const Sink& s) {
                     EXPECT_GT(s.lines, 0);
                     EXPECT_GT(s.msg_len, 0);
                     EXPECT_EQ(s.msg[0], kFill);
                   }});
}

// Both texts are copied or neither is. A reference call gives the two lengths, and the rows then
// vary each buffer around the exact fit.
TEST(Boundary, GcodeLegacyCopiesBothTextsOrNeither) {
  Sink reference;
  const int32_t length = call_legacy(valid_legacy_args(reference));
  ASSERT_GT(length, 0);
  const std::string program(reference.buf.data());
  const std::string messages(reference.msg.data());
  const int32_t lines = reference.lines;
  const auto msg_length = static_cast<int32_t>(messages.size());
  // With an empty message the rows that make its buffer too small would lose much of their
  // meaning, so the test stops here.
  ASSERT_GT(msg_length, 0) << "the post has no retract section, which raises a message";
  EXPECT_EQ(reference.msg_len, msg_length);
  EXPECT_EQ(reference.msg[messages.size() + 1], kFill);

  struct Row {
    const char* label;
    bool program_buffer;
    int32_t cap;  // relative to what the program needs: 0 exact fit, -1 one short
    bool messages_buffer;
    int32_t msg_cap;  // likewise
    bool copied;
  };
  const Row rows[] = {
      {"both fit", true, 0, true, 0, true},
      {"program fits, no messages buffer", true, 0, false, 0, true},
      {"program fits, messages one short", true, 0, true, -1, false},
      {"program fits, messages cap 0", true, 0, true, -msg_length - 1, false},
      {"program one short, messages fit", true, -1, true, 0, false},
      {"program one short, no messages buffer", true, -1, false, 0, false},
      {"no program buffer, messages fit", false, 0, true, 0, false},
      {"no buffers", false, 0, false, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Sink s;
    LegacyArgs a = valid_legacy_args(s);
    a.buf = row.program_buffer ? s.buf.data() : nullptr;
    // length + 1 is the exact need including the NUL. A row value of 0 keeps it and -1 leaves one
    // byte too few. For the messages, -msg_length - 1 brings the capacity down to exactly 0.
    a.cap = length + 1 + row.cap;
    a.msg_buf = row.messages_buffer ? s.msg.data() : nullptr;
    a.msg_cap = msg_length + 1 + row.msg_cap;
    const int32_t r = call_legacy(a);
    // The lengths are expected in every row, copied or not, so a caller can size both buffers from
    // a single failed call.
    EXPECT_EQ(s.len, length);
    EXPECT_EQ(s.lines, lines);
    EXPECT_EQ(s.msg_len, msg_length);
    if (row.copied) {
      EXPECT_EQ(r, length);
      EXPECT_EQ(std::string(s.buf.data()), program);
      EXPECT_EQ(s.buf[program.size() + 1], kFill);
      if (row.messages_buffer) {
        EXPECT_EQ(std::string(s.msg.data()), messages);
        EXPECT_EQ(s.msg[messages.size() + 1], kFill);
      }
    } else {
      EXPECT_EQ(r, MT_EBUFS);
      EXPECT_EQ(s.buf[0], kFill);
    }
    // The message buffer has to be untouched in two cases: when nothing was copied, and when the
    // row passed NULL in its place.
    if (!row.copied || !row.messages_buffer) {
      EXPECT_EQ(std::string(s.msg.begin(), s.msg.end()), std::string(kBufSize, kFill));
    }
  }
}

// Checks the program an export made of extreme numbers: when the first call
// (result r, into s's buffer) found its buffer too small, retries with the
// length it reported; either way the text must be whole and of that length.
template <typename Args, typename Call>
void expect_whole_text(Args& a, Sink& s, int32_t r, Call call) {
  std::vector<char> large;
  if (r == MT_EBUFS) {
    // Long number texts: retry with the length reported.
    ASSERT_GT(s.len, 0);
    // Room for the text, the NUL and one spare byte. The capacity passed on is one less than the
    // vector's size, so the retry is an exact fit.
    large.assign(static_cast<size_t>(s.len) + 2, kFill);
    a.buf = large.data();
    a.cap = s.len + 1;
    // out_len still points into s, so this call writes the length again and the comparison below
    // uses the value that belongs to this result.
    r = call(a);
  } else {
    // Copied so that both paths can be checked through the same variable.
    large.assign(s.buf.begin(), s.buf.end());
  }
  ASSERT_GE(r, 0);
  EXPECT_EQ(r, s.len);
  EXPECT_EQ(static_cast<size_t>(r), std::strlen(large.data()));
}

TEST(Boundary, GcodeLegacyOfExtremeNumbers) {
  // Types 0 to 6, both ends of the int32 range and one more 6 make ten records. Each has twelve
  // values, all equal to v, so 120 numbers are needed.
  const int32_t types[10] = {0, 1, 2, 3, 4, 5, 6, kMin32, kMax32, 6};
  for (double v : kExtremes) {
    SCOPED_TRACE(v);
    const std::vector<double> data(12 * 10, v);
    const std::vector<double> settings(8, v);
    Sink s;
    LegacyArgs a = valid_legacy_args(s);
    a.types = types;
    a.data = data.data();
    a.count = 10;
    a.settings = settings.data();
    a.settings_count = kMax32;  // entries past the eighth are not read
    int32_t r = call_legacy(a);
    if (!std::isfinite(v)) {
      // Infinities and NaN are refused before any work.
      EXPECT_EQ(r, MT_EBADARGS);
      EXPECT_EQ(s.touched(), "");
      continue;
    }
    const bool retried = r == MT_EBUFS;
    // A second reason to drop the buffer is that the retry should depend on the program's capacity
    // alone.
    if (retried) a.msg_buf = nullptr;  // the messages were reported the first time
    expect_whole_text(a, s, r, call_legacy);
    // After a retry the message buffer still holds only sentinels: the first call copied neither
    // text and the second had no messages buffer. There is no NUL in it for strlen to find.
    if (retried) continue;
    EXPECT_EQ(static_cast<size_t>(s.msg_len), std::strlen(s.msg.data()));
  }
}

// ------------------------------------------------------------ Vectric

struct VectricArgs {
  const char* pp_text;
  const int32_t* kinds;
  const double* moves;
  int32_t count;
  double spindle_speed, tool_number, safe_z;
  char* buf;
  int32_t cap;
  int32_t* out_len;
  int32_t* out_lines;
};

// The spindle speed, the tool and the safe height stand in the order of the export's parameters:
// 18000, 1 and 5. The count comes from the kinds, so it follows the list when that changes.
VectricArgs valid_vectric_args(Sink& s) {
  return VectricArgs{kVectricPost,
                     kVectricKinds.data(),
                     kVectricMoves.data(),
                     static_cast<int32_t>(kVectricKinds.size()),
                     18000,
                     1,
                     5,
                     s.buf.data(),
                     kCap,
                     &s.len,
                     &s.lines};
}

int32_t call_vectric(const VectricArgs& a) {
  return mt_gcode_vectric(a.pp_text, a.kinds, a.moves, a.count, a.spindle_speed, a.tool_number,
                          a.safe_z, a.buf, a.cap, a.out_len, a.out_lines);
}

TEST(Boundary, VectricRejectsBadArguments) {
  expect_rejected<VectricArgs>(
      "mt_gcode_vectric",
      {
          {"pp_text NULL", [](VectricArgs& a) { a.pp_text = nullptr; }},
          {"out_len NULL", [](VectricArgs& a) { a.out_len = nullptr; }},
          {"out_lines NULL", [](VectricArgs& a) { a.out_lines = nullptr; }},
          {"count -1", [](VectricArgs& a) { a.count = -1; }},
          {"count INT32_MIN", [](VectricArgs& a) { a.count = kMin32; }},
          {"kinds NULL with a count", [](VectricArgs& a) { a.kinds = nullptr; }},
          {"moves NULL with a count", [](VectricArgs& a) { a.moves = nullptr; }},
      },
      valid_vectric_args, call_vectric);
}

TEST(Boundary, VectricUnknownKindWritesNothing) {
  // The unknown kind stands first, in the middle or last. When it is last, two good records come
  // before it, so the kinds have to be checked before any output is written.
  struct Kinds {
    const char* label;
    std::vector<int32_t> kinds;
  };
  const Kinds rows[] = {
      {"4 last", {1, 2, 4}},
      {"-1 first", {-1, 2, 2}},
      {"INT32_MIN", {1, kMin32, 2}},
      {"INT32_MAX", {1, 2, kMax32}},
  };
  const std::vector<double> moves(8 * 3, 1.0);
  for (const Kinds& row : rows) {
    std::vector<BadRow<VectricArgs>> cases{
        {"with a buffer",
         [&](VectricArgs& a) {
           // The rows point into vectors owned by the test, which outlive the calls. Capturing by
           // reference is therefore enough.
           a.kinds = row.kinds.data();
           a.moves = moves.data();
           a.count = 3;
         }},
        {"with a NULL buffer",
         [&](VectricArgs& a) {
           a.kinds = row.kinds.data();
           a.moves = moves.data();
           a.count = 3;
           // Without a buffer a valid job would give MT_EBUFS and a length. The unknown kind must
           // be reported in its place, with the length left alone.
           a.buf = nullptr;
         }},
    };
    SCOPED_TRACE(row.label);
    expect_rejected<VectricArgs>("mt_gcode_vectric", cases, valid_vectric_args, call_vectric,
                                 MT_EKIND);
  }
  // Bad arguments are found before the records are read.
  const int32_t bad[1] = {9};
  Sink s;
  VectricArgs a = valid_vectric_args(s);
  a.kinds = bad;
  a.count = 1;
  // Now the job has two faults, an unknown kind and a missing output. MT_EBADARGS shows that the
  // pointer check comes first.
  a.out_lines = nullptr;
  EXPECT_EQ(call_vectric(a), MT_EBADARGS);
  EXPECT_EQ(s.touched(), "");
}

TEST(Boundary, VectricBufferProtocol) {
  Sink reference;
  ASSERT_EQ(call_vectric(valid_vectric_args(reference)), 259);
  EXPECT_EQ(reference.lines, 14);
  expect_protocol({"mt_gcode_vectric",
                   [](Sink& s, char* buf, int32_t cap) {
                     VectricArgs a = valid_vectric_args(s);
                     a.buf = buf;
                     a.cap = cap;
                     return call_vectric(a);
                   },
                   true, false, -1, [](const Sink& s) { EXPECT_EQ(s.lines, 14); }});
  // An empty program still needs room for its NUL.
  expect_protocol({"mt_gcode_vectric, no lines written",
                   [](Sink& s, char* buf, int32_t cap) {
                     return mt_gcode_vectric("VAR X = [X|A|X|1.3]\nbegin RAPID_MOVE\n\"G0[X]\"\n",
                                             nullptr, nullptr, 0, 1, 1, 1, buf, cap, &s.len,
                                             &s.lines);
                   },
                   true, false, -1, [](const Sink& s) { EXPECT_EQ(s.lines, 0); }});
}

TEST(Boundary, VectricOfExtremeNumbers) {
  // T and S have no format in this post: they are written as integers.
  for (double v : kExtremes) {
    SCOPED_TRACE(v);
    const std::vector<int32_t> kinds{0, 1, 2, 3, 3, 0};
    std::vector<double> moves(8 * kinds.size(), v);
    // Element 30 is the direction flag of the first arc, where 0 means counter-clockwise. The
    // second arc keeps v as its flag, so a nonzero v exercises both directions in one program.
    moves[8 * 3 + 6] = 0.0;  // one counter-clockwise arc
    Sink s;
    VectricArgs a = valid_vectric_args(s);
    a.kinds = kinds.data();
    a.moves = moves.data();
    a.count = static_cast<int32_t>(kinds.size());
    a.spindle_speed = v;
    // The segment records carry v as their tool number too. Giving the call the same tool keeps it
    // from ending as a refused tool change.
    a.tool_number = v;
    a.safe_z = v;
    int32_t r = call_vectric(a);
    if (!std::isfinite(v)) {
      // Infinities and NaN are refused before any work.
      EXPECT_EQ(r, MT_EBADARGS);
      EXPECT_EQ(s.touched(), "");
      continue;
    }
    expect_whole_text(a, s, r, call_vectric);
  }
}

// ------------------------------------------------------------ nesting

TEST(Boundary, NestCreateRejectsBadArguments) {
  struct CreateArgs {
    const int64_t* points;
    const int32_t* offsets;
    const int32_t* counts;
    const int64_t* widths;
    const int64_t* heights;
    int32_t n;
  };
  // Each row copies this set and spoils the copy, so the faults do not add up from row to row.
  const CreateArgs valid{kPoints.data(), kOffsets.data(), kCounts.data(),
                         kWidths.data(), kHeights.data(), 2};
  struct Row {
    const char* label;
    std::function<void(CreateArgs&)> spoil;
  };
  const Row rows[] = {
      {"n -1", [](CreateArgs& a) { a.n = -1; }},
      {"n INT32_MIN", [](CreateArgs& a) { a.n = kMin32; }},
      {"points NULL", [](CreateArgs& a) { a.points = nullptr; }},
      {"offsets NULL", [](CreateArgs& a) { a.offsets = nullptr; }},
      {"counts NULL", [](CreateArgs& a) { a.counts = nullptr; }},
      {"widths NULL", [](CreateArgs& a) { a.widths = nullptr; }},
      {"heights NULL", [](CreateArgs& a) { a.heights = nullptr; }},
  };
  for (const Row& row : rows) {
    CreateArgs a = valid;
    row.spoil(a);
    mt_nest* nest = mt_nest_create(a.points, a.offsets, a.counts, a.widths, a.heights, a.n, 100, 50);
    EXPECT_EQ(nest, nullptr) << row.label;
    // In the expected case this passes NULL. Should a bad row be accepted, the context it created
    // is released here.
    mt_nest_destroy(nest);
  }

  // The offset of a part without vertices is not read; a negative one for a
  // part with vertices would read before the points.
  const int32_t no_vertices[1] = {-5};
  const int32_t below[1] = {-100};
  // A negative count is treated like no vertices, so the part is accepted and its impossible
  // offset does not matter. The second call uses the same offset with four vertices and must be
  // refused.
  mt_nest* empty_part = mt_nest_create(kPoints.data(), below, no_vertices, kWidths.data(),
                                       kHeights.data(), 1, 100, 50);
  EXPECT_NE(empty_part, nullptr) << "negative count, negative offset";
  mt_nest_destroy(empty_part);
  EXPECT_EQ(mt_nest_create(kPoints.data(), below, kCounts.data(), kWidths.data(),
                           kHeights.data(), 1, 100, 50),
            nullptr)
      << "negative offset with vertices";

  // n = 0 needs no arrays; its context has no part to name.
  mt_nest* empty = mt_nest_create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 100, 50);
  ASSERT_NE(empty, nullptr);
  int32_t paths = kInt;
  // With no parts even index 0 is out of range, so the call fails before it writes the path count.
  EXPECT_EQ(mt_nest_nfp(empty, 0, 0, nullptr, 0, nullptr, 0, &paths), MT_EBADARGS);
  EXPECT_EQ(paths, kInt);
  mt_nest_destroy(empty);
  mt_nest_destroy(nullptr);
}

struct NfpArgs {
  mt_nest* nest;
  int32_t a, b;
  int64_t* out_xy;
  int32_t xy_capacity;
  int32_t* out_counts;
  int32_t count_capacity;
  int32_t* out_path_count;
};

int32_t call_nfp(const NfpArgs& a) {
  return mt_nest_nfp(a.nest, a.a, a.b, a.out_xy, a.xy_capacity, a.out_counts, a.count_capacity,
                     a.out_path_count);
}

TEST(Boundary, NfpRejectsBadArguments) {
  NestHandle h;
  ASSERT_NE(h.nest, nullptr);
  auto make = [&h](Sink& s) {
    // Asks for the polygon of parts 0 and 1. The handle has two parts, so 2 is the first index
    // that must be refused in either position.
    return NfpArgs{h.nest, 0, 1, s.longs_a.data(), kArrayCap,
                   s.ints_a.data(), kArrayCap, &s.path_count};
  };
  expect_rejected<NfpArgs>("mt_nest_nfp",
                           {
                               {"context NULL", [](NfpArgs& a) { a.nest = nullptr; }},
                               {"out_path_count NULL", [](NfpArgs& a) { a.out_path_count = nullptr; }},
                               {"a -1", [](NfpArgs& a) { a.a = -1; }},
                               {"a = part count", [](NfpArgs& a) { a.a = 2; }},
                               {"a INT32_MIN", [](NfpArgs& a) { a.a = kMin32; }},
                               {"a INT32_MAX", [](NfpArgs& a) { a.a = kMax32; }},
                               {"b -1", [](NfpArgs& a) { a.b = -1; }},
                               {"b = part count", [](NfpArgs& a) { a.b = 2; }},
                               {"b INT32_MIN", [](NfpArgs& a) { a.b = kMin32; }},
                               {"b INT32_MAX", [](NfpArgs& a) { a.b = kMax32; }},
                           },
                           make, call_nfp);
}

TEST(Boundary, NfpCountProtocolNeverTooSmall) {
  NestHandle h;
  ASSERT_NE(h.nest, nullptr);
  // Sizes first, with NULL arrays.
  Sink sizes;
  // This export does not report short arrays as an error. It returns the number of vertices and
  // writes the number of paths, and the caller has to compare both with its capacities.
  const int32_t total =
      mt_nest_nfp(h.nest, 0, 1, nullptr, 0, nullptr, 0, &sizes.path_count);
  ASSERT_GT(total, 0);
  const int32_t paths = sizes.path_count;
  ASSERT_GE(paths, 1);
  // A vertex takes two slots, X and Y, so the polygon needs twice the total. The strict comparison
  // leaves at least one slot for the guard.
  ASSERT_LT(2 * static_cast<size_t>(total), kArraySize);

  struct Row {
    const char* label;
    bool xy, counts;
    int32_t xy_capacity, count_capacity;
    bool copied;
  };
  const Row rows[] = {
      {"exact capacities", true, true, 2 * total, paths, true},
      {"roomy capacities", true, true, kMax32, kMax32, true},
      {"xy one short", true, true, 2 * total - 1, paths, false},
      {"counts one short", true, true, 2 * total, paths - 1, false},
      {"xy NULL", false, true, 2 * total, paths, false},
      {"counts NULL", true, false, 2 * total, paths, false},
      {"negative capacities", true, true, kMin32, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Sink s;
    const int32_t r = mt_nest_nfp(h.nest, 0, 1, row.xy ? s.longs_a.data() : nullptr,
                                  row.xy_capacity, row.counts ? s.ints_a.data() : nullptr,
                                  row.count_capacity, &s.path_count);
    EXPECT_EQ(r, total);
    EXPECT_EQ(s.path_count, paths);
    // The arrays are filled together or not at all: one that is short or NULL keeps the other from
    // being written too, although the returned sizes are right in both cases.
    if (row.copied) {
      // The path counts divide the vertices among the paths, so their sum must give the returned
      // total.
      int64_t vertices = 0;
      for (int32_t k = 0; k < paths; ++k) vertices += s.ints_a[static_cast<size_t>(k)];
      EXPECT_EQ(vertices, total);
      EXPECT_EQ(s.ints_a[static_cast<size_t>(paths)], kInt) << "past the path counts";
      EXPECT_NE(s.longs_a[0], kInt64);
      EXPECT_EQ(s.longs_a[2 * static_cast<size_t>(total)], kInt64) << "past the vertices";
    } else {
      EXPECT_EQ(s.ints_a[0], kInt);
      EXPECT_EQ(s.longs_a[0], kInt64);
    }
  }

  // The same pair again gives the same polygon.
  Sink one, two;
  // Each call has a sink of its own. Comparing the complete arrays afterwards covers the
  // coordinates, the path counts and the untouched slots behind them.
  ASSERT_EQ(mt_nest_nfp(h.nest, 1, 0, one.longs_a.data(), kArrayCap, one.ints_a.data(),
                        kArrayCap, &one.path_count),
            mt_nest_nfp(h.nest, 1, 0, two.longs_a.data(), kArrayCap, two.ints_a.data(),
                        kArrayCap, &two.path_count));
  EXPECT_EQ(one.longs_a, two.longs_a);
  EXPECT_EQ(one.ints_a, two.ints_a);

  // A part without an outline has no polygon: count 0, result 0, arrays untouched.
  const int64_t pts[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  const int32_t offsets[2] = {0, 0};
  // Both parts start at vertex 0, but the second has no vertices, so it has a size and no outline.
  const int32_t counts[2] = {4, 0};
  const int64_t sizes_wh[2] = {10, 10};
  mt_nest* nest = mt_nest_create(pts, offsets, counts, sizes_wh, sizes_wh, 2, 100, 100);
  ASSERT_NE(nest, nullptr);
  Sink none;
  EXPECT_EQ(mt_nest_nfp(nest, 0, 1, none.longs_a.data(), kArrayCap, none.ints_a.data(),
                        kArrayCap, &none.path_count),
            0);
  EXPECT_EQ(none.path_count, 0);
  // The path count was rightly set to 0. Putting its sentinel back lets touched() check that
  // nothing else was written.
  none.path_count = kInt;
  EXPECT_EQ(none.touched(), "");
  mt_nest_destroy(nest);
}

struct PackArgs {
  mt_nest* nest;
  const int32_t* candidates;
  const int32_t* starts;
  const int32_t* counts;
  int32_t n, mode;
  int32_t* out_part;
  int32_t* out_sheet;
  int64_t* out_x;
  int64_t* out_y;
  int32_t* out_placed;
  int32_t* out_sheets;
};

int32_t call_pack(const PackArgs& a) {
  return mt_nest_pack(a.nest, a.candidates, a.starts, a.counts, a.n, a.mode, a.out_part,
                      a.out_sheet, a.out_x, a.out_y, a.out_placed, a.out_sheets);
}

// The candidates form one flat list, and each piece takes a run of it given by its start and
// count. Here piece 0 may only be part 0 and piece 1 only part 1.
const int32_t kPackCandidates[2] = {0, 1};
const int32_t kPackStarts[2] = {0, 1};
const int32_t kPackCounts[2] = {1, 1};

TEST(Boundary, PackRejectsBadArguments) {
  NestHandle h;
  ASSERT_NE(h.nest, nullptr);
  auto make = [&h](Sink& s) {
    return PackArgs{h.nest,        kPackCandidates,  kPackStarts,      kPackCounts,
                    2,             0,                s.ints_a.data(),  s.ints_b.data(),
                    s.longs_a.data(), s.longs_b.data(), &s.placed,     &s.sheets};
  };
  // The candidate arrays are not spoiled in these rows. The last two rows use other modes to show
  // that the argument checks do not depend on the mode.
  expect_rejected<PackArgs>(
      "mt_nest_pack",
      {
          {"context NULL", [](PackArgs& a) { a.nest = nullptr; }},
          {"out_part NULL", [](PackArgs& a) { a.out_part = nullptr; }},
          {"out_sheet NULL", [](PackArgs& a) { a.out_sheet = nullptr; }},
          {"out_x NULL", [](PackArgs& a) { a.out_x = nullptr; }},
          {"out_y NULL", [](PackArgs& a) { a.out_y = nullptr; }},
          {"out_placed NULL", [](PackArgs& a) { a.out_placed = nullptr; }},
          {"out_sheets NULL", [](PackArgs& a) { a.out_sheets = nullptr; }},
          {"n -1", [](PackArgs& a) { a.n = -1; }},
          {"n INT32_MIN", [](PackArgs& a) { a.n = kMin32; }},
          {"out_sheets NULL in mode 4", [](PackArgs& a) { a.out_sheets = nullptr; a.mode = 4; }},
          {"n -1 in mode 5", [](PackArgs& a) { a.n = -1; a.mode = 5; }},
      },
      make, call_pack);

  // n = 0: nothing placed, no array touched.
  Sink s;
  // Without pieces the input arrays may be NULL. The two counters are still written, as zeros, so
  // they are reset to their sentinels before the other outputs are checked.
  PackArgs none = make(s);
  none.n = 0;
  none.candidates = nullptr;
  none.starts = nullptr;
  none.counts = nullptr;
  EXPECT_EQ(call_pack(none), 0);
  EXPECT_EQ(s.placed, 0);
  EXPECT_EQ(s.sheets, 0);
  s.placed = s.sheets = kInt;
  EXPECT_EQ(s.touched(), "");

  Sink placed;
  // The rectangles of 30 by 20 and 40 by 10 fit together on one sheet of 100 by 50, so two pieces
  // are placed and one sheet is used.
  EXPECT_EQ(call_pack(make(placed)), 2);
  EXPECT_EQ(placed.placed, 2);
  EXPECT_EQ(placed.sheets, 1);
  EXPECT_EQ(placed.ints_a[2], kInt) << "past the pieces";
}

TEST(Boundary, PackOfExtremeNumbers) {
  // Piece 1 has a count of 0 and so no part to choose from. It takes up a place in the outputs but
  // can never be placed.
  const int32_t starts[3] = {0, 0, 1};
  const int32_t counts[3] = {1, 0, 1};
  // Sheets of negative or zero size are accepted when the context is created. They may lead to
  // nothing being placed or to an internal error, but not to a missing context.
  for (int64_t sheet : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{0},
                        int64_t{100}, (int64_t{1} << 62) - 1, std::numeric_limits<int64_t>::max()})
    for (int32_t mode : {kMin32, 0, 1, 2, 3, 4, 5, kMax32}) {
      SCOPED_TRACE(std::to_string(sheet) + " mode " + std::to_string(mode));
      mt_nest* nest = mt_nest_create(kPoints.data(), kOffsets.data(), kCounts.data(),
                                     kWidths.data(), kHeights.data(), 2, sheet, sheet);
      ASSERT_NE(nest, nullptr);
      Sink s;
      const int32_t r = mt_nest_pack(nest, kPackCandidates, starts, counts, 3, mode,
                                     s.ints_a.data(), s.ints_b.data(), s.longs_a.data(),
                                     s.longs_b.data(), &s.placed, &s.sheets);
      // At most two of the three pieces can be placed, because the middle one has no candidates.
      EXPECT_TRUE(r == MT_EINTERNAL || (r >= 0 && r <= 2)) << r;
      if (r >= 0) {
        EXPECT_EQ(s.placed, r);
        EXPECT_EQ(s.ints_a[1], -1) << "the piece without alternatives";
        for (size_t i = 0; i < 3; ++i) {
          // A part of -1 marks an unplaced piece. Its sheet and position are then not written, so
          // a caller must look at the part before it reads them.
          if (s.ints_a[i] != -1) continue;
          EXPECT_EQ(s.ints_b[i], kInt) << "unplaced piece " << i;
          EXPECT_EQ(s.longs_a[i], kInt64) << "unplaced piece " << i;
          EXPECT_EQ(s.longs_b[i], kInt64) << "unplaced piece " << i;
        }
        // The same arguments must give the same placement, which holds for unusual mode numbers
        // and sheet sizes too.
        Sink again;
        EXPECT_EQ(mt_nest_pack(nest, kPackCandidates, starts, counts, 3, mode,
                               again.ints_a.data(), again.ints_b.data(), again.longs_a.data(),
                               again.longs_b.data(), &again.placed, &again.sheets),
                  r);
        EXPECT_EQ(again.ints_a, s.ints_a);
        EXPECT_EQ(again.longs_a, s.longs_a);
        EXPECT_EQ(again.longs_b, s.longs_b);
        EXPECT_EQ(again.sheets, s.sheets);
      }
      mt_nest_destroy(nest);
    }
}

TEST(Boundary, NestOfExtremeCoordinates) {
  // Outlines, sizes and positions at the ends of the 64-bit range: a call may
  // refuse them as an internal error, but answers.
  const int64_t big = std::numeric_limits<int64_t>::max();
  const int64_t small = std::numeric_limits<int64_t>::min();
  // Includes values near a quarter of the 64-bit range's full width as well as its ends, so sums
  // and differences of two coordinates can overflow in different places.
  for (int64_t v : {small, -(int64_t{1} << 62), (int64_t{1} << 62) - 1, big}) {
    SCOPED_TRACE(v);
    // A square with one corner at the origin and side v. For a negative v it extends to the left
    // and below.
    const int64_t points[8] = {0, 0, v, 0, v, v, 0, v};
    const int32_t offsets[2] = {0, 0};
    const int32_t counts[2] = {4, 4};
    // Negative sizes are refused; the outline keeps its extreme vertices.
    const int64_t negative[2] = {v, 10};
    if (v < 0) {
      EXPECT_EQ(mt_nest_create(points, offsets, counts, negative, negative, 2, v, v), nullptr);
    }
    // A negative v cannot serve as a size, so 10 takes its place. The context is then created and
    // the extreme outline reaches the calls below.
    const int64_t sizes[2] = {v < 0 ? 10 : v, 10};
    mt_nest* nest = mt_nest_create(points, offsets, counts, sizes, sizes, 2, v, v);
    ASSERT_NE(nest, nullptr);
    Sink s;
    int32_t r = mt_nest_nfp(nest, 0, 1, s.longs_a.data(), kArrayCap, s.ints_a.data(), kArrayCap,
                            &s.path_count);
    EXPECT_TRUE(r == MT_EINTERNAL || r >= 0) << r;
    // Reuses the sink of the polygon call, since only the return code matters here and no sentinel
    // is checked.
    r = mt_nest_pack(nest, kPackCandidates, kPackStarts, kPackCounts, 2, 0, s.ints_a.data(),
                     s.ints_b.data(), s.longs_a.data(), s.longs_b.data(), &s.placed, &s.sheets);
    EXPECT_TRUE(r == MT_EINTERNAL || (r >= 0 && r <= 2)) << r;
    const int32_t parts[2] = {0, 1};
    const int32_t sheets[2] = {0, 0};
    // One piece is placed at the extreme X and the other at the extreme Y, so adding a position to
    // an outline that is itself extreme can leave the 64-bit range.
    const int64_t xs[2] = {v, 0};
    const int64_t ys[2] = {0, v};
    // Success is the number of items, 2. An internal error is the only other answer allowed.
    r = mt_nest_compact(nest, parts, sheets, xs, ys, 2, 2, s.longs_a.data(), s.longs_b.data());
    EXPECT_TRUE(r == MT_EINTERNAL || r == 2) << r;
    mt_nest_destroy(nest);
  }
}

struct CompactArgs {
  mt_nest* nest;
  const int32_t* parts;
  const int32_t* sheets;
  const int64_t* xs;
  const int64_t* ys;
  int32_t n, passes;
  int64_t* out_x;
  int64_t* out_y;
};

int32_t call_compact(const CompactArgs& a) {
  return mt_nest_compact(a.nest, a.parts, a.sheets, a.xs, a.ys, a.n, a.passes, a.out_x, a.out_y);
}

const int32_t kCompactParts[2] = {0, 1};
const int32_t kCompactSheets[2] = {0, 0};
// The positions are offsets of the outlines: the first rectangle covers X 50 to 80 and the second
// X 10 to 50, so they touch at X 50 without overlapping.
const int64_t kCompactXs[2] = {50, 10};
const int64_t kCompactYs[2] = {20, 30};

TEST(Boundary, CompactRejectsBadArguments) {
  NestHandle h;
  ASSERT_NE(h.nest, nullptr);
  auto make = [&h](Sink& s) {
    return CompactArgs{h.nest, kCompactParts, kCompactSheets, kCompactXs, kCompactYs, 2, 3,
                       s.longs_a.data(), s.longs_b.data()};
  };
  // The last row shows that the arrays are required even without items, which differs from
  // mt_nest_pack, where the candidate arrays may be NULL when n is 0.
  expect_rejected<CompactArgs>(
      "mt_nest_compact",
      {
          {"context NULL", [](CompactArgs& a) { a.nest = nullptr; }},
          {"parts NULL", [](CompactArgs& a) { a.parts = nullptr; }},
          {"sheets NULL", [](CompactArgs& a) { a.sheets = nullptr; }},
          {"xs NULL", [](CompactArgs& a) { a.xs = nullptr; }},
          {"ys NULL", [](CompactArgs& a) { a.ys = nullptr; }},
          {"out_x NULL", [](CompactArgs& a) { a.out_x = nullptr; }},
          {"out_y NULL", [](CompactArgs& a) { a.out_y = nullptr; }},
          {"n -1", [](CompactArgs& a) { a.n = -1; }},
          {"n INT32_MIN", [](CompactArgs& a) { a.n = kMin32; }},
          {"parts NULL with n 0", [](CompactArgs& a) { a.parts = nullptr; a.n = 0; }},
      },
      make, call_compact);

  Sink none;
  CompactArgs zero = make(none);
  zero.n = 0;
  // Zero items are valid as long as the arrays are given. The result is 0 and the output arrays
  // keep their sentinels.
  EXPECT_EQ(call_compact(zero), 0);
  EXPECT_EQ(none.touched(), "");

  // The number of passes is not an argument error at any value, zero and negative ones included.
  // The result is the item count and says nothing about how far the items moved.
  for (int32_t passes : {kMin32, 0, 1, kMax32}) {
    Sink s;
    CompactArgs a = make(s);
    a.passes = passes;
    EXPECT_EQ(call_compact(a), 2) << passes;
    EXPECT_EQ(s.longs_a[2], kInt64) << "past the items";
    // Compacting may leave an item where it is or lower its Y, but may not raise it above the
    // starting values 20 and 30.
    EXPECT_LE(s.longs_b[0], kCompactYs[0]);
    EXPECT_LE(s.longs_b[1], kCompactYs[1]);
  }
}

struct SpotArgs {
  const double* boxes;
  int32_t box_count;
  const double* candidates;
  int32_t candidate_count;
  const double* items;
  int32_t item_count;
  int32_t only_item;
  double weight, container_x, container_y, container_z, min_support;
  int32_t mode;
  double* out;
};

int32_t call_spot(const SpotArgs& a) {
  return mt_findspot(a.boxes, a.box_count, a.candidates, a.candidate_count, a.items,
                     a.item_count, a.only_item, a.weight, a.container_x, a.container_y,
                     a.container_z, a.min_support, a.mode, a.out);
}

const double kSpotBox[8] = {0, 0, 0, 20, 20, 20, 100, 0};
const double kSpotPoints[4] = {0, 0, 50, 50};
const double kSpotItems[3] = {10, 10, 10};

// One box, two candidate points and one item in a container of 100 on each side. only_item is -1
// here and the item is found, whereas 1 is out of range for a list of one item.
SpotArgs valid_spot_args(Sink& s) {
  return SpotArgs{kSpotBox, 1, kSpotPoints, 2, kSpotItems, 1, -1, 1, 100, 100, 100, 1, 0,
                  s.doubles.data()};
}

TEST(Boundary, FindSpotRejectsBadArguments) {
  expect_rejected<SpotArgs>(
      "mt_findspot",
      {
          {"out NULL", [](SpotArgs& a) { a.out = nullptr; }},
          {"out NULL without items", [](SpotArgs& a) { a.out = nullptr; a.item_count = 0; }},
          {"boxes NULL with a count", [](SpotArgs& a) { a.boxes = nullptr; }},
          {"candidates NULL with a count", [](SpotArgs& a) { a.candidates = nullptr; }},
          {"items NULL with a count", [](SpotArgs& a) { a.items = nullptr; }},
          {"boxes NULL with a count, no items",
           [](SpotArgs& a) {
             // Without items the answer would simply be that nothing was found. The NULL array
             // with a count is still an error, so the pointers are checked before that early
             // answer.
             a.boxes = nullptr;
             a.item_count = 0;
           }},
          {"candidates NULL with a count, no items",
           [](SpotArgs& a) {
             a.candidates = nullptr;
             a.item_count = -1;
           }},
      },
      valid_spot_args, call_spot);
}

TEST(Boundary, FindSpotWritesOutOnlyWhenFound) {
  Sink found;
  // The result is 1 when a place was found. The item goes to X 0, Y 0 at height 20, on top of the
  // box, and four values are written.
  EXPECT_EQ(call_spot(valid_spot_args(found)), 1);
  EXPECT_EQ(found.doubles[0], 0.0);
  EXPECT_EQ(found.doubles[1], 0.0);
  EXPECT_EQ(found.doubles[2], 0.0);
  EXPECT_EQ(found.doubles[3], 20.0) << "on the box";
  EXPECT_EQ(found.doubles[4], kDouble) << "past the 4 result values";

  struct Row {
    const char* label;
    std::function<void(SpotArgs&)> change;
  };
  // In these cases nothing can be found, which is a result of 0 and not an error. Negative counts
  // act like empty lists, and in the last row an item 10 high does not fit into a container 5
  // high.
  const Row rows[] = {
      {"no items", [](SpotArgs& a) { a.item_count = 0; }},
      {"no items, NULL array", [](SpotArgs& a) { a.items = nullptr; a.item_count = 0; }},
      {"negative item count", [](SpotArgs& a) { a.item_count = kMin32; }},
      {"no candidates", [](SpotArgs& a) { a.candidates = nullptr; a.candidate_count = 0; }},
      {"negative candidate count", [](SpotArgs& a) { a.candidate_count = -1; }},
      {"only_item out of range", [](SpotArgs& a) { a.only_item = 1; }},
      {"only_item INT32_MAX", [](SpotArgs& a) { a.only_item = kMax32; }},
      {"no room", [](SpotArgs& a) { a.container_z = 5; }},
  };
  for (const Row& row : rows) {
    Sink s;
    SpotArgs a = valid_spot_args(s);
    row.change(a);
    EXPECT_EQ(call_spot(a), 0) << row.label;
    // A result of 0 leaves out unwritten, so a caller may read it only after a result of 1.
    EXPECT_EQ(s.touched(), "") << row.label;
  }
}

TEST(Boundary, FindSpotOfExtremeNumbers) {
  for (double v : kExtremes)
    for (int32_t count : kExtremeCounts) {
      SCOPED_TRACE(std::to_string(v) + " count " + std::to_string(count));
      const double boxes[8] = {v, v, v, v, v, v, v, v};
      const double points[2] = {v, v};
      const double items[3] = {v, v, v};
      // The arrays hold one record each, so a count above 1 must not reach the export as an array
      // size. std::min turns 16 into 0 and leaves -1 as it is. The unchanged count is passed on as
      // only_item.
      const bool one = count == 1;
      double out[5] = {kDouble, kDouble, kDouble, kDouble, kDouble};
      for (int32_t mode : {kMin32, 0, 1, 2, kMax32}) {
        int32_t r = mt_findspot(boxes, one ? 1 : std::min(count, 0), points, one ? 1 : std::min(count, 0),
                                items, one ? 1 : std::min(count, 0), count, v, v, v, v, v, mode, out);
        EXPECT_TRUE(r == 0 || r == 1) << r;
        // The second call has a box, a point and an ordinary item in every round, so the extreme
        // box, weight, height and support are also tried when the first call had nothing to
        // search.
        r = mt_findspot(boxes, 1, points, 1, kSpotItems, 1, -1, v, 100, 100, v, v, mode, out);
        EXPECT_TRUE(r == 0 || r == 1) << r;
      }
      // Checked after all modes: the export writes four values at most, so the fifth must have
      // survived every call.
      EXPECT_EQ(out[4], kDouble);
    }
}

TEST(Boundary, SelfTestCases) {
  // out is checked first, whatever the case number.
  for (int32_t which : {0, 2, 3, -1}) EXPECT_EQ(mt_nest_selftest(which, nullptr), MT_EBADARGS);

  // A case number that does not exist gives MT_EBUFS here and not MT_EBADARGS, and the summary
  // stays unwritten.
  for (int32_t which : {3, -1, kMin32, kMax32}) {
    Sink s;
    EXPECT_EQ(mt_nest_selftest(which, s.longs_a.data()), MT_EBUFS) << which;
    EXPECT_EQ(s.touched(), "") << which;
  }
  for (int32_t which : {0, 1, 2}) {
    Sink one, two;
    EXPECT_EQ(mt_nest_selftest(which, one.longs_a.data()), 0) << which;
    EXPECT_EQ(mt_nest_selftest(which, two.longs_a.data()), 0) << which;
    // Compares the whole arrays, so both the five summary values and the untouched slots after
    // them must match between the two runs.
    EXPECT_EQ(one.longs_a, two.longs_a) << which;
    EXPECT_EQ(one.longs_a[0], 1) << which;
    EXPECT_EQ(one.longs_a[5], kInt64) << "past the 5 summary values";
  }
  Sink l_shape;
  ASSERT_EQ(mt_nest_selftest(2, l_shape.longs_a.data()), 0);
  // Pins the full summary of case 2, where the loop above checks only the first value of each
  // case. A change in the nesting code that alters this result shows here.
  EXPECT_EQ(std::vector<int64_t>(l_shape.longs_a.begin(), l_shape.longs_a.begin() + 5),
            (std::vector<int64_t>{1, 6, 280, 120, 2600}));
}

// The three probes take no arguments and must return these exact numbers, so a change to one of
// them has to be made here as well.
TEST(Boundary, Probes) {
  EXPECT_EQ(mt_probe(), 3);
  EXPECT_EQ(mt_cam_probe(), 4);
  EXPECT_EQ(mt_nest_probe(), 4);
}

}  // namespace
