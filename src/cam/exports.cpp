// Placeholder exports of post execution until the interpreter lands.
#include "frame/boundary.h"

extern "C" {
MT_API int32_t mt_cam_runsection(const char*, const int32_t*, int32_t, const char*, const double*,
                                 int32_t, const char*, const char*, int32_t, char*, int32_t,
                                 int32_t*, int32_t*) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_cam_fmtcoord(double, int32_t, int32_t, char, char*, int32_t) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_cam_fmtfeed(double, int32_t, double, double, char, char*, int32_t) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_cam_fmtint(double, char*, int32_t) { return MT_EINTERNAL; }
}
