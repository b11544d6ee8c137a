// The store of computed no-fit polygons inside a nest context.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "nest/nfp_outline.h"
#include "nest/polygon.h"

namespace mt {

// One 64-bit key per ordered pair (stationary a, moving b).
inline uint64_t nfp_key(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) |
         static_cast<uint64_t>(static_cast<uint32_t>(b));
}

// Entries are only ever added. The map is node-based, so a stored NFP keeps
// its address while other callers add entries; the mutex guards the map
// itself and is held only for a lookup or an insertion.
// The parts' prepared outlines are kept the same way, by part index.
struct NfpCache {
  std::unordered_map<uint64_t, const Paths64> entries;
  std::unordered_map<int32_t, const PreparedOutline> outlines;
  mutable std::mutex mutex;
};

// The stored entry for key, or nullptr.
const Paths64* find_nfp(const NfpCache& cache, uint64_t key);

// Stores nfp under key unless an entry is there already; returns the entry
// that is stored under key afterwards.
const Paths64& insert_nfp(NfpCache& cache, uint64_t key, Paths64&& nfp);

// The stored prepared outline of part p, or nullptr.
const PreparedOutline* find_outline(const NfpCache& cache, int32_t p);

// Stores outline for part p unless one is there already; returns the one
// stored afterwards.
const PreparedOutline& insert_outline(NfpCache& cache, int32_t p, PreparedOutline&& outline);

// Number of stored entries.
size_t nfp_count(const NfpCache& cache);

}  // namespace mt
