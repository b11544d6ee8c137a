// Several threads packing, compacting and asking for NFPs on one context
// get what a single thread gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "nest/nest_context.h"
#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using namespace nest_test;

// The defaulted comparison covers all four vectors, so one differing coordinate in a pack, a
// compaction or an NFP makes two results unequal.
struct Results {
  std::vector<PackOutput> packs;  // modes 0, 1, 3
  std::vector<int64_t> compact_x, compact_y;
  std::vector<std::vector<int64_t>> nfps;  // every ordered pair of parts
  friend bool operator==(const Results&, const Results&) = default;
};

const int32_t modes[] = {0, 1, 3};

// Runs the work in an order that depends on `turn`, so that threads race
// for different NFPs first; the results are stored in a fixed order.
Results run_all(mt_nest* nest, const Instance& inst, int turn) {
  const Pieces pieces(inst.pieces);
  Results r;
  r.packs.resize(3);
  for (int k = 0; k < 3; ++k) {
    // Turn 1 packs in the order 1, 2, 0, but stores under m, so slot 0 holds mode 0 whatever the
    // turn.
    const int m = (k + turn) % 3;
    r.packs[static_cast<size_t>(m)] = pack(nest, pieces, modes[m]);
  }
  const PackOutput& base = r.packs[0];
  r.compact_x.resize(base.x.size());
  r.compact_y.resize(base.y.size());
  mt_nest_compact(nest, base.part.data(), base.sheet.data(), base.x.data(), base.y.data(),
                  pieces.n(), 2, r.compact_x.data(), r.compact_y.data());
  const auto parts = static_cast<int32_t>(inst.parts.size());
  r.nfps.resize(static_cast<size_t>(parts * parts));
  for (int32_t k = 0; k < parts * parts; ++k) {
    // Steps of 7 reach each pair once as long as the number of parts is no multiple of 7. With 25
    // pairs and turn 1 the order starts 5, 12, 19, 1.
    const int32_t pair = (k * 7 + turn * 5) % (parts * parts);
    std::vector<int64_t>& xy = r.nfps[static_cast<size_t>(pair)];
    int32_t paths = 0;
    // The first call passes no buffers and just asks for the numbers of points and paths; the
    // second fills buffers of that size.
    const int32_t total =
        mt_nest_nfp(nest, pair / parts, pair % parts, nullptr, 0, nullptr, 0, &paths);
    xy.assign(2 * static_cast<size_t>(total), 0);
    std::vector<int32_t> counts(static_cast<size_t>(paths));
    mt_nest_nfp(nest, pair / parts, pair % parts, xy.data(), 2 * total, counts.data(), paths,
                &paths);
    // Appending the path lengths makes the comparison notice the same points split into different
    // paths.
    xy.insert(xy.end(), counts.begin(), counts.end());
  }
  return r;
}

TEST(NestThreads, SharedContextGivesTheSingleThreadedResults) {
  const Instance inst = make_instance(11, 24, 5, 400, 1000, 700);
  const auto single = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const Results expected = run_all(single.get(), inst, 0);
  ASSERT_GT(expected.packs[0].placed, 0);

  // A second context, so that the threads start without the NFPs the single run has already
  // computed.
  const auto shared = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  constexpr int thread_count = 4;
  std::vector<Results> got(thread_count);
  std::vector<std::thread> threads;
  // The result vector has its full size beforehand and a thread writes to its own element, so no
  // lock is needed here.
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] { got[static_cast<size_t>(t)] = run_all(shared.get(), inst, t); });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < thread_count; ++t)
    EXPECT_EQ(got[static_cast<size_t>(t)], expected) << "thread " << t;
  // Threads that race for the same NFP must not leave extra entries in the cache.
  EXPECT_EQ(mt::nfp_count(shared->context.nfp_cache), mt::nfp_count(single->context.nfp_cache));
}

}  // namespace
