// The frame's own exports: the version, probes, mt_sum and mt_gcode_fmt.
#include "frame/boundary.h"
#include "frame/number_format.h"

extern "C" {

MT_API int32_t mt_version(void) { return MT_VERSION_NUMBER; }

MT_API int32_t mt_probe(void) { return 3; }

MT_API int32_t mt_cam_probe(void) { return 4; }

}  // extern "C"

// mt_nest_probe is mt_cam_probe under a second name: an alias of the same
// code where the toolchain supports it.
#if defined(__GNUC__) && !defined(_WIN32) && !defined(__APPLE__)
extern "C" MT_API int32_t mt_nest_probe(void) __attribute__((alias("mt_cam_probe")));
#else
extern "C" MT_API int32_t mt_nest_probe(void) { return mt_cam_probe(); }
#endif

extern "C" {

MT_API int32_t mt_sum(const double* values, int32_t count, double* out) {
  if (values == nullptr || out == nullptr || count < 0) return MT_EBADARGS;
  double sum = +0.0;
  for (int32_t i = 0; i < count; ++i) sum += values[i];
  *out = sum;
  return count;
}

MT_API int32_t mt_gcode_fmt(double value, int32_t min_int_digits, int32_t decimals, char* buf,
                            int32_t cap) {
  if (buf == nullptr || cap < 1 || decimals < 0 || decimals > 15 || min_int_digits < 0)
    return MT_EBADARGS;
  return mt::guarded([&] {
    return mt::deliver_text(mt::format_fixed(value, min_int_digits, decimals), buf, cap);
  });
}

}  // extern "C"
