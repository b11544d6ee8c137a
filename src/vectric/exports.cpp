// Placeholder export of the Vectric writer until it lands.
#include "frame/boundary.h"

extern "C" {
MT_API int32_t mt_gcode_vectric(const char*, const int32_t*, const double*, int32_t, double,
                                double, double, char*, int32_t, int32_t*, int32_t*) {
  return MT_EINTERNAL;
}
}
