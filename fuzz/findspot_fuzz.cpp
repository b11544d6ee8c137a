// mt_findspot on decoded boxes, candidate points and item sizes: a found
// spot is one of the candidates, uses a size alternative that was allowed,
// and (with finite numbers) lies inside the container; without a spot the
// result array is untouched.
#include <cmath>
#include <cstring>

#include "fuzz_support.h"

namespace {

constexpr double kEps = 1e-6;

bool export_ready() {
  const double item[3] = {1, 1, 1};
  const double cand[2] = {0, 0};
  double out[4];
  return mt_findspot(nullptr, 0, cand, 1, item, 1, -1, 1, 10, 10, 10, 0.5, 0, out) != MT_EINTERNAL;
}

// Mostly box-sized numbers (0..255 in steps of 1/2), sometimes any value.
double length(fuzz::Reader& r) {
  const uint8_t b = r.byte();
  if (b == 0xFF) return r.value();
  return static_cast<double>(b) / 2.0;
}

void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other
  fuzz::Reader r(data, size);

  const double cx = length(r) + 1.0;
  const double cy = length(r) + 1.0;
  const double cz = length(r) + 1.0;
  const double weight = length(r);
  const double min_support = static_cast<double>(r.byte()) / 200.0;
  const int32_t mode = r.count(3);
  const int32_t only = static_cast<int32_t>(r.count(5)) - 1;  // -1 tries all

  std::vector<double> boxes(static_cast<size_t>(r.count(8)) * 8);
  for (double& v : boxes) v = length(r);
  std::vector<double> cands(static_cast<size_t>(r.count(8)) * 2);
  for (double& v : cands) v = length(r) - 2.0;
  std::vector<double> items(static_cast<size_t>(r.count(4)) * 3);
  for (double& v : items) v = length(r);

  const auto nb = static_cast<int32_t>(boxes.size() / 8);
  const auto nc = static_cast<int32_t>(cands.size() / 2);
  const auto ni = static_cast<int32_t>(items.size() / 3);
  const double* bp = boxes.empty() ? nullptr : boxes.data();
  const double* cp = cands.empty() ? nullptr : cands.data();
  const double* ip = items.empty() ? nullptr : items.data();

  double out[6] = {-1, -1, -1, -1, -1, -1};
  const int32_t res = fuzz::checked(
      mt_findspot(bp, nb, cp, nc, ip, ni, only, weight, cx, cy, cz, min_support, mode, out));
  FUZZ_CHECK(res == 0 || res == 1);
  FUZZ_CHECK(out[4] == -1 && out[5] == -1);
  if (res == 0) {
    for (double v : out) FUZZ_CHECK(v == -1);
  } else {
    FUZZ_CHECK(out[0] == std::floor(out[0]) && out[0] >= 0 && out[0] < ni);
    const auto i = static_cast<size_t>(out[0]);
    if (only >= 0) FUZZ_CHECK(static_cast<int32_t>(i) == only);
    // Compared by their bits: a NaN coordinate (accepted when the container
    // size it is checked against is NaN too) is still that candidate's.
    bool is_candidate = false;
    for (int32_t j = 0; j < nc; ++j)
      if (std::memcmp(&cands[static_cast<size_t>(2 * j)], &out[1], 2 * sizeof(double)) == 0)
        is_candidate = true;
    FUZZ_CHECK(is_candidate);
    bool finite = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(cz);
    for (double v : boxes) finite = finite && std::isfinite(v);
    for (double v : items) finite = finite && std::isfinite(v);
    if (finite) {
      const double w = items[3 * i];
      const double d = items[3 * i + 1];
      const double h = items[3 * i + 2];
      FUZZ_CHECK(!(out[1] < -kEps) && !(out[2] < -kEps));
      FUZZ_CHECK(!(out[1] + w > cx + kEps) && !(out[2] + d > cy + kEps));
      FUZZ_CHECK(!(out[3] + h > cz + kEps));
    }
  }

  // The same arguments find the same spot.
  double again[6] = {-1, -1, -1, -1, -1, -1};
  FUZZ_CHECK(fuzz::checked(mt_findspot(bp, nb, cp, nc, ip, ni, only, weight, cx, cy, cz,
                                       min_support, mode, again)) == res);
  for (int k = 0; k < 6; ++k)
    FUZZ_CHECK(std::memcmp(&again[k], &out[k], sizeof(double)) == 0 ||
               (std::isnan(again[k]) && std::isnan(out[k])));

  // A positive count with a null array is a bad argument.
  if (nb > 0) {
    double none[4] = {-1, -1, -1, -1};
    FUZZ_CHECK(fuzz::checked(mt_findspot(nullptr, nb, cp, nc, ip, ni, only, weight, cx, cy, cz,
                                         min_support, mode, none)) == MT_EBADARGS);
    for (double v : none) FUZZ_CHECK(v == -1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
