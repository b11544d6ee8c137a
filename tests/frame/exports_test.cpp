/*
 * Checks fixed probe results, summation, text delivery into caller buffers and the conversion of
 * exceptions to error codes. The summation and delivery calls return a count or length on success
 * and an MT_ code on failure, so the result is checked alongside the output arguments. Outputs are
 * often seeded with marker values first, which shows whether a call wrote them. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>

#include "frame/boundary.h"
#include "moltracore.h"

namespace {

TEST(Probes, ReturnFixedValues) {
  EXPECT_EQ(mt_probe(), 3);
  EXPECT_EQ(mt_cam_probe(), 4);
  EXPECT_EQ(mt_nest_probe(), 4);
}

TEST(Sum, AddsStrictlyLeftToRight) {
  struct Case {
    std::vector<double> values;
    double sum;
  };
  // Doubles near 1e16 are 2 apart, so adding 1.0 first is lost and the total is 0.0; a compensated
  // or reordered sum would give 1.0. In the second row the large values cancel first and the 1.0
  // survives.
  const Case cases[] = {
      {{1e16, 1.0, -1e16}, 0.0},
      {{-1e16, 1e16, 1.0}, 1.0},
      {{0.1, 0.2, 0.3}, (0.1 + 0.2) + 0.3},
      {{2.5}, 2.5},
  };
  for (const Case& c : cases) {
    double out = -7.0;
    EXPECT_EQ(mt_sum(c.values.data(), static_cast<int32_t>(c.values.size()), &out),
              static_cast<int32_t>(c.values.size()));
    EXPECT_EQ(out, c.sum);
  }
}

TEST(Sum, StartsFromPositiveZero) {
  double v = -0.0;
  double out = 1.0;
  EXPECT_EQ(mt_sum(&v, 1, &out), 1);
  EXPECT_EQ(out, 0.0);
  // -0.0 == 0.0 holds, so only the sign bit tells them apart. Starting from +0.0 gives +0.0, while
  // starting from the first element would keep -0.0.
  EXPECT_FALSE(std::signbit(out));
  EXPECT_EQ(mt_sum(&v, 0, &out), 0);
  EXPECT_FALSE(std::signbit(out));
}

TEST(Sum, BadArgumentsWriteNothing) {
  double v = 1.0;
  double out = 42.0;
  // A null array is rejected even when the count is 0.
  EXPECT_EQ(mt_sum(nullptr, 0, &out), MT_EBADARGS);
  EXPECT_EQ(mt_sum(&v, -1, &out), MT_EBADARGS);
  EXPECT_EQ(mt_sum(&v, 1, nullptr), MT_EBADARGS);
  EXPECT_EQ(out, 42.0);
}

TEST(DeliverText, FollowsTheBufferProtocol) {
  const std::string text = "G0 X1";
  char buf[16];
  int32_t len = -9;

  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(mt::deliver_text(text, buf, 5, &len), MT_EBUFS);  // no room for the NUL
  EXPECT_EQ(len, 5);
  EXPECT_EQ(buf[0], 'x');

  len = -9;
  // A null buffer asks for the size, whatever capacity is passed; the caller then needs len + 1
  // bytes.
  EXPECT_EQ(mt::deliver_text(text, nullptr, 100, &len), MT_EBUFS);
  EXPECT_EQ(len, 5);

  // Five characters plus the NUL fill a capacity of 6 exactly.
  EXPECT_EQ(mt::deliver_text(text, buf, 6, &len), 5);
  EXPECT_STREQ(buf, "G0 X1");
  EXPECT_EQ(buf[6], 'x');  // past the NUL: untouched

  EXPECT_EQ(mt::deliver_text("", buf, 1, &len), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(mt::deliver_text("", buf, 0, &len), MT_EBUFS);
}

// Texts of 2^31 - 1 bytes and more cannot be described by an int32_t length
// plus its NUL: they are reported as INT32_MAX and no buffer takes them, not
// even one whose capacity is INT32_MAX. The texts live in reserved, untouched
// pages, so the test costs no memory.
TEST(DeliverText, TextsBeyondTheInterfaceNeverFit) {
  constexpr size_t kSize = (size_t{1} << 31) + 16;
  void* pages = mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) GTEST_SKIP() << "cannot reserve 2 GiB of address space";
  const auto* bytes = static_cast<const char*>(pages);
  char buf[4] = {'x', 'x', 'x', 'x'};

  const struct {
    size_t size;
    int32_t reported;
  } cases[] = {
      {size_t{INT32_MAX} - 1, INT32_MAX - 1},  // the longest text the interface carries
      {size_t{INT32_MAX}, INT32_MAX},
      {size_t{1} << 31, INT32_MAX},
      {kSize, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string_view text(bytes, c.size);
    EXPECT_EQ(mt::text_length(text), c.reported);
    // A text of INT32_MAX - 1 bytes plus its NUL just fits this capacity. The real buf has 4
    // bytes, so the delivery below passes its true size.
    EXPECT_EQ(mt::text_fits(text, buf, INT32_MAX), c.size < size_t{INT32_MAX});
    int32_t len = -9;
    EXPECT_EQ(mt::deliver_text(text, buf, 4, &len), MT_EBUFS);
    EXPECT_EQ(len, c.reported);
  }
  EXPECT_EQ(buf[0], 'x');
  munmap(pages, kSize);
}

TEST(Guarded, TurnsExceptionsIntoInternalError) {
  EXPECT_EQ(mt::guarded([]() -> int32_t { throw std::bad_alloc(); }), MT_EINTERNAL);
  // An int is not a std::exception, so this needs a handler that catches everything.
  EXPECT_EQ(mt::guarded([]() -> int32_t { throw 5; }), MT_EINTERNAL);
  EXPECT_EQ(mt::guarded([]() -> int32_t { return 7; }), 7);
}

}  // namespace
