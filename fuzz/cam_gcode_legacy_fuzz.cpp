// mt_cam_gcode_legacy: any post with any toolpath gives a program of
// line-feed-ended lines and a messages text, handed back by the two-buffer
// variant of the buffer protocol; a toolpath or settings holding an infinity
// or NaN where they are read give MT_EBADARGS with nothing written.
#include <cmath>

#include "fuzz_support.h"

namespace {

constexpr int32_t kSettings = MT_LEGACY_SETTING_COUNT;
constexpr int32_t kFields = MT_LEGACY_RECORD_DOUBLES;
// A header comment of one token that starts with no letter, so that no word
// list of a post touches it.
constexpr const char* kHeaderMark = "(#HEADER-MARK)";

bool export_ready() {
  const double settings[kSettings] = {5, 0, 0, 0, 1, 1000, 100, 50};
  int32_t len = 0;
  int32_t lines = 0;
  int32_t msg_len = 0;
  return mt_cam_gcode_legacy("", nullptr, nullptr, 0, settings, kSettings, nullptr, 0, &len, &lines,
                             nullptr, 0, &msg_len) != MT_EINTERNAL;
}

// How many leading fields each record type reads, as the header lists
// them (the arc's direction d11 takes any value); other types read none.
int32_t read_fields(int32_t type) {
  static constexpr int32_t kRead[] = {3, 2, 6, 4, 11, 2, 8};
  return type >= 0 && type < 7 ? kRead[type] : 0;
}

struct Answer {
  int32_t result = fuzz::kUnset;
  int32_t len = fuzz::kUnset;
  int32_t lines = fuzz::kUnset;
  int32_t msg_len = fuzz::kUnset;
};

// Input: post NUL, then the eight settings and the records in the tail.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other

  const fuzz::Split in = fuzz::split_input(data, size, 1);
  const std::string& post = in.texts[0];
  const bool loops = fuzz::has_jump(post);
  if (loops && size > fuzz::kMaxLoopText) return;

  fuzz::Reader r(in.tail, in.tail_size);
  std::vector<double> settings(static_cast<size_t>(kSettings + r.count(2)));
  for (double& v : settings) v = r.value();
  const int32_t count = r.count(loops ? 2 : 12);
  std::vector<int32_t> types(static_cast<size_t>(count));
  std::vector<double> records(static_cast<size_t>(count) * kFields);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t t = r.byte();
    types[static_cast<size_t>(i)] = t < 240 ? t % 8 : static_cast<int32_t>(t) - 250;
    for (int32_t k = 0; k < kFields; ++k) records[static_cast<size_t>(i * kFields + k)] = r.value();
  }
  const int32_t* tp = types.empty() ? nullptr : types.data();
  const double* dp = records.empty() ? nullptr : records.data();
  const auto settings_count = static_cast<int32_t>(settings.size());
  bool finite = true;
  for (int32_t k = 0; k < kSettings; ++k) finite = finite && std::isfinite(settings[k]);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < read_fields(types[static_cast<size_t>(i)]); ++k)
      finite = finite && std::isfinite(records[static_cast<size_t>(i * kFields + k)]);

  auto run = [&](char* buf, int32_t cap, char* msg, int32_t msg_cap) {
    Answer a;
    a.result = mt_cam_gcode_legacy(post.c_str(), tp, dp, count, settings.data(), settings_count,
                                   buf, cap, &a.len, &a.lines, msg, msg_cap, &a.msg_len);
    if (fuzz::budget_refused()) {
      FUZZ_CHECK(a.len == fuzz::kUnset && a.lines == fuzz::kUnset && a.msg_len == fuzz::kUnset);
      fuzz::checked(a.result);
    }
    return a;
  };

  if (!finite) {
    // Refused before any work, whatever buffers are given.
    std::vector<char> prog(64, fuzz::kFill);
    std::vector<char> msgs(64, fuzz::kFill);
    const Answer none = run(nullptr, 0, nullptr, 0);
    const Answer both = run(prog.data(), 64, msgs.data(), 64);
    for (const Answer& a : {none, both}) {
      FUZZ_CHECK(a.result == MT_EBADARGS);
      FUZZ_CHECK(a.len == fuzz::kUnset && a.lines == fuzz::kUnset && a.msg_len == fuzz::kUnset);
    }
    FUZZ_CHECK(fuzz::all_equal(prog.data(), prog.size(), fuzz::kFill));
    FUZZ_CHECK(fuzz::all_equal(msgs.data(), msgs.size(), fuzz::kFill));
    return;
  }

  // Sizes first: with no buffers, MT_EBUFS and all three lengths.
  const Answer sizes = run(nullptr, 0, nullptr, 0);
  if (sizes.result == MT_EMOVE || sizes.result == MT_EPOST) {
    // Refused: no program, and the messages saying why, copied whenever
    // they fit; the program buffer is never touched.
    FUZZ_CHECK(sizes.len == 0 && sizes.lines == 0 && sizes.msg_len > 0);
    const auto m = static_cast<size_t>(sizes.msg_len);
    std::vector<char> prog(64, fuzz::kFill);
    std::vector<char> msgs(m + 1 + fuzz::kGuard, fuzz::kFill);
    const Answer shorter = run(prog.data(), 64, msgs.data(), sizes.msg_len);
    FUZZ_CHECK(shorter.result == sizes.result && shorter.msg_len == sizes.msg_len);
    FUZZ_CHECK(fuzz::all_equal(msgs.data(), msgs.size(), fuzz::kFill));
    const Answer told = run(prog.data(), 64, msgs.data(), sizes.msg_len + 1);
    FUZZ_CHECK(told.result == sizes.result && told.msg_len == sizes.msg_len);
    FUZZ_CHECK(msgs[m] == '\0' && std::strlen(msgs.data()) == m);
    FUZZ_CHECK(fuzz::all_equal(msgs.data() + m + 1, fuzz::kGuard, fuzz::kFill));
    FUZZ_CHECK(fuzz::all_equal(prog.data(), prog.size(), fuzz::kFill));
    return;
  }
  FUZZ_CHECK(sizes.result == MT_EBUFS);
  FUZZ_CHECK(sizes.len >= 0 && sizes.len < INT32_MAX);
  FUZZ_CHECK(sizes.lines >= 0);
  FUZZ_CHECK(sizes.msg_len >= 0 && sizes.msg_len < INT32_MAX);
  const auto n = static_cast<size_t>(sizes.len);
  const auto m = static_cast<size_t>(sizes.msg_len);
  auto same_sizes = [&](const Answer& a) {
    return a.len == sizes.len && a.lines == sizes.lines && a.msg_len == sizes.msg_len;
  };

  // Both buffers just large enough: both texts copied, nothing past them.
  std::vector<char> prog(n + 1 + fuzz::kGuard, fuzz::kFill);
  std::vector<char> msgs(m + 1 + fuzz::kGuard, fuzz::kFill);
  const Answer full = run(prog.data(), sizes.len + 1, msgs.data(), sizes.msg_len + 1);
  FUZZ_CHECK(full.result == sizes.len);
  FUZZ_CHECK(same_sizes(full));
  FUZZ_CHECK(prog[n] == '\0' && std::strlen(prog.data()) == n);
  FUZZ_CHECK(msgs[m] == '\0' && std::strlen(msgs.data()) == m);
  FUZZ_CHECK(fuzz::all_equal(prog.data() + n + 1, fuzz::kGuard, fuzz::kFill));
  FUZZ_CHECK(fuzz::all_equal(msgs.data() + m + 1, fuzz::kGuard, fuzz::kFill));

  // Every line, the last one too, ends with a line feed.
  const std::string_view text(prog.data(), n);
  FUZZ_CHECK(fuzz::count_line_feeds(text) == sizes.lines);
  FUZZ_CHECK(text.empty() || text.back() == '\n');

  // Without a messages buffer the program alone is copied, the same bytes.
  std::vector<char> alone(n + 1 + fuzz::kGuard, fuzz::kFill);
  const Answer solo = run(alone.data(), sizes.len + 1, nullptr, 0);
  FUZZ_CHECK(solo.result == sizes.len && same_sizes(solo));
  FUZZ_CHECK(std::memcmp(alone.data(), prog.data(), n + 1) == 0);

  // One byte short in either buffer: MT_EBUFS and neither buffer touched.
  std::vector<char> p2(n + 1 + fuzz::kGuard, fuzz::kFill);
  std::vector<char> m2(m + 1 + fuzz::kGuard, fuzz::kFill);
  const Answer short_prog = run(p2.data(), sizes.len, m2.data(), sizes.msg_len + 1);
  FUZZ_CHECK(short_prog.result == MT_EBUFS && same_sizes(short_prog));
  const Answer short_msgs = run(p2.data(), sizes.len + 1, m2.data(), sizes.msg_len);
  FUZZ_CHECK(short_msgs.result == MT_EBUFS && same_sizes(short_msgs));
  FUZZ_CHECK(fuzz::all_equal(p2.data(), p2.size(), fuzz::kFill));
  FUZZ_CHECK(fuzz::all_equal(m2.data(), m2.size(), fuzz::kFill));

  // The same arguments give the same texts.
  std::vector<char> p3(n + 1, fuzz::kFill);
  std::vector<char> m3(m + 1, fuzz::kFill);
  const Answer again = run(p3.data(), sizes.len + 1, m3.data(), sizes.msg_len + 1);
  FUZZ_CHECK(again.result == sizes.len && same_sizes(again));
  FUZZ_CHECK(std::memcmp(p3.data(), prog.data(), n + 1) == 0);
  FUZZ_CHECK(std::memcmp(m3.data(), msgs.data(), m + 1) == 0);

  // A header line the check keeps stays in its place when a low line after
  // it is removed: with a comment and a plunge put before the post's own
  // section 10, the program starts with that comment. The marked section is
  // closed with "$-----" so that lines the post has before its first header
  // stay in no section, as they are in the post alone; a byte order mark
  // stays at the start of the text, where it is skipped.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool bom = std::string_view(post).substr(0, kByteOrderMark.size()) == kByteOrderMark;
  const std::string marked = (bom ? std::string(kByteOrderMark) : std::string()) + "$10\n" +
                             kHeaderMark + "\nG0 Z-1\n$-----\n" +
                             post.substr(bom ? kByteOrderMark.size() : 0);
  Answer head;
  head.result = fuzz::checked(mt_cam_gcode_legacy(marked.c_str(), tp, dp, count, settings.data(),
                                                  settings_count, nullptr, 0, &head.len,
                                                  &head.lines, nullptr, 0, &head.msg_len));
  FUZZ_CHECK(head.result == MT_EBUFS && head.len >= 0 && head.len < INT32_MAX);
  std::vector<char> head_text(static_cast<size_t>(head.len) + 1);
  FUZZ_CHECK(fuzz::checked(mt_cam_gcode_legacy(marked.c_str(), tp, dp, count, settings.data(),
                                               settings_count, head_text.data(), head.len + 1,
                                               &head.len, &head.lines, nullptr, 0,
                                               &head.msg_len)) == head.len);
  const std::string_view head_program(head_text.data(), static_cast<size_t>(head.len));
  FUZZ_CHECK(head_program.substr(0, std::strlen(kHeaderMark) + 1) ==
             std::string(kHeaderMark) + "\n");

  // Too few settings: bad arguments, nothing written.
  Answer bad;
  bad.result = fuzz::checked(mt_cam_gcode_legacy(post.c_str(), tp, dp, count, settings.data(),
                                                 kSettings - 1, nullptr, 0, &bad.len, &bad.lines,
                                                 nullptr, 0, &bad.msg_len));
  FUZZ_CHECK(bad.result == MT_EBADARGS);
  FUZZ_CHECK(bad.len == fuzz::kUnset && bad.lines == fuzz::kUnset && bad.msg_len == fuzz::kUnset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
