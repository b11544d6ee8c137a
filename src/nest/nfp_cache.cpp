#include "nest/nfp_cache.h"

#include <utility>

namespace mt {

const Paths64* find_nfp(const NfpCache& cache, uint64_t key) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  const auto it = cache.entries.find(key);
  return it == cache.entries.end() ? nullptr : &it->second;
}

const Paths64& insert_nfp(NfpCache& cache, uint64_t key, Paths64&& nfp) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  // When another caller stored the key first, its entry stays and nfp is
  // dropped.
  return cache.entries.emplace(key, std::move(nfp)).first->second;
}

const PreparedOutline* find_outline(const NfpCache& cache, int32_t p) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  const auto it = cache.outlines.find(p);
  return it == cache.outlines.end() ? nullptr : &it->second;
}

const PreparedOutline& insert_outline(NfpCache& cache, int32_t p, PreparedOutline&& outline) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.outlines.emplace(p, std::move(outline)).first->second;
}

size_t nfp_count(const NfpCache& cache) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.entries.size();
}

}  // namespace mt
