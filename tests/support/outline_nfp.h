// The no-fit polygon of two bare outlines, each prepared on the spot: the
// region get_nfp caches for two parts of a context, for tests and benchmarks
// of the no-fit polygon algorithms.
#pragma once

#include "nest/nfp.h"
#include "nest/nfp_outline.h"

namespace test_support {

inline mt::Paths64 compute_nfp(const mt::Path64& a, const mt::Path64& b) {
  if (a.empty() || b.empty()) return {};
  return mt::nfp_of_prepared(a, mt::prepare(a), b, mt::prepare(b));
}

}  // namespace test_support
