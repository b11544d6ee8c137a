// Placeholder until the find-spot search lands.
#include "frame/boundary.h"

extern "C" MT_API int32_t mt_findspot(const double*, int32_t, const double*, int32_t,
                                      const double*, int32_t, int32_t, double, double, double,
                                      double, double, int32_t, double*) {
  return MT_EINTERNAL;
}
