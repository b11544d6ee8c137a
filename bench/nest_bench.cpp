// Packing generated jobs: rectangles, random simple polygons of 6 to 16
// vertices, L and T shapes, each piece with two alternatives (the shape and
// the shape turned a quarter).
//
//   BM_NestPackJob/N       N pieces drawn from 20 shapes (a typical job with
//                          quantities), cold context: NFPs included.
//   BM_NestPackDistinct/N  N pieces, every one its own shape, cold context.
//   BM_NestRepack/N        the job packed again on a warm context (the NFPs
//                          cached), as an interactive re-nest does.
//   BM_NestGrowth          time of 400 pieces over time of 200, per family.
//   BM_NestCadOutline/K    4 copies of an outline as CAD programs export
//                          them, cold context: K = 0 a disc of 20 000
//                          vertices, 1 a star, 2 a gear, 3 a comb of 5 000.
//   BM_NestSelfCrossing/C  100 distinct polygons of 6 to 16 vertices, cold
//                          context: C = 1 each with its points out of order
//                          (crossing itself), C = 0 the same simple.
//
// Counters: per_piece (time per piece), nfps (NFPs computed), sheets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "../tests/nest/shape_generator.h"
#include "nest/nest_context.h"

namespace {

using namespace nest_test;

constexpr int64_t part_size = 400;
constexpr int64_t sheet_width = 2400;
constexpr int64_t sheet_height = 1200;

Instance job(int32_t pieces) {
  return make_instance(42, pieces, 20, part_size, sheet_width, sheet_height);
}
Instance distinct(int32_t pieces) {
  return make_instance(43, pieces, pieces, part_size, sheet_width, sheet_height);
}

struct Run {
  double seconds = 0;
  size_t nfps = 0;
  int32_t sheets = 0;
};

Run pack_cold(const Instance& inst, int32_t mode) {
  const auto start = std::chrono::steady_clock::now();
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const PackOutput out = pack(nest.get(), Pieces(inst.pieces), mode);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), mt::nfp_count(nest->context.nfp_cache), out.sheets};
}

void report(benchmark::State& state, const Run& last, int32_t pieces) {
  state.counters["per_piece"] = benchmark::Counter(
      pieces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["nfps"] = static_cast<double>(last.nfps);
  state.counters["sheets"] = last.sheets;
  state.SetComplexityN(pieces);
}

void BM_NestPackJob(benchmark::State& state) {
  const auto pieces = static_cast<int32_t>(state.range(0));
  const Instance inst = job(pieces);
  Run last;
  for (auto _ : state) last = pack_cold(inst, 0);
  report(state, last, pieces);
}
BENCHMARK(BM_NestPackJob)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

void BM_NestPackDistinct(benchmark::State& state) {
  const auto pieces = static_cast<int32_t>(state.range(0));
  const Instance inst = distinct(pieces);
  Run last;
  for (auto _ : state) last = pack_cold(inst, 0);
  report(state, last, pieces);
}
BENCHMARK(BM_NestPackDistinct)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

void BM_NestRepack(benchmark::State& state) {
  const auto pieces = static_cast<int32_t>(state.range(0));
  const Instance inst = job(pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const Pieces list(inst.pieces);
  pack(nest.get(), list, 1);  // warms the cache
  PackOutput out;
  for (auto _ : state) out = pack(nest.get(), list, 1);
  report(state, {0, mt::nfp_count(nest->context.nfp_cache), out.sheets}, pieces);
}
BENCHMARK(BM_NestRepack)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_NestGrowth(benchmark::State& state) {
  const bool is_job = state.range(0) == 0;
  const Instance small = is_job ? job(200) : distinct(200);
  const Instance large = is_job ? job(400) : distinct(400);
  double ratio = 0;
  for (auto _ : state) {
    const Run a = pack_cold(small, 0);
    const Run b = pack_cold(large, 0);
    ratio = b.seconds / a.seconds;
  }
  state.SetLabel(is_job ? "job" : "distinct");
  state.counters["time_400_over_200"] = ratio;
}
BENCHMARK(BM_NestGrowth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NestCadOutline(benchmark::State& state) {
  const TestPart outlines[] = {disc_part(20000, 10000), star_part(5000, 15000, 9000),
                               gear_part(1000, 13500, 15000), comb_part(1250, 12, 2000, 6000)};
  Instance inst;
  inst.parts = {outlines[state.range(0)]};
  inst.pieces.assign(4, {0});
  inst.sheet_width = 200000;
  inst.sheet_height = 100000;
  Run last;
  for (auto _ : state) last = pack_cold(inst, 1);
  report(state, last, 4);
}
BENCHMARK(BM_NestCadOutline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_NestSelfCrossing(benchmark::State& state) {
  Rng rng{25};
  Instance inst;
  for (int32_t i = 0; i < 100; ++i) {
    // The simple polygon is the crossing one before its points are swapped.
    Rng same = rng;
    const TestPart crossing = self_crossing_polygon(rng, part_size);
    inst.parts.push_back(state.range(0) == 1 ? crossing : random_polygon(same, part_size));
    inst.pieces.push_back({i});
  }
  inst.sheet_width = sheet_width;
  inst.sheet_height = sheet_height;
  Run last;
  for (auto _ : state) last = pack_cold(inst, 1);
  report(state, last, 100);
}
BENCHMARK(BM_NestSelfCrossing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
