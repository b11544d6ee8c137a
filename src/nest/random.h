// The pseudo-random numbers of the optimising search: splitmix64, small,
// fast and the same on every platform, so a seed gives the same search
// everywhere.
#pragma once

#include <cstdint>

namespace mt {

// Advances state and returns the next number of its sequence.
inline uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace mt
