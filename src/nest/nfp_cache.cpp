// The shared cache of no-fit polygons and prepared outlines: lookups and
// inserts under the cache's lock, safe from several search threads.
#include "nest/nfp_cache.h"

#include <type_traits>
#include <utility>

namespace mt {

namespace {

// The entry under key in one of the cache's maps; nullptr when there is none.
template <typename Map>
const typename Map::mapped_type* find_entry(const NfpCache& cache, const Map& map,
                                            const typename Map::key_type& key) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Stores value under key. When another caller stored the key first, its
// entry stays and value is dropped.
template <typename Map, typename Value = std::remove_const_t<typename Map::mapped_type>>
const Value& insert_entry(NfpCache& cache, Map& map, const typename Map::key_type& key,
                          Value&& value) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  return map.emplace(key, std::move(value)).first->second;
}

}  // namespace

const Paths64* find_nfp(const NfpCache& cache, uint64_t key) {
  return find_entry(cache, cache.entries, key);
}

const Paths64& insert_nfp(NfpCache& cache, uint64_t key, Paths64&& nfp) {
  return insert_entry(cache, cache.entries, key, std::move(nfp));
}

const PreparedOutline* find_outline(const NfpCache& cache, int32_t p) {
  return find_entry(cache, cache.outlines, p);
}

const PreparedOutline& insert_outline(NfpCache& cache, int32_t p, PreparedOutline&& outline) {
  return insert_entry(cache, cache.outlines, p, std::move(outline));
}

size_t nfp_count(const NfpCache& cache) {
  const std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.entries.size();
}

}  // namespace mt
