// No-fit polygons of outlines with many vertices, as CAD exports flattened
// arcs: a star of n vertices (radii alternating between R and R / 2)
// against itself and against a rectangle.
//
//   BM_NfpStarItself/n      the star's NFP with itself (every edge pairs with
//                           about half the vertices of the other: n^2 / 2
//                           segments to unite, so it stays at small n)
//   BM_NfpRectangleStar/n   a 4-vertex rectangle around the star
//   BM_NfpStarRectangle/n   the star around the rectangle
//
// Counters: vertices (of the NFP), per_vertex (time per NFP vertex).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "nest/nfp.h"
#include "support/outline_nfp.h"

namespace {

mt::Path64 star(int64_t n) {
  constexpr double radius = 100000;
  mt::Path64 path;
  for (int64_t k = 0; k < n; ++k) {
    const double r = k % 2 == 0 ? radius : radius / 2;
    const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    path.push_back({std::llround(radius + r * std::cos(angle)),
                    std::llround(radius + r * std::sin(angle))});
  }
  return path;
}

const mt::Path64 rectangle{{0, 0}, {30000, 0}, {30000, 20000}, {0, 20000}};

void run(benchmark::State& state, const mt::Path64& a, const mt::Path64& b) {
  size_t vertices = 0;
  for (auto _ : state) {
    const mt::Paths64 nfp = test_support::compute_nfp(a, b);
    vertices = 0;
    for (const mt::Path64& p : nfp) vertices += p.size();
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(vertices),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NfpStarItself(benchmark::State& state) {
  const mt::Path64 s = star(state.range(0));
  run(state, s, s);
}
BENCHMARK(BM_NfpStarItself)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_NfpRectangleStar(benchmark::State& state) {
  run(state, star(state.range(0)), rectangle);
}
BENCHMARK(BM_NfpRectangleStar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NfpStarRectangle(benchmark::State& state) {
  run(state, rectangle, star(state.range(0)));
}
BENCHMARK(BM_NfpStarRectangle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
