// Prints the density table of the optimising nest on the nesting-benchmark
// strips: one packing pass as `moltra nest` does it, the search for each
// time budget on one thread and on all, and the best published density.
// Density = part area / (strip height x used length), in %.
//
// Usage: optimiser_table [--data DIR] [--seconds 10,60] [--threads 1,0]
//                        [--only NAME,...] [--seed N]
// --threads 0 stands for one thread per CPU the process may use, as in the
// library.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "moltracore.h"
#include "nest_job.h"
#include "nest_shapes.h"

namespace {

struct Reference {
  const char* name;
  double density;  // best published layout, %
};

// Each name is also the file name, without .json, that main looks up in the data directory, and
// the order here is the order of the table rows.
const Reference references[] = {
    {"albano", 89.8}, {"blaz1", 86.2},   {"dagli", 90.2},   {"fu", 92.4},     {"jakobs1", 89.2},
    {"jakobs2", 87.7}, {"mao", 86.9},    {"marques", 92.0}, {"shapes0", 70.0}, {"shapes1", 76.7},
    {"shirts", 90.9}, {"swim", 79.8},    {"trousers", 92.6},
};

// One instance as the engine takes it, in the tool's units and order.
struct Strip {
  // Variant v has counts[v] points, stored as x, y pairs from points[2 * offsets[v]] on. widths,
  // heights and areas use the same index v.
  std::vector<int64_t> points, widths, heights;
  std::vector<int32_t> offsets, counts;
  // candidates lists variant indices grouped by part. starts and alternatives have one entry per
  // piece, and copies of a part refer to the same range of candidates.
  std::vector<int32_t> candidates, starts, alternatives;  // per piece
  std::vector<double> areas;                              // per variant
  int64_t length = 0, height = 0;
};

// Flattens the variants of every part first, noting where each part's range begins, then expands
// quantities into pieces that point back to those ranges.
Strip load_strip(const std::string& path) {
  const moltra::NestJob job = moltra::read_nest_job(path, {});
  Strip s;
  s.height = moltra::sheet_extent(*job.sheet_height, job.scale, "strip height", path);
  std::vector<int32_t> part_start, part_count;
  std::vector<double> part_area;
  double side_by_side = 0;
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p) {
    // Taken before the part's variants are added: if the first part has 4 variants, the second
    // starts at 4.
    part_start.push_back(static_cast<int32_t>(s.candidates.size()));
    int64_t widest = 0;
    double area = 0;
    const std::vector<moltra::PartVariant> variants = moltra::make_variants(job, p);
    part_count.push_back(static_cast<int32_t>(variants.size()));
    for (const moltra::PartVariant& v : variants) {
      // The sizes of widths and points serve as the next variant index and point offset, so these
      // lines must run before the pushes below.
      s.candidates.push_back(static_cast<int32_t>(s.widths.size()));
      s.offsets.push_back(static_cast<int32_t>(s.points.size() / 2));
      s.counts.push_back(static_cast<int32_t>(v.outline.size()));
      for (const moltra::Point64& q : v.outline) {
        s.points.push_back(q.x);
        s.points.push_back(q.y);
      }
      s.widths.push_back(v.width);
      s.heights.push_back(v.height);
      s.areas.push_back(v.area);
      widest = std::max(widest, v.width);
      // The largest variant area stands for the whole part when the pieces are sorted.
      area = std::max(area, v.area);
    }
    part_area.push_back(area);
    // Adds up the length needed to lay all pieces in one row at their widest. Two pieces of 300
    // and one of 500 give 1100, so a single strip of that length can hold everything.
    side_by_side += static_cast<double>(widest) *
                    static_cast<double>(job.parts[static_cast<size_t>(p)].quantity);
  }
  // A job without pieces would give length 0; the strip is kept at least 1 long.
  s.length = std::max<int64_t>(1, static_cast<int64_t>(side_by_side));
  // Pieces largest first, as `moltra nest` orders them.
  std::vector<int> parts;
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p)
    for (int64_t k = 0; k < job.parts[static_cast<size_t>(p)].quantity; ++k) parts.push_back(p);
  // The stable sort keeps pieces of equal area in job order, so copies of a part stay together and
  // the input order is the same on every run.
  std::stable_sort(parts.begin(), parts.end(), [&](int a, int b) {
    return part_area[static_cast<size_t>(a)] > part_area[static_cast<size_t>(b)];
  });
  for (const int p : parts) {
    s.starts.push_back(part_start[static_cast<size_t>(p)]);
    s.alternatives.push_back(part_count[static_cast<size_t>(p)]);
  }
  return s;
}

struct Outcome {
  double density = 0;  // %, 0 when the layout is not one complete strip
  int64_t evaluations = 0;
};

// Progress callback for mt_nest_optimise. user must point to an int64_t that outlives the call;
// each report overwrites it, so it ends up holding the last count reported.
int32_t count_evaluations(void* user, int64_t evaluations, double, int32_t, int64_t, int32_t,
                          const int32_t*, const int32_t*, const int64_t*, const int64_t*) {
  *static_cast<int64_t*>(user) = evaluations;
  return 0;
}

// A fresh context each time, so that computing the NFPs counts in the time.
Outcome run(const Strip& s, double seconds, int32_t threads, int64_t seed) {
  // With seconds above 0 this runs the timed search, otherwise a single packing pass that uses
  // neither threads nor seed.
  mt_nest* nest = mt_nest_create(s.points.data(), s.offsets.data(), s.counts.data(),
                                 s.widths.data(), s.heights.data(),
                                 static_cast<int32_t>(s.widths.size()), s.length, s.height);
  if (nest == nullptr) throw std::runtime_error("mt_nest_create failed");
  const size_t n = s.starts.size();
  std::vector<int32_t> part(n), sheet(n);
  std::vector<int64_t> x(n), y(n);
  int32_t placed = 0, sheets = 0;
  // The single pass gets no callback, so its count stays at 1, for the one layout it makes.
  int64_t evaluations = 1;
  const auto count = static_cast<int32_t>(n);
  const int32_t rc =
      seconds > 0
          ? mt_nest_optimise(nest, s.candidates.data(), s.starts.data(), s.alternatives.data(),
                             count, seconds, 0, seed, threads, count_evaluations, &evaluations,
                             part.data(), sheet.data(), x.data(), y.data(), &placed, &sheets)
          : mt_nest_pack(nest, s.candidates.data(), s.starts.data(), s.alternatives.data(), count,
                         3, part.data(), sheet.data(), x.data(), y.data(), &placed, &sheets);
  // The results are in the local vectors by now, so the context can go before the early return
  // below.
  mt_nest_destroy(nest);
  if (rc != count || sheets != 1) return {0, evaluations};
  int64_t used = 0;
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    // part[i] is the index of the variant chosen for the piece, not of the part, so it indexes
    // widths and areas directly.
    const auto p = static_cast<size_t>(part[i]);
    // The used length is the furthest right edge: a piece at x = 700 with width 300 reaches 1000.
    used = std::max(used, x[i] + s.widths[p]);
    area += s.areas[p];
  }
  // An area of 450000 on a strip 1000 high with 600 used gives 100 * 450000 / 600000 = 75 %.
  return {100.0 * area / (static_cast<double>(s.height) * static_cast<double>(used)), evaluations};
}

// Splits at commas and drops empty entries: "10,,60," gives "10" and "60". Without a further comma
// the end of the text closes the last entry.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

const char* const usage =
    "usage: optimiser_table [--data DIR] [--seconds 10,60] [--threads 1,0]\n"
    "                       [--only NAME,...] [--seed N]\n"
    "Prints the density of the optimising nest on the nesting-benchmark strips:\n"
    "one packing pass, then the search for each time budget (--seconds) and\n"
    "thread count (--threads; 0: one per CPU the process may use), beside the\n"
    "best published density. --only limits it to the named instances; --seed\n"
    "starts the search's pseudo-random sequence (default 1). The default table\n"
    "runs 13 instances for 10 s and 60 s at each thread count: about 30 minutes.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string data = MT_SHARED_DATA_DIR "/esicup/json";
  std::vector<double> budgets{10, 60};
  std::vector<int32_t> thread_counts{1, 0};
  std::vector<std::string> only;
  int64_t seed = 1;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "optimiser_table: %s needs a value\n%s", option.c_str(), usage);
      return 2;
    }
    const std::string value = argv[i + 1];
    if (option == "--data") {
      data = value;
    } else if (option == "--seconds") {
      budgets.clear();
      for (const std::string& b : split(value)) budgets.push_back(std::atof(b.c_str()));
    } else if (option == "--threads") {
      thread_counts.clear();
      for (const std::string& t : split(value)) thread_counts.push_back(std::atoi(t.c_str()));
    } else if (option == "--only") {
      only = split(value);
    } else if (option == "--seed") {
      seed = std::atoll(value.c_str());
    } else {
      std::fprintf(stderr, "optimiser_table: unknown option %s\n%s", option.c_str(), usage);
      return 2;
    }
  }
  for (const int32_t t : thread_counts) {
    if (t < 0 || t > MT_NEST_MAX_THREADS) {
      std::fprintf(stderr, "optimiser_table: thread counts are 0 to %d\n", MT_NEST_MAX_THREADS);
      return 2;
    }
  }

  std::printf("| instance | today |");
  for (const int32_t t : thread_counts)
    for (const double b : budgets) {
      if (t == 0)
        std::printf(" %g s, all CPUs |", b);
      else
        std::printf(" %g s, %d thread%s |", b, t, t == 1 ? "" : "s");
    }
  std::printf(" reference | 93 %% of it | 97 %% of it |\n|---|---|");
  for (size_t k = 0; k < thread_counts.size() * budgets.size(); ++k) std::printf("---|");
  std::printf("---|---|---|\n");
  std::fflush(stdout);

  for (const Reference& ref : references) {
    if (!only.empty() && std::find(only.begin(), only.end(), ref.name) == only.end()) continue;
    try {
      const Strip s = load_strip(data + "/" + ref.name + ".json");
      std::printf("| %s | %.1f |", ref.name, run(s, 0, 1, seed).density);
      std::fflush(stdout);
      for (const int32_t t : thread_counts) {
        for (const double b : budgets) {
          const Outcome o = run(s, b, t, seed);
          std::printf(" %.1f (%lld) |", o.density, static_cast<long long>(o.evaluations));
          std::fflush(stdout);
        }
      }
      std::printf(" %.1f | %.1f | %.1f |\n", ref.density, 0.93 * ref.density,
                  0.97 * ref.density);
    } catch (const std::exception& e) {
      std::printf(" %s |\n", e.what());
    }
    std::fflush(stdout);
  }
  std::printf("\nIn brackets: layouts evaluated. Densities of layouts that are not one strip "
              "holding every piece show as 0.0.\n");
  return 0;
}
