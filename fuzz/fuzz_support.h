// Shared pieces of the fuzz targets: reading arguments out of the fuzz input,
// bounds that keep every input fast, and the checks of the output-buffer
// protocol that every text export must pass whatever it was given.
//
// Only the public header is used: the targets call the library as the host
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_budget.h"
#include "moltracore.h"

// A failed invariant: print what failed and abort, so that libFuzzer (or the
// replay driver under CTest) reports the input.
#define FUZZ_CHECK(cond)                                \
  do {                                                  \
    if (!(cond)) fuzz::fail(__FILE__, __LINE__, #cond); \
  } while (0)

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

// Thrown when an input is given up without a finding: the memory budget
// refused a request during a library call (the input's output is too large
// to fuzz), or a call failed as it may for that input.
struct GiveUp {};

// The result of a library call, checked against the memory budget: a call
// that ran out of memory must say so with MT_EINTERNAL.
inline int32_t checked(int32_t result) {
  if (budget_refused()) {
    FUZZ_CHECK(result == MT_EINTERNAL);
    throw GiveUp{};
  }
  return result;
}

// The same for mt_nest_create, which answers NULL.
template <typename T>
T* checked(T* handle) {
  if (budget_refused()) {
    FUZZ_CHECK(handle == nullptr);
    throw GiveUp{};
  }
  return handle;
}

// Runs the checks of one input; an input given up is no finding.
template <typename Body>
int run(Body&& body, const uint8_t* data, size_t size) {
  budget_reset();
  try {
    body(data, size);
  } catch (const GiveUp&) {
  }
  return 0;
}

// Longest text a target hands to the library. Together with the bounds on
// records and sections it keeps the output of one input to a few megabytes,
// so that no input trips the fuzzer's memory limit for a legal reason.
constexpr size_t kMaxText = 4096;

// Posts that can jump backwards run up to the interpreter's step limit per
// section; their output grows with the step limit times the line length, so
// such inputs are kept much smaller.
constexpr size_t kMaxLoopText = 160;

// Splits the fuzz input into NUL-terminated texts and a binary tail: the
// first `texts` NUL-separated pieces become strings (each cut to kMaxText),
// what follows the last of those NULs is the tail. Missing pieces are empty.
struct Split {
  std::vector<std::string> texts;
  const uint8_t* tail = nullptr;
  size_t tail_size = 0;
};

inline Split split_input(const uint8_t* data, size_t size, size_t texts) {
  Split s;
  size_t pos = 0;
  for (size_t i = 0; i < texts; ++i) {
    size_t end = pos;
    while (end < size && data[end] != 0) ++end;
    std::string t(reinterpret_cast<const char*>(data) + pos, end - pos);
    if (t.size() > kMaxText) t.resize(kMaxText);
    s.texts.push_back(std::move(t));
    pos = end < size ? end + 1 : size;
  }
  s.tail = data + pos;
  s.tail_size = size - pos;
  return s;
}

// Whether a text holds "GOTO" in any letter case.
inline bool has_jump(std::string_view text) {
  static constexpr char kWord[] = "GOTO";
  for (size_t i = 0; i + 4 <= text.size(); ++i) {
    size_t k = 0;
    while (k < 4) {
      char c = text[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != kWord[k]) break;
      ++k;
    }
    if (k == 4) return true;
  }
  return false;
}

// Reads numbers from the binary tail; an exhausted tail reads as zeros, so
// every tail, the empty one included, decodes to valid arguments.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  int16_t i16() {
    const uint16_t lo = byte();
    const uint16_t hi = byte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }

  // A number for coordinates, feeds and the like: mostly multiples of 1/8 in
  // -4096..4096, and now and then one of the values that break careless
  // arithmetic (NaN, infinities, negative zero, tiny and very large values).
  double value() {
    const int16_t v = i16();
    switch (v) {
      case INT16_MIN:
        return __builtin_nan("");
      case INT16_MIN + 1:
        return __builtin_inf();
      case INT16_MIN + 2:
        return -__builtin_inf();
      case INT16_MIN + 3:
        return -0.0;
      case INT16_MIN + 4:
        return 1e-300;
      case INT16_MIN + 5:
        return 1e15;
      case INT16_MIN + 6:
        return -1e15;
      case INT16_MIN + 7:
        return 2147483648.0;
      case INT16_MIN + 8:
        return 0.5;
      case INT16_MIN + 9:
        return 2.5;
      default:
        return static_cast<double>(v) / 8.0;
    }
  }

  // The unread bytes, at most max of them, up to the first NUL, as text.
  std::string rest(size_t max) {
    std::string text;
    while (pos_ < size_ && text.size() < max && data_[pos_] != 0)
      text.push_back(static_cast<char>(data_[pos_++]));
    return text;
  }

  // A count in 0..max.
  int32_t count(int32_t max) { return static_cast<int32_t>(byte() % (max + 1)); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Whether the bytes of a block all equal `fill`.
inline bool all_equal(const char* p, size_t n, char fill) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != fill) return false;
  return true;
}

constexpr char kFill = static_cast<char>(0xA5);
constexpr int32_t kUnset = -123456789;
constexpr size_t kGuard = 16;

// The outcome of one protocol check: the text the export handed back.
struct Delivered {
  std::string text;
};

// Checks the output-buffer protocol of an export with one text and one
// out-length, given as call(buf, cap, out_len) -> result; `ok` is the result
// the export gives on success when the text fits (the length itself when
// `ok` is negative). The rules that must hold whatever the input:
//  - with no buffer: MT_EBUFS, the length written and not negative;
//  - with cap = length + 1: success, exactly length + 1 bytes written (the
//    text without an inner NUL, then the NUL), nothing past them;
//  - with cap = length (one byte short): exactly MT_EBUFS, buffer untouched,
//    the same length;
//  - a second call with cap = length + 1 gives the same bytes.
template <typename Call>
Delivered check_text_protocol(Call&& call, int32_t ok = -1) {
  int32_t len = kUnset;
  const int32_t sizing = call(nullptr, 0, &len);
  if (budget_refused()) FUZZ_CHECK(len == kUnset);  // nothing written on failure
  FUZZ_CHECK(checked(sizing) == MT_EBUFS);
  FUZZ_CHECK(len >= 0 && len != kUnset);
  FUZZ_CHECK(len < INT32_MAX);
  const size_t n = static_cast<size_t>(len);
  const int32_t want = ok < 0 ? len : ok;

  std::vector<char> buf(n + 1 + kGuard, kFill);
  int32_t len2 = kUnset;
  FUZZ_CHECK(checked(call(buf.data(), len + 1, &len2)) == want);
  FUZZ_CHECK(len2 == len);
  FUZZ_CHECK(buf[n] == '\0');
  FUZZ_CHECK(std::strlen(buf.data()) == n);
  FUZZ_CHECK(all_equal(buf.data() + n + 1, kGuard, kFill));
  Delivered d{std::string(buf.data(), n)};

  std::vector<char> again(n + 1 + kGuard, kFill);
  int32_t len3 = kUnset;
  FUZZ_CHECK(checked(call(again.data(), len + 1, &len3)) == want);
  FUZZ_CHECK(len3 == len);
  FUZZ_CHECK(std::memcmp(again.data(), buf.data(), n + 1) == 0);

  std::vector<char> shorter(n + kGuard, kFill);
  int32_t len4 = kUnset;
  FUZZ_CHECK(checked(call(shorter.data(), len, &len4)) == MT_EBUFS);
  FUZZ_CHECK(len4 == len);
  FUZZ_CHECK(all_equal(shorter.data(), shorter.size(), kFill));
  return d;
}

// Number of line feeds in a text.
inline int32_t count_line_feeds(std::string_view text) {
  int32_t n = 0;
  for (char c : text)
    if (c == '\n') ++n;
  return n;
}

}  // namespace fuzz
