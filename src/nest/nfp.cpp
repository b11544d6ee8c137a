#include "nest/nfp.h"

#include <utility>

namespace mt {

Paths64 compute_nfp(const Path64& a, const Path64& b) {
  if (a.empty() || b.empty()) return {};
  // The Minkowski result is united already; the second union normalises the
  // vertex lists the same way as every other boolean result of the engine.
  Paths64 united = Union(MinkowskiDiff(b, a));
  Paths64 result;
  result.reserve(united.size());
  for (Path64& path : united)
    if (signed_area(path) >= 0.0) result.push_back(std::move(path));
  return result;
}

const Paths64& get_nfp(NestContext& context, int32_t a, int32_t b) {
  const uint64_t key = nfp_key(a, b);
  if (const Paths64* found = find_nfp(context.nfp_cache, key)) return *found;
  Paths64 nfp = compute_nfp(context.parts[static_cast<size_t>(a)].outline,
                            context.parts[static_cast<size_t>(b)].outline);
  return insert_nfp(context.nfp_cache, key, std::move(nfp));
}

}  // namespace mt
