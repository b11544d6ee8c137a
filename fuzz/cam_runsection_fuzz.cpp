// mt_cam_runsection: any post, any section list and any variables give a
// text of non-empty lines whose count is reported, by the buffer protocol.
#include "fuzz_support.h"

namespace {

bool export_ready() {
  int32_t len = 0;
  int32_t lines = 0;
  return mt_cam_runsection("", nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0,
                           &len, &lines) != MT_EINTERNAL;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text's lines, separated by line feeds, with or without one after the
// last: each is non-empty and ends in no white space, and their number is
// the reported count.
void check_lines(std::string_view text, int32_t lines) {
  FUZZ_CHECK(lines >= 0);
  if (lines == 0) {
    FUZZ_CHECK(text.empty());
    return;
  }
  int32_t seen = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    FUZZ_CHECK(!line.empty());
    FUZZ_CHECK(!is_space(line.back()));
    ++seen;
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  FUZZ_CHECK(seen == lines);
}

// Input: post NUL number names NUL text names NUL text values NUL, then the
// section list, the number values and the text count in the tail.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other

  const fuzz::Split in = fuzz::split_input(data, size, 4);
  const std::string& post = in.texts[0];
  fuzz::Reader r(in.tail, in.tail_size);

  const bool loops = fuzz::has_jump(post);
  if (loops && size > fuzz::kMaxLoopText) return;
  std::vector<int32_t> sections(static_cast<size_t>(r.count(loops ? 2 : 8)));
  for (int32_t& s : sections) {
    // Mostly the usual small section numbers, sometimes anything.
    const int16_t v = r.i16();
    s = v >= 0 ? v % 1100 : (v == INT16_MIN ? INT32_MAX : v);
  }
  std::vector<double> values(static_cast<size_t>(r.count(12)));
  for (double& v : values) v = r.value();
  const int32_t text_count = r.count(12);

  const int32_t* sp = sections.empty() ? nullptr : sections.data();
  const auto section_count = static_cast<int32_t>(sections.size());
  const double* vp = values.empty() ? nullptr : values.data();
  const auto num_count = static_cast<int32_t>(values.size());
  const char* num_names = in.texts[1].empty() ? nullptr : in.texts[1].c_str();
  // Either text list may be missing (NULL), which gives no pieces.
  const uint8_t missing = r.byte();
  const char* text_names = (missing & 1) ? nullptr : in.texts[2].c_str();
  const char* text_values = (missing & 2) ? nullptr : in.texts[3].c_str();

  int32_t lines = fuzz::kUnset;
  const fuzz::Delivered d =
      fuzz::check_text_protocol([&](char* buf, int32_t cap, int32_t* out_len) {
        int32_t got_lines = fuzz::kUnset;
        const int32_t res =
            mt_cam_runsection(post.c_str(), sp, section_count, num_names, vp, num_count, text_names,
                              text_values, text_count, buf, cap, out_len, &got_lines);
        if (fuzz::budget_refused()) return res;  // judged by the protocol check
        FUZZ_CHECK(got_lines != fuzz::kUnset);
        FUZZ_CHECK(lines == fuzz::kUnset || lines == got_lines);
        lines = got_lines;
        return res;
      });
  check_lines(d.text, lines);

  // Bad arguments are answered before any work and write nothing.
  int32_t len = fuzz::kUnset;
  int32_t n = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(mt_cam_runsection(post.c_str(), sp, -1, num_names, vp, num_count,
                                             text_names, text_values, text_count, nullptr, 0, &len,
                                             &n)) == MT_EBADARGS);
  FUZZ_CHECK(fuzz::checked(mt_cam_runsection(post.c_str(), nullptr, 1, num_names, vp, num_count,
                                             text_names, text_values, text_count, nullptr, 0, &len,
                                             &n)) == MT_EBADARGS);
  FUZZ_CHECK(len == fuzz::kUnset && n == fuzz::kUnset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
