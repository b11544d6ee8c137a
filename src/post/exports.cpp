// Placeholder exports of the post language until the parser lands.
#include "frame/boundary.h"

extern "C" {
MT_API int32_t mt_cam_eval(const char*, const char*, const double*, int32_t, double*) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_cam_parse_probe(const char*, double*, int32_t, char*, int32_t, int32_t*) {
  return MT_EINTERNAL;
}
}
