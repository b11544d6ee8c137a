// Placeholder exports of the nesting engine until it lands.
#include "frame/boundary.h"

extern "C" {
MT_API mt_nest* mt_nest_create(const int64_t*, const int32_t*, const int32_t*, const int64_t*,
                               const int64_t*, int32_t, int64_t, int64_t) {
  return nullptr;
}
MT_API void mt_nest_destroy(mt_nest*) {}
MT_API int32_t mt_nest_nfp(mt_nest*, int32_t, int32_t, int64_t*, int32_t, int32_t*, int32_t,
                           int32_t*) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_nest_pack(mt_nest*, const int32_t*, const int32_t*, const int32_t*, int32_t,
                            int32_t, int32_t*, int32_t*, int64_t*, int64_t*, int32_t*, int32_t*) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_nest_compact(mt_nest*, const int32_t*, const int32_t*, const int64_t*,
                               const int64_t*, int32_t, int32_t, int64_t*, int64_t*) {
  return MT_EINTERNAL;
}
MT_API int32_t mt_nest_selftest(int32_t, int64_t*) { return MT_EINTERNAL; }
}
