// No-fit polygons of outlines with many vertices, as CAD exports flattened
// arcs: a star of n vertices (radii alternating between R and R / 2)
// against itself and against a rectangle.
//
//   BM_NfpStarItself/n      the star's NFP with itself (every edge pairs with
//                           about half the tips of the other: n^2 / 2
//                           segments, of which only the outer face is traced)
//   BM_NfpRectangleStar/n   a 4-vertex rectangle around the star
//   BM_NfpStarRectangle/n   the star around the rectangle
//   BM_NfpLargeRectangleStar/n  a rectangle of 20000 x 80000 around the star:
//                           each copy of it swallows many teeth, so the
//                           convolution crosses itself about n^2 times
//   BM_NfpLShapeStar/n      an L of 60000 x 50000 around the star
//   BM_NfpPackLargeStar     four pieces packed on an empty context, one of
//                           them a star of 12 500 vertices
//
// Counters: vertices (of the NFP), per_vertex (time per NFP vertex).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "nest/nest_context.h"
#include "nest/nfp.h"
#include "nest/packing.h"
#include "nest/pieces.h"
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
BENCHMARK(BM_NfpStarItself)->Arg(100)->Arg(140)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NfpRectangleStar(benchmark::State& state) {
  run(state, star(state.range(0)), rectangle);
}
BENCHMARK(BM_NfpRectangleStar)->Arg(1000)->Arg(4000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NfpStarRectangle(benchmark::State& state) {
  run(state, rectangle, star(state.range(0)));
}
BENCHMARK(BM_NfpStarRectangle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NfpLargeRectangleStar(benchmark::State& state) {
  run(state, star(state.range(0)), {{0, 0}, {20000, 0}, {20000, 80000}, {0, 80000}});
}
BENCHMARK(BM_NfpLargeRectangleStar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NfpLShapeStar(benchmark::State& state) {
  run(state, star(state.range(0)),
      {{0, 0}, {60000, 0}, {60000, 20000}, {20000, 20000}, {20000, 50000}, {0, 50000}});
}
BENCHMARK(BM_NfpLShapeStar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NfpPackLargeStar(benchmark::State& state) {
  const std::vector<mt::NestPart> parts{
      {star(12500), 200000, 200000},
      {{{0, 0}, {20000, 0}, {20000, 80000}, {0, 80000}}, 20000, 80000},
      {{{0, 0}, {60000, 0}, {60000, 20000}, {20000, 20000}, {20000, 50000}, {0, 50000}}, 60000, 50000},
      {{{0, 0}, {30000, 0}, {15000, 40000}}, 30000, 40000}};
  std::vector<int32_t> candidates{0, 1, 2, 3}, starts{0, 1, 2, 3}, counts{1, 1, 1, 1};
  const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 4};
  for (auto _ : state) {
    mt::NestContext context;
    context.parts = parts;
    context.sheet_width = 400000;
    context.sheet_height = 300000;
    const mt::PackResult result = mt::pack_pieces(context, pieces, mt::pack_lowest);
    benchmark::DoNotOptimize(result.x.data());
  }
}
BENCHMARK(BM_NfpPackLargeStar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
