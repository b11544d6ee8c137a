// mt_cam_parse_probe: any post text gives 25 probe values and a summary of
// seven lines; the summary follows the buffer protocol and agrees with the
// probe values it can be checked against.
#include <cmath>

#include "fuzz_support.h"

namespace {

constexpr int32_t kProbe = 25;
constexpr int32_t kOffered = 30;  // more than needed: slots past 24 stay as they were

bool export_ready() {
  double probe[kProbe];
  int32_t len = 0;
  return mt_cam_parse_probe("", probe, kProbe, nullptr, 0, &len) != MT_EINTERNAL;
}

bool is_flag(double v) { return v == 0.0 || v == 1.0; }

bool is_count(double v) { return v >= 0.0 && v == std::floor(v) && v <= 2147483647.0; }

// Items in the list after the label of one summary line ("SEC=1,2" has 2).
int32_t item_count(std::string_view line, std::string_view label) {
  if (line.substr(0, label.size()) != label) return -1;
  std::string_view rest = line.substr(label.size());
  if (rest.empty()) return 0;
  int32_t n = 1;
  for (char c : rest)
    if (c == ',') ++n;
  return n;
}

// Input: the post text.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other

  const fuzz::Split in = fuzz::split_input(data, size, 1);
  const char* post = in.texts[0].c_str();

  double probe[kOffered];
  for (double& v : probe) v = -777.0;
  const fuzz::Delivered d = fuzz::check_text_protocol(
      [&](char* buf, int32_t cap, int32_t* out_len) {
        return mt_cam_parse_probe(post, probe, kOffered, buf, cap, out_len);
      },
      kProbe);

  for (int32_t i = kProbe; i < kOffered; ++i) FUZZ_CHECK(probe[i] == -777.0);
  for (int32_t i = 0; i < kProbe; ++i) FUZZ_CHECK(!std::isnan(probe[i]));
  FUZZ_CHECK(probe[5] == 46.0 || probe[5] == 44.0);
  for (int i : {6, 15, 17, 18}) FUZZ_CHECK(is_flag(probe[i]));
  for (int i : {0, 19, 20, 21, 22, 23, 24}) FUZZ_CHECK(is_count(probe[i]));

  // Seven lines under their labels; section numbers hold no comma, so the
  // first line counts the sections.
  std::vector<std::string_view> lines;
  std::string_view rest(d.text);
  for (;;) {
    const size_t nl = rest.find('\n');
    lines.push_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  FUZZ_CHECK(lines.size() == 7);
  const char* labels[] = {"SEC=", "MOTION=", "ABS=", "INCR=", "SVAR=", "NVAR=", "DRILL="};
  for (size_t i = 0; i < 7; ++i) FUZZ_CHECK(item_count(lines[i], labels[i]) >= 0);
  FUZZ_CHECK(item_count(lines[0], "SEC=") == static_cast<int32_t>(probe[0]));
  FUZZ_CHECK((probe[19] == 0.0) == (lines[1] == "MOTION="));
  FUZZ_CHECK((probe[22] == 0.0) == (lines[4] == "SVAR="));
  FUZZ_CHECK((probe[23] == 0.0) == (lines[5] == "NVAR="));
  FUZZ_CHECK((probe[24] == 0.0) == (lines[6] == "DRILL="));
  if (probe[24] > 0.0) FUZZ_CHECK(item_count(lines[6], "DRILL=") == 1);  // no commas there

  // A probe array one slot short is a bad argument and nothing is written.
  double few[kProbe];
  for (double& v : few) v = -5.0;
  int32_t len = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(mt_cam_parse_probe(post, few, kProbe - 1, nullptr, 0, &len)) ==
             MT_EBADARGS);
  FUZZ_CHECK(len == fuzz::kUnset);
  for (double v : few) FUZZ_CHECK(v == -5.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
