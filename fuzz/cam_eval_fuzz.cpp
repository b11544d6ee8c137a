// mt_cam_eval: any expression text with any variable list evaluates to a
// number and returns 0; the same arguments give the same number.
#include <cmath>
#include <cstring>

#include "fuzz_support.h"

namespace {

bool same_value(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool export_ready() {
  double out = 0.0;
  return mt_cam_eval("1", nullptr, nullptr, 0, &out) != MT_EINTERNAL;
}

// Input: expression NUL names NUL, then values (and the count) in the tail.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other

  const fuzz::Split in = fuzz::split_input(data, size, 2);
  const std::string& expr = in.texts[0];
  const std::string& names = in.texts[1];
  fuzz::Reader r(in.tail, in.tail_size);
  std::vector<double> values(static_cast<size_t>(r.count(16)));
  for (double& v : values) v = r.value();
  const auto count = static_cast<int32_t>(values.size());
  const double* vp = values.empty() ? nullptr : values.data();

  double out = 12345.0;
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), names.c_str(), vp, count, &out)) == 0);
  double again = -1.0;
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), names.c_str(), vp, count, &again)) == 0);
  FUZZ_CHECK(same_value(out, again));

  // A list offered with one side missing binds nothing, as no list at all.
  double bare = 0.0;
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), nullptr, nullptr, 0, &bare)) == 0);
  double half = 0.0;
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), names.c_str(), nullptr, count, &half)) == 0);
  FUZZ_CHECK(same_value(half, bare));
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), nullptr, vp, count, &half)) == 0);
  FUZZ_CHECK(same_value(half, bare));

  // Null pointers are the only bad arguments and write nothing.
  double untouched = 42.0;
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(nullptr, names.c_str(), vp, count, &untouched)) ==
             MT_EBADARGS);
  FUZZ_CHECK(untouched == 42.0);
  FUZZ_CHECK(fuzz::checked(mt_cam_eval(expr.c_str(), names.c_str(), vp, count, nullptr)) ==
             MT_EBADARGS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
