// Placeholder export of G-code generation until the driver lands.
#include "frame/boundary.h"

extern "C" MT_API int32_t mt_cam_gcode_legacy(const char*, const int32_t*, const double*, int32_t,
                                   const double*, int32_t, char*, int32_t, int32_t*, int32_t*,
                                   char*, int32_t, int32_t*) {
  return MT_EINTERNAL;
}

