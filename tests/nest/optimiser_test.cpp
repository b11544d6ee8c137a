// The optimising nest through its export: valid layouts never larger than
// the packer's, repeatable runs, stopping from the progress function and the
// argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "nest/nest_context.h"
#include "nest/optimiser.h"
#include "nest/optimiser_decoder.h"
#include "nest/optimiser_overlap.h"
#include "nest/optimiser_repack.h"
#include "nest/optimiser_strip.h"
#include "nest/nfp.h"
#include "nest/polygon.h"
#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using namespace nest_test;

// Sheet count and used length of the last sheet (largest x + width on it).
struct Size {
  int32_t sheets = 0;
  int64_t length = 0;
  friend auto operator<=>(const Size&, const Size&) = default;
};

Size size_of(const Instance& inst, const PackOutput& out) {
  Size size{out.sheets, 0};
  for (size_t i = 0; i < out.part.size(); ++i) {
    if (out.part[i] < 0 || out.sheet[i] != out.sheets - 1) continue;
    size.length = std::max(size.length,
                           out.x[i] + inst.parts[static_cast<size_t>(out.part[i])].width);
  }
  return size;
}

struct Budget {
  double seconds = 0;
  int64_t evaluations = 0;
  int64_t seed = 0;
  int32_t threads = 1;
  mt_nest_progress_fn progress = nullptr;
  void* user = nullptr;
};

PackOutput optimise(mt_nest* nest, const Pieces& pieces, const Budget& run) {
  PackOutput out = unwritten_output(static_cast<size_t>(pieces.n()));
  out.result = mt_nest_optimise(nest, pieces.candidates.data(), pieces.starts.data(),
                                pieces.counts.data(), pieces.n(), run.seconds, run.evaluations,
                                run.seed, run.threads, run.progress, run.user, out.part.data(),
                                out.sheet.data(), out.x.data(), out.y.data(), &out.placed,
                                &out.sheets);
  return out;
}

mt::Path64 placed_outline(const TestPart& part, int64_t x, int64_t y) {
  mt::Path64 path;
  for (size_t i = 0; i < part.xy.size(); i += 2)
    path.push_back({part.xy[i] + x, part.xy[i + 1] + y});
  return path;
}

double overlap_area(const mt::Path64& a, const mt::Path64& b) {
  double united = 0;
  for (const mt::Path64& p : mt::Union({a, b})) united += mt::signed_area(p);
  return mt::signed_area(a) + mt::signed_area(b) - united;
}

// Every piece placed with one of its alternatives, its box inside the
// sheet, and no two pieces of a sheet sharing more area than the rounding
// of slanted edges to whole units leaves (under one unit per unit of edge).
void expect_valid(const Instance& inst, const PackOutput& out, const std::string& label) {
  ASSERT_EQ(out.result, static_cast<int32_t>(inst.pieces.size())) << label;
  ASSERT_EQ(out.placed, out.result) << label;
  for (size_t i = 0; i < inst.pieces.size(); ++i) {
    const auto& alts = inst.pieces[i];
    ASSERT_NE(std::find(alts.begin(), alts.end(), out.part[i]), alts.end()) << label << " " << i;
    ASSERT_GE(out.sheet[i], 0) << label;
    ASSERT_LT(out.sheet[i], out.sheets) << label;
    const TestPart& part = inst.parts[static_cast<size_t>(out.part[i])];
    EXPECT_GE(out.x[i], 0) << label << " piece " << i;
    EXPECT_GE(out.y[i], 0) << label << " piece " << i;
    EXPECT_LE(out.x[i] + part.width, inst.sheet_width) << label << " piece " << i;
    EXPECT_LE(out.y[i] + part.height, inst.sheet_height) << label << " piece " << i;
  }
  for (size_t i = 0; i < inst.pieces.size(); ++i) {
    for (size_t j = i + 1; j < inst.pieces.size(); ++j) {
      if (out.sheet[i] != out.sheet[j]) continue;
      const TestPart& a = inst.parts[static_cast<size_t>(out.part[i])];
      const TestPart& b = inst.parts[static_cast<size_t>(out.part[j])];
      const double tolerance = static_cast<double>(a.width + a.height + b.width + b.height);
      EXPECT_LE(overlap_area(placed_outline(a, out.x[i], out.y[i]),
                             placed_outline(b, out.x[j], out.y[j])),
                tolerance)
          << label << " pieces " << i << " and " << j;
    }
  }
}

// A strip (long enough for everything side by side) and a job of sheets.
struct JobCase {
  const char* name;
  uint64_t seed;
  int32_t pieces, shapes;
  int64_t sheet_width, sheet_height;
};

const JobCase job_cases[] = {
    {"strip of few shapes", 11, 24, 4, 20000, 800},
    {"strip of many shapes", 12, 20, 20, 20000, 700},
    {"sheets", 13, 36, 6, 1100, 700},
};

TEST(NestOptimise, LayoutsAreValidAndNeverLargerThanThePackers) {
  for (const JobCase& jc : job_cases) {
    const Instance inst =
        make_instance(jc.seed, jc.pieces, jc.shapes, 400, jc.sheet_width, jc.sheet_height);
    const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    const Pieces pieces(inst.pieces);
    Size greedy{std::numeric_limits<int32_t>::max(), 0};
    for (const int32_t mode : {0, 1, 2, 3}) greedy = std::min(greedy, size_of(inst, pack(nest.get(), pieces, mode)));

    const PackOutput out = optimise(nest.get(), pieces, {0, 1000, 5, 1});
    expect_valid(inst, out, jc.name);
    const Size found = size_of(inst, out);
    EXPECT_LE(found, greedy) << jc.name;
    // The search finds something better than one pass in a thousand tries.
    EXPECT_LT(found, greedy) << jc.name << ": " << found.sheets << " sheets, last "
                             << found.length << " long; the packer's best "
                             << greedy.sheets << ", " << greedy.length;
  }
}

TEST(NestOptimise, OneThreadRepeatsItsLayoutForASeedAndBudget) {
  const Instance inst = make_instance(21, 20, 5, 400, 20000, 800);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const PackOutput first = optimise(nest.get(), pieces, {0, 150, 9, 1});
  // A second context starts with an empty cache.
  const auto fresh = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const PackOutput again = optimise(fresh.get(), pieces, {0, 150, 9, 1});
  EXPECT_EQ(first, again);
  expect_valid(inst, first, "seed 9");
}

TEST(NestOptimise, SeveralThreadsShareTheContextAndGiveValidLayouts) {
  const Instance inst = make_instance(22, 24, 6, 400, 20000, 800);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  Size greedy{std::numeric_limits<int32_t>::max(), 0};
  for (const int32_t mode : {0, 1, 2, 3}) greedy = std::min(greedy, size_of(inst, pack(nest.get(), pieces, mode)));
  const PackOutput out = optimise(nest.get(), pieces, {0, 200, 3, 4});
  expect_valid(inst, out, "4 threads");
  EXPECT_LE(size_of(inst, out), greedy);
}

// What the progress function saw, and when it asks to stop.
struct Watch {
  int32_t calls = 0;
  int32_t stop_at = 1;  // stop on this call
  int64_t last_evaluations = -1;
  bool evaluations_grow = true;
  Size last;
  PackOutput copy;
};

int32_t watch_progress(void* user, int64_t evaluations, double seconds, int32_t sheets,
                       int64_t length, int32_t n, const int32_t* part, const int32_t* sheet,
                       const int64_t* x, const int64_t* y) {
  auto& w = *static_cast<Watch*>(user);
  ++w.calls;
  w.evaluations_grow = w.evaluations_grow && evaluations >= w.last_evaluations && seconds >= 0;
  w.last_evaluations = evaluations;
  w.last = {sheets, length};
  w.copy.part.assign(part, part + n);
  w.copy.sheet.assign(sheet, sheet + n);
  w.copy.x.assign(x, x + n);
  w.copy.y.assign(y, y + n);
  return w.calls >= w.stop_at ? 1 : 0;
}

TEST(NestOptimise, TheProgressFunctionSeesTheBestLayoutAndCanStopTheSearch) {
  const Instance inst = make_instance(31, 24, 4, 400, 20000, 800);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  Size greedy{std::numeric_limits<int32_t>::max(), 0};
  for (const int32_t mode : {0, 1, 2, 3}) greedy = std::min(greedy, size_of(inst, pack(nest.get(), pieces, mode)));

  for (const int32_t stop_at : {1, 3}) {
    const std::string label = "stop on call " + std::to_string(stop_at);
    Watch watch;
    watch.stop_at = stop_at;
    // Without the stop the search would run for an hour.
    const PackOutput out = optimise(nest.get(), pieces, {3600, 0, 1, 1, watch_progress, &watch});
    EXPECT_EQ(watch.calls, stop_at) << label;
    EXPECT_TRUE(watch.evaluations_grow) << label;
    expect_valid(inst, out, label);
    EXPECT_LE(size_of(inst, out), greedy) << label;
    // The layout returned is the one the progress function saw last.
    EXPECT_EQ(watch.last, size_of(inst, out)) << label;
    for (size_t i = 0; i < out.part.size(); ++i) {
      EXPECT_EQ(watch.copy.part[i], out.part[i]) << label;
      EXPECT_EQ(watch.copy.x[i], out.x[i]) << label;
      EXPECT_EQ(watch.copy.y[i], out.y[i]) << label;
    }
  }

  // A progress function alone is enough of a budget.
  Watch watch;
  watch.stop_at = 2;
  const PackOutput out = optimise(nest.get(), pieces, {0, 0, 1, 1, watch_progress, &watch});
  EXPECT_GE(out.result, 0);
  EXPECT_EQ(watch.calls, 2);
}

TEST(NestOptimise, TheFirstLayoutIsReportedBeforeTheOtherStartingPacks) {
  // Many pieces on sheets: each of the starting packs takes a while.
  const Instance inst = make_instance(41, 120, 8, 300, 1500, 900);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  struct First {
    int32_t calls = 0;
    int64_t evaluations = -1;
  } first;
  auto stop_at_once = [](void* user, int64_t evaluations, double, int32_t, int64_t, int32_t,
                         const int32_t*, const int32_t*, const int64_t*,
                         const int64_t*) -> int32_t {
    auto& f = *static_cast<First*>(user);
    if (f.calls++ == 0) f.evaluations = evaluations;
    return 1;
  };
  const PackOutput out = optimise(nest.get(), pieces, {3600, 0, 1, 1, stop_at_once, &first});
  // Told of the packer's first layout as soon as it is built, and stopped
  // there: the run returns that layout and calls no more.
  EXPECT_EQ(first.evaluations, 1);
  EXPECT_EQ(first.calls, 1);
  const PackOutput greedy = pack(nest.get(), pieces, mt::pack_leftmost);
  EXPECT_EQ(out.part, greedy.part);
  EXPECT_EQ(out.x, greedy.x);
  EXPECT_EQ(out.y, greedy.y);
}

TEST(NestOptimise, TheDeadlineEndsAStartingPackPartway) {
  const Instance inst = make_instance(42, 150, 8, 300, 1500, 900);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const mt::PieceList list{pieces.candidates.data(), pieces.starts.data(), pieces.counts.data(),
                           pieces.n()};
  // A clock that moves a millisecond each time it is read: the budget of
  // 40 ms runs out in the second starting pack, well before its 150th piece
  // (the first pack reads no clock).
  struct Reading {
    int64_t reads = 0;
    int64_t after_deadline = 0;
    int64_t last_evaluations = 0;
    int32_t calls = 0;
  } reading;
  mt::OptimiseOptions options;
  options.seconds = 0.04;
  options.clock = [&reading] {
    const double now = 0.001 * static_cast<double>(reading.reads++);
    if (now >= 0.04) ++reading.after_deadline;
    return now;
  };
  options.progress = [&reading](const mt::OptimiseProgress& progress) {
    reading.last_evaluations = progress.evaluations;
    ++reading.calls;
    return false;
  };
  const mt::PackResult out = mt::optimise_layout(nest->context, list, options);
  EXPECT_EQ(reading.calls, 1);  // the first layout, and no better one came
  EXPECT_EQ(reading.last_evaluations, 1);
  // The second pack reads the clock for each piece; it ended at once, not at
  // its end.
  EXPECT_GE(reading.reads, 40);
  EXPECT_LE(reading.after_deadline, 3);
  // The unfinished pack counts for nothing: the layout is the first pack's.
  const PackOutput greedy = pack(nest.get(), pieces, mt::pack_leftmost);
  EXPECT_EQ(out.part, greedy.part);
  EXPECT_EQ(out.x, greedy.x);
  EXPECT_EQ(out.y, greedy.y);
}

TEST(NestOptimise, ThreadCountZeroIsOnePerUsableCpu) {
  const int32_t cpus = mt::usable_cpus();
  EXPECT_GE(cpus, 1);
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  EXPECT_EQ(cpus, CPU_COUNT(&set));
#endif
  EXPECT_EQ(mt::search_threads(0), std::min(cpus, MT_NEST_MAX_THREADS));
  for (const int32_t asked : {1, 3, MT_NEST_MAX_THREADS}) EXPECT_EQ(mt::search_threads(asked), asked);

  // Through the export, 0 is a valid count and searches like the others.
  const Instance inst = make_instance(43, 16, 4, 400, 20000, 800);
  const Pieces pieces(inst.pieces);
  const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
  const PackOutput out = optimise(nest.get(), pieces, {0, 200, 3, 0});
  expect_valid(inst, out, "threads 0");
}

// Every layout the progress function is shown, in order.
int32_t collect_layouts(void* user, int64_t, double, int32_t sheets, int64_t, int32_t n,
                        const int32_t* part, const int32_t* sheet, const int64_t* x,
                        const int64_t* y) {
  auto& seen = *static_cast<std::vector<PackOutput>*>(user);
  PackOutput out;
  out.part.assign(part, part + n);
  out.sheet.assign(sheet, sheet + n);
  out.x.assign(x, x + n);
  out.y.assign(y, y + n);
  out.sheets = sheets;
  out.placed = static_cast<int32_t>(std::count_if(part, part + n, [](int32_t p) { return p >= 0; }));
  out.result = out.placed;
  if (seen.empty() || !(seen.back().x == out.x && seen.back().y == out.y &&
                        seen.back().part == out.part))
    seen.push_back(out);
  return 0;
}

TEST(NestOptimise, EveryLayoutOfTheStripSearchIsValidAndShorterThanTheOneBefore) {
  // Strips of few and of many shapes: after the packer's passes the search
  // lets pieces overlap in a shorter strip and moves them apart.
  for (const JobCase& jc : {job_cases[0], job_cases[1]}) {
    const Instance inst =
        make_instance(jc.seed, jc.pieces, jc.shapes, 400, jc.sheet_width, jc.sheet_height);
    const auto nest = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    const Pieces pieces(inst.pieces);
    Size greedy{std::numeric_limits<int32_t>::max(), 0};
    for (const int32_t mode : {0, 1, 2, 3})
      greedy = std::min(greedy, size_of(inst, pack(nest.get(), pieces, mode)));
    std::vector<PackOutput> seen;
    const PackOutput out = optimise(nest.get(), pieces, {0, 4000, 7, 1, collect_layouts, &seen});
    expect_valid(inst, out, jc.name);
    ASSERT_GE(seen.size(), 3u) << jc.name << ": the search improved on the packer too little";
    for (size_t k = 0; k < seen.size(); ++k) {
      const std::string label = std::string(jc.name) + ", layout " + std::to_string(k);
      expect_valid(inst, seen[k], label);
      EXPECT_EQ(seen[k].sheets, 1) << label;
      if (k > 0) {
        EXPECT_LT(size_of(inst, seen[k]), size_of(inst, seen[k - 1])) << label;
      }
    }
    EXPECT_LT(size_of(inst, out), greedy) << jc.name;
    EXPECT_EQ(size_of(inst, seen.back()), size_of(inst, out)) << jc.name;

    // The same seed and budget on one thread give the same layout again.
    const auto fresh = make_nest(inst.parts, inst.sheet_width, inst.sheet_height);
    EXPECT_EQ(optimise(fresh.get(), pieces, {0, 4000, 7, 1}), out) << jc.name;
  }
}

// Each call's reported size beside the size of the layout it was shown,
// measured as the caller sees it: its positions and its own part widths.
struct SizeWatch {
  const Instance* inst = nullptr;
  std::vector<std::pair<Size, Size>> reported_and_shown;
};

int32_t watch_sizes(void* user, int64_t, double, int32_t sheets, int64_t length, int32_t n,
                    const int32_t* part, const int32_t* sheet, const int64_t* x,
                    const int64_t* y) {
  auto& w = *static_cast<SizeWatch*>(user);
  PackOutput shown;
  shown.part.assign(part, part + n);
  shown.sheet.assign(sheet, sheet + n);
  shown.x.assign(x, x + n);
  shown.y.assign(y, y + n);
  shown.sheets = 0;
  for (int32_t i = 0; i < n; ++i)
    if (part[i] >= 0) shown.sheets = std::max(shown.sheets, sheet[i] + 1);
  w.reported_and_shown.push_back({{sheets, length}, size_of(*w.inst, shown)});
  return 0;
}

// The size the progress function is told is that of the layout it is shown
// and of the one returned: on a context with a margin and spacing the
// positions are the caller's (the margin added), and so is the length,
// measured with the caller's part widths.
TEST(NestOptimise, TheProgressFunctionIsToldTheCallersUsedLength) {
  struct Case {
    const char* name;
    JobCase job;
    int64_t spacing, margin;
  };
  const Case cases[] = {
      {"strip, plain", job_cases[0], 0, 0},
      {"strip, margin", job_cases[0], 0, 25},
      {"strip, spacing", job_cases[0], 12, 0},
      {"strip, spacing and margin", job_cases[0], 12, 25},
      {"sheets, spacing and margin", job_cases[2], 10, 15},
  };
  for (const Case& c : cases) {
    const JobCase& jc = c.job;
    const Instance inst =
        make_instance(jc.seed, jc.pieces, jc.shapes, 400, jc.sheet_width, jc.sheet_height);
    std::vector<int64_t> points;
    std::vector<int32_t> offsets, counts;
    std::vector<int64_t> widths, heights;
    for (const TestPart& p : inst.parts) {
      offsets.push_back(static_cast<int32_t>(points.size() / 2));
      counts.push_back(static_cast<int32_t>(p.xy.size() / 2));
      points.insert(points.end(), p.xy.begin(), p.xy.end());
      widths.push_back(p.width);
      heights.push_back(p.height);
    }
    const NestPtr nest(mt_nest_create_spaced(points.data(), offsets.data(), counts.data(),
                                             widths.data(), heights.data(),
                                             static_cast<int32_t>(inst.parts.size()),
                                             inst.sheet_width, inst.sheet_height, c.spacing,
                                             c.margin));
    ASSERT_NE(nest, nullptr) << c.name;
    const Pieces pieces(inst.pieces);
    SizeWatch watch;
    watch.inst = &inst;
    const PackOutput out = optimise(nest.get(), pieces, {0, 300, 3, 1, watch_sizes, &watch});
    ASSERT_EQ(out.placed, pieces.n()) << c.name;
    ASSERT_FALSE(watch.reported_and_shown.empty()) << c.name;
    for (size_t k = 0; k < watch.reported_and_shown.size(); ++k) {
      const auto& [reported, shown] = watch.reported_and_shown[k];
      EXPECT_EQ(reported.sheets, shown.sheets) << c.name << ", call " << k;
      EXPECT_EQ(reported.length, shown.length) << c.name << ", call " << k;
    }
    EXPECT_EQ(watch.reported_and_shown.back().first, size_of(inst, out)) << c.name;
  }
}

TEST(NestOptimise, PiecesThatFitNoSheetStayUnplaced) {
  // Part 1 is larger than the sheet; piece 1 uses it only, piece 2 nothing.
  const auto nest = make_nest({rect_part(30, 20), rect_part(200, 20)}, 100, 50);
  const Pieces pieces({{0}, {1}, {}, {0}});
  const PackOutput out = optimise(nest.get(), pieces, {0, 20, 1, 1});
  EXPECT_EQ(out.result, 2);
  EXPECT_EQ(out.placed, 2);
  EXPECT_EQ(out.sheets, 1);
  EXPECT_EQ(out.part, (std::vector<int32_t>{0, -1, -1, 0}));
  // Unplaced pieces keep the caller's values beyond out_part.
  EXPECT_EQ(out.sheet[1], -9);
  EXPECT_EQ(out.x[2], -9);

  // Nothing to place at all (the output arrays are never NULL).
  PackOutput empty = unwritten_output(1);
  EXPECT_EQ(mt_nest_optimise(nest.get(), nullptr, nullptr, nullptr, 0, 0, 20, 1, 1, nullptr,
                             nullptr, empty.part.data(), empty.sheet.data(), empty.x.data(),
                             empty.y.data(), &empty.placed, &empty.sheets),
            0);
  EXPECT_EQ(empty.placed, 0);
  EXPECT_EQ(empty.sheets, 0);
  EXPECT_EQ(empty.part[0], -9);
}

// Layouts the search must agree with the packer on: pieces whose outlines
// enclose no area, and a part of no size on a sheet at the top of the range.
TEST(NestOptimise, PlacesEveryPieceThePackerPlaces) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    const char* label;
    std::vector<TestPart> parts;
    int64_t sheet_w, sheet_h;
  } cases[] = {
      {"empty outline", {{{}, 10, 10}}, 20, 20},
      {"flat outline", {{{0, 0, 10, 0, 5, 0}, 10, 10}}, 20, 20},
      {"flat outline beside a square", {rect_part(10, 10), {{0, 0, 0, 10}, 10, 10}}, 20, 20},
      {"no size on the largest sheet", {{{}, 0, 0}}, kMax, kMax},
  };
  for (const auto& c : cases) {
    const auto nest = make_nest(c.parts, c.sheet_w, c.sheet_h);
    ASSERT_NE(nest, nullptr) << c.label;
    std::vector<std::vector<int32_t>> alternatives;
    for (size_t p = 0; p < c.parts.size(); ++p) alternatives.push_back({static_cast<int32_t>(p)});
    const Pieces pieces(alternatives);
    const PackOutput packed = pack(nest.get(), pieces, 0);
    const PackOutput out = optimise(nest.get(), pieces, {0, 17, 1, 1});
    EXPECT_EQ(out.result, packed.result) << c.label;
    EXPECT_EQ(out.placed, packed.placed) << c.label;
    EXPECT_EQ(out.placed, static_cast<int32_t>(c.parts.size())) << c.label;
    EXPECT_LE(out.sheets, packed.sheets) << c.label;
  }
}

// Outlines need not lie inside their boxes (part 3 reaches far above and
// beside its own); the search keeps them apart all the same.
TEST(NestOptimise, KeepsOutlinesApartThatReachBeyondTheirBoxes) {
  const TestPart triangle{{0, 0, 40, 0, 0, 40}, 40, 40};
  const std::vector<TestPart> parts{triangle,
                                    triangle,
                                    {{0, 0, 40, 0, 18, 3}, 40, 40},
                                    {{10, 111, 30, 0, 3, 40}, 0, 9},
                                    {{0, 20, 40, 0, 40, 20}, 40, 20},
                                    {{0, 23, 40, 0, 40, 23}, 40, 23}};
  const auto nest = make_nest(parts, 120, 90);
  const Pieces pieces({{0}, {1}, {2}, {3}, {4}, {5}, {0}, {}, {}});
  const PackOutput out = optimise(nest.get(), pieces, {0, 13, 105, 1});
  ASSERT_EQ(out.placed, 7);
  auto counter_clockwise = [](mt::Path64 path) {
    if (mt::signed_area(path) < 0) std::reverse(path.begin(), path.end());
    return path;
  };
  for (size_t i = 0; i < 7; ++i)
    for (size_t j = i + 1; j < 7; ++j) {
      if (out.part[i] < 0 || out.part[j] < 0 || out.sheet[i] != out.sheet[j]) continue;
      const TestPart& a = parts[static_cast<size_t>(out.part[i])];
      const TestPart& b = parts[static_cast<size_t>(out.part[j])];
      EXPECT_LE(overlap_area(counter_clockwise(placed_outline(a, out.x[i], out.y[i])),
                             counter_clockwise(placed_outline(b, out.x[j], out.y[j]))),
                1.0)
          << "pieces " << i << " and " << j;
    }
}

TEST(NestOptimise, BadArgumentsWriteNothing) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  const Pieces pieces({{0}, {0}});
  const Pieces bad_part({{0}, {1}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    bool null_nest;
    const Pieces* pieces;
    int32_t n;
    Budget run;
    int null_output;  // 0 none, 1 to 6: out_part .. out_sheets
  };
  const Case cases[] = {
      {"null context", true, &pieces, 2, {1, 0, 0, 1}, 0},
      {"negative count", false, &pieces, -1, {1, 0, 0, 1}, 0},
      {"negative time", false, &pieces, 2, {-1, 0, 0, 1}, 0},
      {"NaN time", false, &pieces, 2, {nan, 0, 0, 1}, 0},
      {"negative evaluations", false, &pieces, 2, {0, -5, 0, 1}, 0},
      {"negative threads", false, &pieces, 2, {1, 0, 0, -1}, 0},
      {"too many threads", false, &pieces, 2, {1, 0, 0, MT_NEST_MAX_THREADS + 1}, 0},
      {"no budget and no progress function", false, &pieces, 2, {0, 0, 0, 1}, 0},
      {"unknown part", false, &bad_part, 2, {1, 0, 0, 1}, 0},
      {"null out_part", false, &pieces, 2, {1, 0, 0, 1}, 1},
      {"null out_sheet", false, &pieces, 2, {1, 0, 0, 1}, 2},
      {"null out_x", false, &pieces, 2, {1, 0, 0, 1}, 3},
      {"null out_y", false, &pieces, 2, {1, 0, 0, 1}, 4},
      {"null out_placed", false, &pieces, 2, {1, 0, 0, 1}, 5},
      {"null out_sheets", false, &pieces, 2, {1, 0, 0, 1}, 6},
  };
  for (const Case& c : cases) {
    PackOutput out = unwritten_output(2);
    const int32_t rc = mt_nest_optimise(
        c.null_nest ? nullptr : nest.get(), c.pieces->candidates.data(), c.pieces->starts.data(),
        c.pieces->counts.data(), c.n, c.run.seconds, c.run.evaluations, c.run.seed, c.run.threads,
        nullptr, nullptr, c.null_output == 1 ? nullptr : out.part.data(),
        c.null_output == 2 ? nullptr : out.sheet.data(), c.null_output == 3 ? nullptr : out.x.data(),
        c.null_output == 4 ? nullptr : out.y.data(), c.null_output == 5 ? nullptr : &out.placed,
        c.null_output == 6 ? nullptr : &out.sheets);
    EXPECT_EQ(rc, MT_EBADARGS) << c.name;
    EXPECT_EQ(out.part, std::vector<int32_t>(2, -9)) << c.name;
    EXPECT_EQ(out.placed, -7) << c.name;
    EXPECT_EQ(out.sheets, -7) << c.name;
  }
  // Null piece arrays with pieces to read.
  PackOutput out = unwritten_output(2);
  EXPECT_EQ(mt_nest_optimise(nest.get(), nullptr, pieces.starts.data(), pieces.counts.data(), 2, 1,
                             0, 0, 1, nullptr, nullptr, out.part.data(), out.sheet.data(),
                             out.x.data(), out.y.data(), &out.placed, &out.sheets),
            MT_EBADARGS);
  EXPECT_EQ(out.placed, -7);
}

// ---------------------------------------------------------------- the parts

// Fills a context with rectangles on a strip of the given length and height.
void rect_context(mt::NestContext& context, const std::vector<std::pair<int64_t, int64_t>>& sizes,
                  int64_t length, int64_t height) {
  context.sheet_width = length;
  context.sheet_height = height;
  for (const auto& [w, h] : sizes) context.parts.push_back({{{0, 0}, {w, 0}, {w, h}, {0, h}}, w, h});
}

mt::PackResult layout_of(const std::vector<int32_t>& part, const std::vector<int64_t>& x,
                         const std::vector<int64_t>& y) {
  mt::PackResult r;
  r.part = part;
  r.sheet.assign(part.size(), 0);
  r.x = x;
  r.y = y;
  r.placed = static_cast<int32_t>(part.size());
  r.sheets = 1;
  return r;
}

TEST(NestOptimiseParts, PenetrationIsTheDistanceToTheBoundaryFromInside) {
  // The region of a 30 by 20 rectangle moving around a 100 by 50 one, and an L.
  const mt::Paths64 rect{{{-30, -20}, {100, -20}, {100, 50}, {-30, 50}}};
  const mt::Paths64 ell{{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}};
  struct Case {
    const char* name;
    const mt::Paths64* region;
    int64_t x, y;
    double depth;
  };
  const Case cases[] = {
      {"centre of the rectangle", &rect, 35, 15, 35.0},
      {"near the bottom", &rect, 0, 0, 20.0},
      {"near a corner", &rect, 95, 45, 5.0},
      {"on an edge", &rect, -30, 0, 0.0},
      {"on a corner", &rect, 100, 50, 0.0},
      {"outside", &rect, -31, 0, 0.0},
      {"in the foot of the L", &ell, 50, 10, 10.0},
      {"in the notch of the L", &ell, 40, 40, 0.0},
      {"in the corner of the L", &ell, 10, 10, 10.0},
      {"on the inner corner of the L", &ell, 20, 20, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(mt::penetration(*c.region, c.x, c.y), c.depth) << c.name;
}

TEST(NestOptimiseParts, DecodingLeavesOutWhatTheTargetCannotHold) {
  mt::NestContext context;
  rect_context(context, {{30, 20}}, 1000, 40);
  const std::vector<int32_t> candidates{0};
  const std::vector<int32_t> starts(4, 0), counts(4, 1);
  const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 4};
  const std::vector<double> areas = mt::part_areas(context);
  const mt::Candidate candidate{{3, 2, 1, 0}, std::vector<int32_t>(4, mt::kAnyAlternative), 0};

  // Two columns of two: length 60 holds all four, lowest first.
  const mt::Decoded fits = mt::decode_candidate(context, pieces, areas, candidate, {1, 60}, 1e18);
  EXPECT_EQ(fits.overflow, 0.0);
  EXPECT_EQ(fits.layout.x, (std::vector<int64_t>{30, 0, 30, 0}));
  EXPECT_EQ(fits.layout.y, (std::vector<int64_t>{20, 20, 0, 0}));
  EXPECT_EQ(mt::layout_size(context, fits.layout), (mt::LayoutSize{1, 60}));

  // One unit shorter: one column, the last two pieces left out.
  const mt::Decoded short_by_one =
      mt::decode_candidate(context, pieces, areas, candidate, {1, 59}, 1e18);
  EXPECT_EQ(short_by_one.overflow, 1200.0);
  EXPECT_EQ(short_by_one.layout.part, (std::vector<int32_t>{-1, -1, 0, 0}));
  EXPECT_FALSE(short_by_one.stopped);
  // Decoding gives up once more than the limit is left out.
  const mt::Decoded given_up =
      mt::decode_candidate(context, pieces, areas, candidate, {1, 59}, 600.0);
  EXPECT_TRUE(given_up.stopped);
}

TEST(NestOptimiseParts, RepackingMovesOnlyTheGivenPiecesAndThoseOutsideTheTarget) {
  mt::NestContext context;
  rect_context(context, {{30, 20}}, 100, 50);
  const std::vector<int32_t> candidates{0};
  const std::vector<int32_t> starts(3, 0), counts(3, 1);
  const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 3};
  const std::vector<double> areas = mt::part_areas(context);
  const mt::PackResult row = layout_of({0, 0, 0}, {0, 30, 60}, {0, 0, 0});

  // Piece 2 taken out goes back to the lowest, leftmost free spot: where it
  // was, beside piece 1 on the sheet's bottom edge.
  const mt::Decoded same = mt::repack(context, pieces, areas, row, {2}, {1, 100}, 0, 1e18);
  EXPECT_EQ(same.overflow, 0.0);
  EXPECT_EQ(same.layout.x, row.x);
  EXPECT_EQ(same.layout.y, row.y);

  // A target of 80 cuts piece 2 off; it goes on top of piece 0.
  const mt::Decoded shorter = mt::repack(context, pieces, areas, row, {}, {1, 80}, 0, 1e18);
  EXPECT_EQ(shorter.overflow, 0.0);
  EXPECT_EQ(shorter.layout.x, (std::vector<int64_t>{0, 30, 0}));
  EXPECT_EQ(shorter.layout.y, (std::vector<int64_t>{0, 0, 20}));

  // At 50 only one column is left: two pieces fit, one is left out.
  const mt::Decoded shortest = mt::repack(context, pieces, areas, row, {}, {1, 50}, 0, 1e18);
  EXPECT_EQ(shortest.overflow, 600.0);
  EXPECT_EQ(shortest.layout.placed, 2);
}

TEST(NestOptimiseParts, StripDepthTellsInsideFromOutsideAsPenetrationDoes) {
  // NFPs of generated shapes of up to 400 units and of one with many edges
  // (banded), probed on a grid over their boxes and on their vertices.
  const Instance inst = make_instance(41, 1, 6, 400, 20000, 800);
  std::vector<TestPart> parts = inst.parts;
  TestPart wavy{{0, 0, 400, 0}, 400, 300};
  for (int k = 40; k >= 0; --k) {
    wavy.xy.push_back(k * 10);
    wavy.xy.push_back(k % 2 == 0 ? 200 : 260);
  }
  parts.push_back(wavy);
  mt::NestContext context;
  for (const TestPart& part : parts) {
    mt::Path64 outline;
    for (size_t k = 0; k < part.xy.size(); k += 2) outline.push_back({part.xy[k], part.xy[k + 1]});
    context.parts.emplace_back(outline, part.width, part.height);
  }
  const auto count = static_cast<int32_t>(parts.size());
  for (int32_t a = 0; a < count; ++a) {
    for (int32_t b = 0; b < count; b += 3) {
      const mt::Paths64& nfp = mt::get_nfp(context, a, b);
      // The strip search's copy of the NFP, from a search of the two parts.
      const std::vector<int32_t> candidates{a, b};
      const std::vector<int32_t> starts{0, 1}, counts{1, 1};
      mt::PackResult two = mt::unplaced_layout(2);
      mt::record_placement(two, 0, a, 0, 0, 0);
      mt::record_placement(two, 1, b, 0, 0, 0);
      two.sheets = 1;
      const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 2};
      mt::StripState state = mt::start_strip(context, pieces, two, 1);
      int64_t lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
      for (const mt::Path64& path : nfp)
        for (const mt::Point64& v : path) {
          lo_x = std::min(lo_x, v.x);
          lo_y = std::min(lo_y, v.y);
          hi_x = std::max(hi_x, v.x);
          hi_y = std::max(hi_y, v.y);
        }
      std::vector<mt::Point64> probes;
      for (int64_t gx = lo_x - 3; gx <= hi_x + 3; gx += std::max<int64_t>(1, (hi_x - lo_x) / 37))
        for (int64_t gy = lo_y - 3; gy <= hi_y + 3; gy += std::max<int64_t>(1, (hi_y - lo_y) / 29))
          probes.push_back({gx, gy});
      for (const mt::Path64& path : nfp)
        for (const mt::Point64& v : path)
          for (const int64_t d : {-1, 0, 1}) probes.push_back({v.x + d, v.y - d});
      const mt::StripNfp& copy = mt::strip_nfp(state, a, b);
      for (const mt::Point64& t : probes) {
        const double exact = mt::penetration(nfp, t.x, t.y);
        const double fast = mt::strip_depth(copy, t.x, t.y);
        ASSERT_EQ(fast > 0, exact > 0) << a << " " << b << " at " << t.x << ", " << t.y;
        // Never shallower than the true depth: fewer edges are looked at.
        ASSERT_GE(fast, exact - 1e-9) << a << " " << b << " at " << t.x << ", " << t.y;
      }
    }
  }
}

TEST(NestOptimiseParts, TheStripSearchPacksFourRectanglesIntoTwoColumns) {
  // Four 30 by 20 rectangles (or 20 by 30 turned) in a row 120 long on a
  // strip 40 high: the shortest layout is two columns of two, 60 long.
  mt::NestContext context;
  rect_context(context, {{30, 20}, {20, 30}}, 1000, 40);
  const std::vector<int32_t> candidates{0, 1};
  const std::vector<int32_t> starts(4, 0), counts(4, 2);
  const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 4};
  const mt::PackResult row = layout_of({0, 0, 0, 0}, {0, 30, 60, 90}, {0, 0, 0, 0});
  mt::StripState state = mt::start_strip(context, pieces, row, 5);
  ASSERT_TRUE(state.usable);
  int64_t last = 120;
  for (int move = 0; move < 20000 && last > 60; ++move) {
    mt::PackResult layout;
    if (!mt::strip_step(state, layout)) continue;
    int64_t used = 0;
    for (size_t i = 0; i < 4; ++i) {
      const mt::NestPart& a = context.parts[static_cast<size_t>(layout.part[i])];
      used = std::max(used, layout.x[i] + a.width);
      EXPECT_LE(layout.y[i] + a.height, 40) << i;
      EXPECT_GE(std::min(layout.x[i], layout.y[i]), 0) << i;
      for (size_t j = i + 1; j < 4; ++j) {
        const mt::NestPart& b = context.parts[static_cast<size_t>(layout.part[j])];
        const bool apart = layout.x[i] + a.width <= layout.x[j] ||
                           layout.x[j] + b.width <= layout.x[i] ||
                           layout.y[i] + a.height <= layout.y[j] ||
                           layout.y[j] + b.height <= layout.y[i];
        EXPECT_TRUE(apart) << i << " and " << j << " at length " << used;
      }
    }
    EXPECT_LT(used, last);
    EXPECT_TRUE(mt::strip_layout_valid(context, layout, used, 0.0));
    last = used;
  }
  EXPECT_EQ(last, 60);
  // Nothing is shorter than the widest piece allows.
  EXPECT_EQ(state.least_length, 20);
}

TEST(NestOptimiseParts, ShortTriesFromTheBestLayoutKeepEveryLayoutValidAndShorter) {
  // Four 30 by 20 rectangles (or turned) and two 10 by 20 in a row 140
  // long on a strip 40 high; the shortest layout is 70 long. With little
  // patience and the smallest cut from the start, the search soon tries
  // short runs from its best layout, with
  // pieces of different shapes trading places, and goes on trying once
  // nothing shorter exists.
  mt::NestContext context;
  rect_context(context, {{30, 20}, {20, 30}, {10, 20}}, 1000, 40);
  const std::vector<int32_t> candidates{0, 1, 2};
  const std::vector<int32_t> starts{0, 0, 0, 0, 2, 2}, counts{2, 2, 2, 2, 1, 1};
  const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 6};
  const mt::PackResult row =
      layout_of({0, 0, 0, 0, 2, 2}, {0, 30, 60, 90, 120, 130}, {0, 0, 0, 0, 0, 0});
  mt::StripSchedule schedule;
  schedule.patience = 40;
  schedule.first_cut = schedule.least_cut;
  schedule.compress_tries = 5;
  mt::StripState state = mt::start_strip(context, pieces, row, 3, schedule);
  ASSERT_TRUE(state.usable);
  int64_t last = 140;
  bool tried = false;
  for (int move = 0; move < 20000; ++move) {
    mt::PackResult layout;
    const bool shorter = mt::strip_step(state, layout);
    tried = tried || state.tries >= 0;
    if (!shorter) continue;
    int64_t used = 0;
    for (size_t i = 0; i < 6; ++i)
      used = std::max(used, layout.x[i] + context.parts[static_cast<size_t>(layout.part[i])].width);
    EXPECT_LT(used, last);
    EXPECT_TRUE(mt::strip_layout_valid(context, layout, used, 0.0)) << "length " << used;
    last = used;
  }
  EXPECT_TRUE(tried);
  EXPECT_EQ(last, 70);
}

TEST(NestOptimiseParts, StripLayoutValidityIsExact) {
  mt::NestContext context;
  rect_context(context, {{30, 20}}, 100, 40);
  struct Case {
    const char* name;
    std::vector<int64_t> x, y;
    int64_t length;
    bool valid;
  };
  const Case cases[] = {
      {"side by side", {0, 30}, {0, 0}, 60, true},
      {"one unit into each other", {0, 29}, {0, 0}, 60, false},
      {"one unit past the length", {0, 31}, {0, 0}, 60, false},
      {"stacked", {0, 0}, {0, 20}, 30, true},
      {"above the strip", {0, 0}, {0, 21}, 30, false},
  };
  for (const Case& c : cases) {
    const mt::PackResult layout = layout_of({0, 0}, c.x, c.y);
    EXPECT_EQ(mt::strip_layout_valid(context, layout, c.length, 0.5), c.valid) << c.name;
  }
}

}  // namespace
