// The optimising nest. On a strip (one sheet holding everything) every
// search thread runs the overlap minimisation of optimiser_strip. Otherwise
// each keeps one candidate and a target a little shorter than the best
// layout so far; it changes the candidate one small step at a time
// (reordering pieces, fixing or freeing an alternative, changing the
// placement rule) and keeps a change when no more piece area is left out of
// the target than before. A candidate that leaves nothing out is a new best
// layout, and the target moves below it.
#include "nest/optimiser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "nest/optimiser_repack.h"
#include "nest/optimiser_strip.h"
#include "nest/placement_check.h"
#include "nest/random.h"

namespace mt {

namespace {

using Clock = std::chrono::steady_clock;

// The search's random numbers (splitmix64).
struct Random {
  uint64_t state;
  uint64_t next() {
    return splitmix64(state);
  }
  // Uniform in 0 .. n - 1; n > 0.
  size_t below(size_t n) {
    // The top 53 bits scaled: bias far below anything a search notices.
    return std::min(n - 1, static_cast<size_t>(unit() * static_cast<double>(n)));
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

// What all search threads share: the best layout and what made it, the
// evaluation count and the stop flag.
struct Shared {
  std::mutex mutex;
  PackResult best;
  LayoutSize best_size;
  Candidate best_candidate;
  uint64_t version = 0;  // counts improvements
  uint64_t candidate_version = 0;  // the improvement best_candidate made
  std::atomic<int64_t> evaluations{0};
  std::atomic<bool> stop{false};
  int64_t max_evaluations = 0;
  std::function<double()> clock;  // seconds since the search began
  double deadline = 0.0;          // in the clock's seconds
  bool timed = false;
};

// True once the search is over: asked to stop, or out of time.
bool over(Shared& shared) {
  if (shared.stop.load(std::memory_order_relaxed)) return true;
  if (shared.timed && shared.clock() >= shared.deadline) {
    shared.stop = true;
    return true;
  }
  return false;
}

// Takes one evaluation from the budget; false when the search is over.
bool take_evaluation(Shared& shared) {
  if (over(shared)) return false;
  const int64_t done = shared.evaluations.fetch_add(1, std::memory_order_relaxed);
  if (shared.max_evaluations > 0 && done >= shared.max_evaluations) {
    shared.stop = true;
    return false;
  }
  return true;
}

// Offers a complete layout, with the candidate it was decoded from (none
// when it came from repacking or the strip search: the best candidate stays
// as it was); true when it became the best.
bool offer(Shared& shared, NestContext& context, const Candidate* candidate,
           PackResult&& layout) {
  const LayoutSize size = layout_size(context, layout);
  // Every layout the search hands out passes the packer's exact test of
  // the outlines, whichever step found it. The first is the packer's own,
  // whose every placement passed it.
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.version > 0 && !(size < shared.best_size)) return false;
    first = shared.version == 0;
  }
  if (!first && !layout_clear(context, layout)) return false;
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (shared.version > 0 && !(size < shared.best_size)) return false;
  shared.best = std::move(layout);
  shared.best_size = size;
  ++shared.version;
  if (candidate != nullptr) {
    shared.best_candidate = *candidate;
    shared.candidate_version = shared.version;
  }
  return true;
}

// Everything a search thread needs to know about the job.
struct Job {
  NestContext& context;
  const PieceList& pieces;
  std::vector<double> areas;
  std::vector<int32_t> piece_part;   // first alternative, to tell identical pieces apart
  std::vector<int32_t> choices;      // number of alternatives per piece
  std::vector<int32_t> placeable;    // pieces with an alternative that fits a sheet
  int64_t narrowest = 0;             // smallest width of any placeable alternative
};

// The target just below `best`: its last sheet shortened by `step` of its
// used length (at least one unit); when that leaves no room for the
// narrowest piece, one sheet fewer at full length.
DecodeTarget target_below(const Job& job, const LayoutSize& best, double step) {
  const auto cut = std::max<int64_t>(
      1, static_cast<int64_t>(step * static_cast<double>(best.last_length)));
  const int64_t length = best.last_length - cut;
  if (length < job.narrowest && best.sheets > 1)
    return {best.sheets - 1, job.context.sheet_width};
  return {best.sheets, std::max<int64_t>(length, 0)};
}

bool same_piece(const Job& job, const Candidate& c, size_t a, size_t b) {
  const auto i = static_cast<size_t>(c.order[a]);
  const auto j = static_cast<size_t>(c.order[b]);
  return job.piece_part[i] == job.piece_part[j] && c.choice[i] == c.choice[j];
}

// One small random change of the candidate. `left_out` are pieces the
// candidate's layout could not place within the target.
void mutate(const Job& job, Random& random, Candidate& c, const std::vector<int32_t>& left_out) {
  const size_t n = c.order.size();
  if (n == 0) return;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const double pick = random.unit();
    if (pick < 0.35 && !left_out.empty()) {
      // A piece that found no room goes earlier, where there is room left.
      const int32_t piece = left_out[random.below(left_out.size())];
      const auto at = static_cast<size_t>(
          std::find(c.order.begin(), c.order.end(), piece) - c.order.begin());
      if (at == 0 || at >= n) continue;
      const size_t to = random.below(at);
      std::rotate(c.order.begin() + static_cast<std::ptrdiff_t>(to),
                  c.order.begin() + static_cast<std::ptrdiff_t>(at),
                  c.order.begin() + static_cast<std::ptrdiff_t>(at + 1));
      return;
    }
    if (pick < 0.7) {
      if (n < 2) continue;
      const size_t a = random.below(n);
      const size_t b = random.below(n);
      if (a == b || same_piece(job, c, a, b)) continue;
      std::swap(c.order[a], c.order[b]);
      return;
    }
    if (pick < 0.85) {
      if (n < 2) continue;
      const size_t from = random.below(n);
      const size_t to = random.below(n);
      if (from == to) continue;
      const int32_t piece = c.order[from];
      c.order.erase(c.order.begin() + static_cast<std::ptrdiff_t>(from));
      c.order.insert(c.order.begin() + static_cast<std::ptrdiff_t>(to), piece);
      return;
    }
    if (pick < 0.96) {
      const size_t i = random.below(n);
      const int32_t k = job.choices[i];
      if (k < 2) continue;
      const auto choice = static_cast<int32_t>(random.below(static_cast<size_t>(k) + 1)) - 1;
      if (choice == c.choice[i]) continue;
      c.choice[i] = choice;
      return;
    }
    static constexpr int32_t rules[] = {kRuleLowestTop, pack_smallest_area, kRuleLeftmostEnd,
                                      pack_lowest, pack_leftmost};
    const int32_t rule = rules[random.below(std::size(rules))];
    if (rule == c.rule) continue;
    c.rule = rule;
    return;
  }
}

std::vector<int32_t> pieces_left_out(const Job& job, const PackResult& layout) {
  std::vector<int32_t> out;
  for (const int32_t i : job.placeable)
    if (layout.part[static_cast<size_t>(i)] < 0) out.push_back(i);
  return out;
}

// Calls the caller's progress function; true when it asks to stop.
bool report(const OptimiseOptions& options, Shared& shared) {
  if (!options.progress) return false;
  OptimiseProgress progress;
  progress.evaluations = shared.evaluations.load();
  if (shared.max_evaluations > 0)
    progress.evaluations = std::min(progress.evaluations, shared.max_evaluations);
  progress.seconds = shared.clock();
  const std::lock_guard<std::mutex> lock(shared.mutex);
  progress.size = shared.best_size;
  progress.best = &shared.best;
  return options.progress(progress);
}

// The steps by which the target is set below the best, tried in turn when
// a target resists; after the last one the search restarts from the best.
constexpr double steps[] = {0.02, 0.01, 0.005, 0.0025, 0.001};

// Pieces to take out of a layout: one placed piece at random and up to five
// of its nearest neighbours on its sheet (by the centres of their boxes).
std::vector<int32_t> ruin(const Job& job, Random& random, const PackResult& layout) {
  std::vector<int32_t> placed;
  for (const int32_t i : job.placeable)
    if (layout.part[static_cast<size_t>(i)] >= 0) placed.push_back(i);
  if (placed.empty()) return {};
  auto centre = [&](int32_t i, int64_t& cx, int64_t& cy) {
    const auto at = static_cast<size_t>(i);
    const NestPart& part = job.context.parts[static_cast<size_t>(layout.part[at])];
    cx = layout.x[at] + part.width / 2;
    cy = layout.y[at] + part.height / 2;
  };
  const int32_t seed = placed[random.below(placed.size())];
  int64_t sx = 0, sy = 0;
  centre(seed, sx, sy);
  std::vector<std::pair<double, int32_t>> near;
  for (const int32_t i : placed) {
    if (i == seed || layout.sheet[static_cast<size_t>(i)] != layout.sheet[static_cast<size_t>(seed)])
      continue;
    int64_t cx = 0, cy = 0;
    centre(i, cx, cy);
    const double dx = static_cast<double>(cx - sx), dy = static_cast<double>(cy - sy);
    near.emplace_back(dx * dx + dy * dy, i);
  }
  const size_t more = std::min(near.size(), random.below(6));
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(more), near.end());
  std::vector<int32_t> out{seed};
  for (size_t k = 0; k < more; ++k) out.push_back(near[k].second);
  return out;
}

// Largest pieces first, each area tilted at random so that the order varies.
void tilted_area_order(const Job& job, Random& random, std::vector<int32_t>& order) {
  std::vector<std::pair<double, int32_t>> keyed;
  for (const int32_t i : order) {
    double area = 0;
    for (const int32_t p : piece_alternatives(job.pieces, i))
      area = std::max(area, job.areas[static_cast<size_t>(p)]);
    keyed.emplace_back(-area * (0.7 + 0.6 * random.unit()), i);
  }
  std::sort(keyed.begin(), keyed.end());
  for (size_t k = 0; k < order.size(); ++k) order[k] = keyed[k].second;
}

// Keeps the caller informed from the caller's thread: after an improvement
// and every 250 ms.
struct Reporter {
  const OptimiseOptions& options;
  Shared& shared;
  uint64_t reported_version = 0;
  double last = shared.clock();

  // True when the caller asks to stop.
  bool due() {
    const double now = shared.clock();
    uint64_t version = 0;
    {
      const std::lock_guard<std::mutex> lock(shared.mutex);
      version = shared.version;
      if (version == 0) return false;  // nothing to show yet
    }
    if (version == reported_version && now - last < 0.25) return false;
    reported_version = version;
    last = now;
    return report(options, shared);
  }
};

// The check a thread makes while it builds a layout: on the caller's thread
// the progress function is kept informed (and may stop the search), and
// every thread ends the layout once the search is over.
StopCheck stop_check(Shared& shared, Reporter* reporter) {
  return [&shared, reporter] {
    if (reporter != nullptr && reporter->due()) shared.stop = true;
    return over(shared);
  };
}

// How a search thread works on the current target: by changing the order
// in which the whole layout is packed, or by repacking a few pieces of it.
// The two take turns.
enum class Phase { reorder, repack };

Phase next_phase(Phase phase) { return phase == Phase::reorder ? Phase::repack : Phase::reorder; }

void search(const Job& job, Shared& shared, const OptimiseOptions& options, uint64_t seed,
            bool caller_thread, Phase phase) {
  Random random{seed};
  Reporter reporter{options, shared};
  const StopCheck halt = stop_check(shared, caller_thread ? &reporter : nullptr);
  if (caller_thread) {
    {
      const std::lock_guard<std::mutex> lock(shared.mutex);
      reporter.reported_version = shared.version;
    }
    if (report(options, shared)) shared.stop = true;
  }

  Candidate current;
  PackResult current_layout;  // repacking: the layout against the target
  LayoutSize best_size;
  uint64_t seen_version = 0;
  // The caller's thread keeps to its own best layout and never takes over
  // the helpers' (which only ever add to the result), so that more threads
  // never take away what one thread finds.
  const bool on_its_own = caller_thread;
  struct Own {
    PackResult layout;
    LayoutSize size;
    Candidate candidate;
    bool from_candidate = false;
    bool fresh = false;  // improved since the target was last set
  } own;
  if (on_its_own) {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    own.layout = shared.best;
    own.size = shared.best_size;
    own.candidate = shared.best_candidate;
    own.from_candidate = own.fresh = true;
  }
  // A layout that meets the target: offered as the best, and for the
  // caller's thread its own new best.
  auto improve = [&](const Candidate* candidate, PackResult&& layout) {
    if (on_its_own) {
      own.layout = layout;
      own.size = layout_size(job.context, layout);
      own.from_candidate = candidate != nullptr;
      if (candidate != nullptr) own.candidate = *candidate;
      own.fresh = true;
    }
    offer(shared, job.context, candidate, std::move(layout));
  };
  size_t step = 0;
  DecodeTarget target;
  double current_overflow = 0.0;
  double least_overflow = 0.0;  // the least seen against this target
  std::vector<int32_t> left_out;
  int64_t stale = 0;
  const auto placeable = static_cast<int64_t>(job.placeable.size());
  const int64_t patience = std::max<int64_t>(60, 3 * placeable);
  // Late acceptance: a change is kept when it leaves out no more than the
  // candidate did `history.size()` steps ago, which lets the search cross
  // from one plateau to the next.
  std::vector<double> history(static_cast<size_t>(std::max<int64_t>(20, placeable)));
  size_t tick = 0;
  static constexpr int32_t rules[] = {kRuleLowestTop, pack_smallest_area, kRuleLeftmostEnd,
                                      pack_lowest, pack_leftmost};

  // Moves the target below the best layout and measures the current state
  // against it.
  auto retarget = [&](const PackResult& best_layout) -> bool {
    target = target_below(job, best_size, steps[step]);
    if (!take_evaluation(shared)) return false;
    Decoded d = phase == Phase::reorder
                    ? decode_candidate(job.context, job.pieces, job.areas, current, target,
                                       std::numeric_limits<double>::max(), halt)
                    : repack(job.context, job.pieces, job.areas, best_layout, {}, target,
                             kRuleLowestTop, std::numeric_limits<double>::max(), halt);
    if (d.stopped) return false;  // the search ended while it was built
    current_overflow = d.overflow;
    least_overflow = d.overflow;
    std::fill(history.begin(), history.end(), d.overflow);
    left_out = pieces_left_out(job, d.layout);
    stale = 0;
    current_layout = d.layout;
    if (d.overflow == 0.0)
      improve(phase == Phase::reorder ? &current : nullptr, std::move(d.layout));
    return true;
  };

  // The target resists: aim closer to the best, or start over from a
  // shaken copy of it in the next way of working.
  auto resist = [&]() -> bool {
    step = (step + 1) % std::size(steps);
    PackResult best_layout;
    if (on_its_own) {
      best_layout = own.layout;
      if (step == 0) current = own.candidate;
    } else {
      const std::lock_guard<std::mutex> lock(shared.mutex);
      best_layout = shared.best;
      if (step == 0) current = shared.best_candidate;
    }
    if (step == 0) {
      phase = next_phase(phase);
      const std::vector<int32_t> none;
      for (int64_t k = 0; k < 2 + placeable / 8; ++k) mutate(job, random, current, none);
    }
    return retarget(best_layout);
  };

  while (!shared.stop.load(std::memory_order_relaxed)) {
    if (caller_thread && reporter.due()) {
      shared.stop = true;
      break;
    }
    if (on_its_own) {
      if (own.fresh) {
        own.fresh = false;
        best_size = own.size;
        if (own.from_candidate || current.order.empty()) current = own.candidate;
        if (!retarget(own.layout)) break;
        continue;
      }
    } else {
      std::unique_lock<std::mutex> lock(shared.mutex);
      if (shared.version != seen_version) {
        // Someone (perhaps this thread) found a better layout: continue
        // from it, against a target below it.
        seen_version = shared.version;
        best_size = shared.best_size;
        // A candidate that made the best layout is the place to go on from;
        // after a repacked best (or one of the strip search), the own
        // candidate is closer.
        if (shared.candidate_version == shared.version || current.order.empty())
          current = shared.best_candidate;
        const PackResult best_layout = shared.best;
        lock.unlock();
        if (!retarget(best_layout)) break;
        continue;
      }
    }

    Candidate next = current;
    std::vector<int32_t> order;
    int32_t rule = kRuleLowestTop;
    if (phase == Phase::reorder) {
      mutate(job, random, next, left_out);
    } else {
      order = ruin(job, random, current_layout);
      order.insert(order.end(), left_out.begin(), left_out.end());
      tilted_area_order(job, random, order);
      rule = rules[random.below(std::size(rules))];
    }
    if (!take_evaluation(shared)) break;
    double& past = history[tick++ % history.size()];
    const double limit = std::max(current_overflow, past);
    Decoded d = phase == Phase::reorder
                    ? decode_candidate(job.context, job.pieces, job.areas, next, target, limit,
                                       halt)
                    : repack(job.context, job.pieces, job.areas, current_layout, order, target,
                             rule, limit, halt);
    if (!d.stopped && d.overflow == 0.0) {
      current = std::move(next);
      improve(phase == Phase::reorder ? &current : nullptr, std::move(d.layout));
      continue;  // taken up at the top of the loop
    }
    if (!d.stopped) {
      current = std::move(next);
      current_overflow = d.overflow;
      left_out = pieces_left_out(job, d.layout);
      current_layout = std::move(d.layout);
    }
    past = current_overflow;
    if (current_overflow < least_overflow) {
      least_overflow = current_overflow;
      stale = 0;
    } else if (++stale > patience && !resist()) {
      break;
    }
  }
  if (caller_thread && reporter.reported_version != shared.version) report(options, shared);
}

// Overlap minimisation on a strip (see optimiser_strip.h). The caller's
// thread works from its own best layout only; a helper takes over the
// shared best whenever it is shorter than its own. Where the strip search
// cannot work (coordinates too large, nothing left to shorten), the thread
// goes on with the search over orders.
void strip_search(const Job& job, Shared& shared, const OptimiseOptions& options, uint64_t seed,
                  bool caller_thread) {
  Reporter reporter{options, shared};
  PackResult start;
  uint64_t seen_version = 0;
  {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    start = shared.best;
    seen_version = shared.version;
    reporter.reported_version = shared.version;
  }
  if (caller_thread && report(options, shared)) {
    shared.stop = true;
    return;
  }
  Random random{seed};
  StripState strip = start_strip(job.context, job.pieces, start, random.next());
  int64_t moves = 0;
  while (strip.usable && !shared.stop.load(std::memory_order_relaxed)) {
    if (caller_thread && reporter.due()) {
      shared.stop = true;
      break;
    }
    if (!caller_thread && (++moves & 255) == 0) {
      std::unique_lock<std::mutex> lock(shared.mutex);
      if (shared.version != seen_version) {
        seen_version = shared.version;
        if (shared.best_size.last_length < strip.best_length) {
          const PackResult best = shared.best;
          lock.unlock();
          adopt_strip_layout(strip, best);
        }
      }
    }
    if (!take_evaluation(shared)) break;
    PackResult layout;
    if (strip_step(strip, layout)) offer(shared, job.context, nullptr, std::move(layout));
  }
  if (!strip.usable && !shared.stop.load(std::memory_order_relaxed)) {
    search(job, shared, options, random.next(), caller_thread, Phase::reorder);
    return;
  }
  if (caller_thread && reporter.reported_version != shared.version) report(options, shared);
}

// True when the best layout is one sheet holding every placeable piece:
// a strip, whose used length the overlap minimisation shortens.
bool strip_job(const Job& job, const Shared& shared) {
  return shared.best.sheets == 1 &&
         shared.best.placed == static_cast<int32_t>(job.placeable.size());
}

Job make_job(NestContext& context, const PieceList& pieces) {
  Job job{context, pieces, part_areas(context), {}, {}, {}, 0};
  const auto n = static_cast<size_t>(pieces.n);
  job.piece_part.assign(n, -1);
  job.choices.assign(n, 0);
  job.narrowest = std::numeric_limits<int64_t>::max();
  for (int32_t i = 0; i < pieces.n; ++i) {
    const std::span<const int32_t> alternatives = piece_alternatives(pieces, i);
    const auto at = static_cast<size_t>(i);
    job.choices[at] = static_cast<int32_t>(alternatives.size());
    if (!alternatives.empty()) job.piece_part[at] = alternatives[0];
    bool fits = false;
    for (const int32_t p : alternatives) {
      const NestPart& part = context.parts[static_cast<size_t>(p)];
      if (part.width > context.sheet_width || part.height > context.sheet_height) continue;
      fits = true;
      job.narrowest = std::min(job.narrowest, part.width);
    }
    if (fits) job.placeable.push_back(i);
  }
  if (job.placeable.empty()) job.narrowest = 0;
  return job;
}

// The caller's order and the order by decreasing area (larger pieces first
// leave the small ones to fill the gaps).
std::vector<std::vector<int32_t>> start_orders(const Job& job) {
  std::vector<int32_t> given(static_cast<size_t>(job.pieces.n));
  for (size_t i = 0; i < given.size(); ++i) given[i] = static_cast<int32_t>(i);
  std::vector<double> area(given.size(), 0.0);
  for (int32_t i = 0; i < job.pieces.n; ++i)
    for (const int32_t p : piece_alternatives(job.pieces, i))
      area[static_cast<size_t>(i)] =
          std::max(area[static_cast<size_t>(i)], job.areas[static_cast<size_t>(p)]);
  std::vector<int32_t> by_area = given;
  std::stable_sort(by_area.begin(), by_area.end(), [&](int32_t a, int32_t b) {
    return area[static_cast<size_t>(a)] > area[static_cast<size_t>(b)];
  });
  return {given, by_area};
}

// nfp_pack of the pieces taken in `order`, reported by piece.
PackResult pack_in_order(NestContext& context, const PieceList& pieces,
                         const std::vector<int32_t>& order, int32_t mode, const StopCheck& stop) {
  std::vector<int32_t> starts, counts;
  for (const int32_t i : order) {
    starts.push_back(pieces.starts[i]);
    counts.push_back(pieces.counts[i]);
  }
  const PieceList ordered{pieces.candidates, starts.data(), counts.data(), pieces.n};
  const PackResult packed = nfp_pack(context, ordered, mode, stop);
  PackResult result = packed;
  for (size_t k = 0; k < order.size(); ++k) {
    const auto i = static_cast<size_t>(order[k]);
    result.part[i] = packed.part[k];
    result.sheet[i] = packed.sheet[k];
    result.x[i] = packed.x[k];
    result.y[i] = packed.y[k];
  }
  return result;
}

}  // namespace

int32_t usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

int32_t search_threads(int32_t requested) {
  if (requested > 0) return requested;
  return std::clamp(usable_cpus(), 1, kMaxSearchThreads);
}

PackResult optimise_layout(NestContext& context, const PieceList& pieces,
                           const OptimiseOptions& options) {
  const Job job = make_job(context, pieces);
  Shared shared;
  shared.max_evaluations = options.max_evaluations;
  if (options.clock) {
    shared.clock = options.clock;
  } else {
    const Clock::time_point started = Clock::now();
    shared.clock = [started] {
      return std::chrono::duration<double>(Clock::now() - started).count();
    };
  }
  if (options.seconds > 0) {
    shared.timed = true;
    shared.deadline = std::min(options.seconds, 1e9);
  }

  // The starting packs. The first always runs to its end, so that there is
  // a valid layout to return however early the search ends, and is reported
  // at once; the others end as soon as the search is over (an unfinished
  // one counts for nothing), and meanwhile the caller hears about them as
  // during the search.
  {
    Reporter reporter{options, shared};
    const StopCheck halt = stop_check(shared, &reporter);
    bool first = true;
    for (const std::vector<int32_t>& order : start_orders(job)) {
      for (const int32_t rule : {pack_leftmost, pack_smallest_area, pack_lowest, pack_lowest_top}) {
        if (!first && over(shared)) break;
        Candidate c{order, std::vector<int32_t>(static_cast<size_t>(pieces.n), kAnyAlternative),
                    rule};
        shared.evaluations.fetch_add(1, std::memory_order_relaxed);
        PackResult layout = pack_in_order(context, pieces, order, rule, first ? StopCheck{} : halt);
        if (!first && shared.stop.load()) break;
        offer(shared, context, &c, std::move(layout));
        if (first && options.progress && report(options, shared)) shared.stop = true;
        if (first) reporter.reported_version = shared.version;
        first = false;
      }
    }
    if (job.placeable.empty() || shared.stop.load()) {
      if (reporter.reported_version != shared.version) report(options, shared);
      return std::move(shared.best);
    }
  }

  const int32_t threads = search_threads(options.threads);
  Random seeds{options.seed};
  std::vector<uint64_t> thread_seeds;
  for (int32_t t = 0; t < threads; ++t) thread_seeds.push_back(seeds.next());

  const bool strip = strip_job(job, shared);
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
  for (int32_t t = 1; t < threads; ++t) {
    helpers.emplace_back([&, t] {
      try {
        const uint64_t seed = thread_seeds[static_cast<size_t>(t)];
        if (strip) {
          strip_search(job, shared, OptimiseOptions{}, seed, false);
        } else {
          static constexpr Phase roles[] = {Phase::reorder, Phase::repack};
          search(job, shared, OptimiseOptions{}, seed, false, roles[t % 2]);
        }
      } catch (...) {
        failures[static_cast<size_t>(t)] = std::current_exception();
        shared.stop = true;
      }
    });
  }
  try {
    if (strip)
      strip_search(job, shared, options, thread_seeds[0], true);
    else
      search(job, shared, options, thread_seeds[0], true, Phase::reorder);
  } catch (...) {
    failures[0] = std::current_exception();
  }
  shared.stop = true;
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return std::move(shared.best);
}

}  // namespace mt
