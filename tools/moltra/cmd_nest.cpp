// moltra nest JOB.json: nests the parts of a job on sheets through the nest
// context exports, and writes the placements, a summary and a picture.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "json_output.h"
#include "moltracore.h"
#include "nest_job.h"
#include "nest_shapes.h"
#include "nest_toolpath.h"
#include "numbers.h"
#include "pdf_writer.h"
#include "progress.h"
#include "svg_writer.h"

namespace moltra {

namespace {

const char* const nest_usage =
    "moltra nest JOB.json [--mode N] [--compact PASSES] [--svg OUT.svg] [--out OUT.json] "
    "[--sheet-width W] [--sheet-height H] [--scale S] [--order area|input] "
    "[--time SECONDS [--seed N] [--threads T]] [--svg-per-sheet] [--pdf OUT.pdf [--date YYYY-MM-DD]]";

// One copy of a part to be placed.
struct Piece {
  int part = 0;
  int64_t copy = 0;
};

// What the nest context is made of: every variant of every job part, and
// per job part the range of candidates (variant indexes) a piece may use.
struct EngineParts {
  std::vector<PartVariant> variants;
  std::vector<int32_t> candidates, part_start, part_count;
  std::vector<PieceSizes> sizes;  // per job part, its variants' sizes and copies
};

// Where the engine put each piece (part -1: not placed).
struct Layout {
  std::vector<int32_t> part, sheet;
  std::vector<int64_t> x, y;
  int32_t placed = 0, sheets = 0;
  double seconds = 0;
};

// Per sheet: pieces, the parts' area and the length used (engine units).
struct SheetTotals {
  std::vector<int> pieces;
  std::vector<double> area;
  std::vector<int64_t> length;
};

// The optimising search instead of one packing pass (--time).
struct SearchSettings {
  double seconds = 0;  // 0: pack once
  int64_t seed = 0;
  int32_t threads = 1;
  int64_t sheet_width = 0, sheet_height = 0;  // for the utilisation on the progress line
  const std::vector<double>* areas = nullptr;  // per variant
  double scale = 1;
  bool strip = false;
  Progress* progress = nullptr;  // the progress line, which shows the best so far
};

// Set by Ctrl-C while the search runs; the search then stops and the best
// layout so far is written as usual.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) { interrupted = 1; }

// Puts the best layout so far on the progress line (shown on a terminal
// only) and stops the search after Ctrl-C.
extern "C" int32_t on_progress(void* user, int64_t evaluations, double, int32_t sheets,
                               int64_t length, int32_t n, const int32_t* part, const int32_t*,
                               const int64_t*, const int64_t*) {
  const auto& settings = *static_cast<const SearchSettings*>(user);
  double area = 0;
  for (int32_t i = 0; i < n; ++i)
    if (part[i] >= 0) area += (*settings.areas)[static_cast<size_t>(part[i])];
  // Material used: the full sheets before the last and the last one's length.
  double used = static_cast<double>(settings.sheet_height) *
                (static_cast<double>(std::max(sheets - 1, 0)) *
                     static_cast<double>(settings.sheet_width) +
                 static_cast<double>(length));
  std::string best = settings.strip && sheets == 1
                         ? "length " + shortest_text(static_cast<double>(length) / settings.scale)
                         : std::to_string(sheets) + " sheets, the last " +
                               shortest_text(static_cast<double>(length) / settings.scale) +
                               " long";
  settings.progress->stage("searching: best " + best + ", utilisation " +
                           fixed_text(used > 0 ? 100.0 * area / used : 0.0, 1) + "%, " +
                           std::to_string(evaluations) + " layouts tried");
  return interrupted ? 1 : 0;
}

// The CPUs this process may run on (its affinity, as taskset or a job
// scheduler sets it), else the machine's hardware threads; at least 1.
int64_t usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0)
    return std::popcount(static_cast<unsigned long long>(process));
#endif
  return std::max<int64_t>(1, std::thread::hardware_concurrency());
}

struct NestDestroy {
  void operator()(mt_nest* nest) const { mt_nest_destroy(nest); }
};

EngineParts engine_parts(const NestJob& job) {
  EngineParts ep;
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p) {
    std::vector<PartVariant> own = make_variants(job, p);
    ep.part_start.push_back(static_cast<int32_t>(ep.candidates.size()));
    ep.part_count.push_back(static_cast<int32_t>(own.size()));
    PieceSizes sizes;
    sizes.copies = job.parts[static_cast<size_t>(p)].quantity;
    for (PartVariant& v : own) {
      sizes.variants.emplace_back(static_cast<double>(v.width), static_cast<double>(v.height));
      ep.candidates.push_back(static_cast<int32_t>(ep.variants.size()));
      ep.variants.push_back(std::move(v));
    }
    ep.sizes.push_back(std::move(sizes));
    if (ep.variants.size() > 1000000) fail_input(job.file + ": too many part variants");
  }
  return ep;
}

std::vector<Piece> make_pieces(const NestJob& job, const EngineParts& ep, bool by_area) {
  std::vector<Piece> pieces;
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p) {
    for (int64_t k = 0; k < job.parts[static_cast<size_t>(p)].quantity; ++k) {
      pieces.push_back({p, k});
      if (pieces.size() > 10000000) fail_input(job.file + ": too many pieces");
    }
  }
  if (by_area) {
    // Large parts first leave the small ones to fill the gaps.
    std::vector<double> part_area(job.parts.size(), 0.0);
    for (const PartVariant& v : ep.variants) {
      double& a = part_area[static_cast<size_t>(v.part)];
      a = std::max(a, v.area);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
      return part_area[static_cast<size_t>(a.part)] > part_area[static_cast<size_t>(b.part)];
    });
  }
  return pieces;
}

// Clearances of the layout in engine units.
struct Gaps {
  int64_t spacing = 0, margin = 0;
};

// A nest context of the variants, with x and y exchanged when `swapped`
// (outlines mirrored across the diagonal, their order reversed so that they
// keep running counter-clockwise).
std::unique_ptr<mt_nest, NestDestroy> make_context(const EngineParts& ep, int64_t sheet_w,
                                                   int64_t sheet_h, const Gaps& gaps,
                                                   bool swapped) {
  std::vector<int64_t> points, widths, heights;
  std::vector<int32_t> offsets, counts;
  for (const PartVariant& v : ep.variants) {
    if (points.size() / 2 + v.outline.size() > static_cast<size_t>(INT32_MAX))
      fail_input("outlines have too many points");
    offsets.push_back(static_cast<int32_t>(points.size() / 2));
    counts.push_back(static_cast<int32_t>(v.outline.size()));
    for (size_t k = 0; k < v.outline.size(); ++k) {
      const Point64& p = swapped ? v.outline[v.outline.size() - 1 - k] : v.outline[k];
      points.push_back(swapped ? p.y : p.x);
      points.push_back(swapped ? p.x : p.y);
    }
    widths.push_back(swapped ? v.height : v.width);
    heights.push_back(swapped ? v.width : v.height);
  }
  const auto n = static_cast<int32_t>(ep.variants.size());
  const int64_t w = swapped ? sheet_h : sheet_w;
  const int64_t h = swapped ? sheet_w : sheet_h;
  const bool spaced = gaps.spacing > 0 || gaps.margin > 0;
  std::unique_ptr<mt_nest, NestDestroy> nest(
      spaced ? mt_nest_create_spaced(points.data(), offsets.data(), counts.data(), widths.data(),
                                     heights.data(), n, w, h, gaps.spacing, gaps.margin)
             : mt_nest_create(points.data(), offsets.data(), counts.data(), widths.data(),
                              heights.data(), n, w, h));
  if (!nest)
    throw CliError(exit_library, std::string("library call ") +
                                     (spaced ? "mt_nest_create_spaced" : "mt_nest_create") +
                                     " failed: no nest context");
  return nest;
}

// Creates the context, packs, compacts when asked, and checks every answer
// before it is used as an index. On a strip, compaction works on the job
// with x and y exchanged, so that it moves pieces towards the strip's start
// first (then down) and never lengthens the strip.
Layout run_engine(const EngineParts& ep, const std::vector<Piece>& pieces, int64_t sheet_w,
                  int64_t sheet_h, int32_t mode, int32_t passes, const SearchSettings& search,
                  const Gaps& gaps, bool strip) {

  Layout layout;
  // A job without pieces has an empty layout on no sheet; the engine has
  // nothing to do.
  if (pieces.empty()) return layout;
  auto started = std::chrono::steady_clock::now();
  // With --time the search's progress function puts the best layout so far
  // on the line.
  Progress progress("nest");
  progress.stage((search.seconds > 0 ? "searching " : "packing ") + std::to_string(pieces.size()) +
                 " pieces");
  std::unique_ptr<mt_nest, NestDestroy> nest = make_context(ep, sheet_w, sheet_h, gaps, false);

  size_t n = pieces.size();
  std::vector<int32_t> starts(n), alt_counts(n);
  for (size_t i = 0; i < n; ++i) {
    starts[i] = ep.part_start[static_cast<size_t>(pieces[i].part)];
    alt_counts[i] = ep.part_count[static_cast<size_t>(pieces[i].part)];
  }
  layout.part.assign(n, -1);
  layout.sheet.assign(n, 0);
  layout.x.assign(n, 0);
  layout.y.assign(n, 0);
  auto count = static_cast<int32_t>(n);
  int32_t rc = 0;
  if (search.seconds > 0) {
    SearchSettings settings = search;
    settings.progress = &progress;
    interrupted = 0;
    auto previous = std::signal(SIGINT, on_interrupt);
    rc = mt_nest_optimise(nest.get(), ep.candidates.data(), starts.data(), alt_counts.data(), count,
                          search.seconds, 0, search.seed, search.threads, on_progress,
                          &settings, layout.part.data(),
                          layout.sheet.data(), layout.x.data(), layout.y.data(), &layout.placed,
                          &layout.sheets);
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    if (rc < 0) fail_library("mt_nest_optimise", rc);
  } else {
    rc = mt_nest_pack(nest.get(), ep.candidates.data(), starts.data(), alt_counts.data(), count,
                      mode, layout.part.data(), layout.sheet.data(), layout.x.data(),
                      layout.y.data(), &layout.placed, &layout.sheets);
    if (rc < 0) fail_library("mt_nest_pack", rc);
  }
  if (passes > 0 && n > 0) {
    progress.stage(std::to_string(layout.placed) + " of " + std::to_string(n) + " pieces on " +
                   std::to_string(layout.sheets) + " sheets; compacting");
    std::vector<int64_t> moved_x(n), moved_y(n);
    if (strip) {
      nest.reset();
      nest = make_context(ep, sheet_w, sheet_h, gaps, true);
      rc = mt_nest_compact(nest.get(), layout.part.data(), layout.sheet.data(), layout.y.data(),
                           layout.x.data(), count, passes, moved_y.data(), moved_x.data());
    } else {
      rc = mt_nest_compact(nest.get(), layout.part.data(), layout.sheet.data(), layout.x.data(),
                           layout.y.data(), count, passes, moved_x.data(), moved_y.data());
    }
    if (rc < 0) fail_library("mt_nest_compact", rc);
    layout.x = std::move(moved_x);
    layout.y = std::move(moved_y);
  }
  nest.reset();
  progress.finish();
  layout.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  int32_t placed = 0;
  bool sane = layout.sheets >= 0 && layout.sheets <= count;
  for (size_t i = 0; sane && i < n; ++i) {
    int32_t v = layout.part[i];
    if (v < 0) continue;
    ++placed;
    auto first = ep.candidates.begin() + starts[i];
    auto last = first + alt_counts[i];
    sane = std::find(first, last, v) != last && layout.sheet[i] >= 0 &&
           layout.sheet[i] < layout.sheets;
  }
  if (!sane || placed != layout.placed)
    throw CliError(exit_library, "library call mt_nest_pack returned an impossible layout");
  return layout;
}

SheetTotals sheet_totals(const EngineParts& ep, const Layout& layout) {
  auto count = static_cast<size_t>(layout.sheets);
  SheetTotals t{std::vector<int>(count, 0), std::vector<double>(count, 0.0),
                std::vector<int64_t>(count, 0)};
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0) continue;
    const PartVariant& v = ep.variants[static_cast<size_t>(layout.part[i])];
    auto s = static_cast<size_t>(layout.sheet[i]);
    t.pieces[s] += 1;
    t.area[s] += v.area;
    t.length[s] = std::max(t.length[s], layout.x[i] + v.width);
  }
  return t;
}

// Placed outline of variant v at (x, y), in job units.
std::vector<std::pair<double, double>> placed_outline(const PartVariant& v, int64_t x, int64_t y,
                                                      double scale) {
  std::vector<std::pair<double, double>> pts;
  pts.reserve(v.outline.size());
  for (const Point64& p : v.outline)
    pts.emplace_back(static_cast<double>(p.x + x) / scale, static_cast<double>(p.y + y) / scale);
  return pts;
}

std::string percent(double fraction) { return fixed_text(fraction * 100.0, 1) + "%"; }

// Checks the options of the pictures; returns the date of the PDF's title
// blocks: --date, else the day it is written.
std::string picture_options(const Args& args) {
  if (args.has("--svg-per-sheet") && !args.has("--svg"))
    fail_usage("nest: --svg-per-sheet needs --svg OUT.svg (the files are OUT-sheet1.svg, ...)");
  if (args.has("--svg-per-sheet") && *args.text("--svg") == "-")
    fail_usage("nest: --svg-per-sheet writes one file per sheet: give --svg a file name, not '-'");
  if (args.has("--date") && !args.has("--pdf")) fail_usage("nest: --date needs --pdf");
  if (!args.has("--pdf")) return {};
  if (!pdf_available())
    fail_usage("nest: --pdf is not available: this moltra was built without cairo (libcairo2-dev)");
  for (const char* other : {"--out", "--svg"})
    if (args.has(other) && *args.text(other) == *args.text("--pdf"))
      fail_usage(std::string("nest: ") + other + " and --pdf name the same file");
  if (auto given = args.text("--date")) {
    const std::string& d = *given;
    auto digits = [&](size_t from, size_t count) {
      int value = 0;
      for (size_t i = from; i < from + count; ++i) {
        if (d[i] < '0' || d[i] > '9') return -1;
        value = value * 10 + (d[i] - '0');
      }
      return value;
    };
    int year = d.size() == 10 && d[4] == '-' && d[7] == '-' ? digits(0, 4) : -1;
    int month = year >= 0 ? digits(5, 2) : -1, day = year >= 0 ? digits(8, 2) : -1;
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days[month - 1] ||
        (month == 2 && day == 29 && !leap))
      fail_usage("nest: --date: not a date YYYY-MM-DD: '" + d + "'");
    return d;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The path with the suffix before its extension: out.svg, "-sheet2" ->
// out-sheet2.svg.
std::string with_suffix(const std::string& path, const std::string& suffix) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    dot = path.size();
  return path.substr(0, dot) + suffix + path.substr(dot);
}

// "turned 90, mirrored" for a variant, or empty.
std::string turn_text(const PartVariant& v) {
  std::string turn = v.rotation != 0 ? "turned " + shortest_text(v.rotation) : std::string();
  if (v.mirrored) turn += (turn.empty() ? "" : ", ") + std::string("mirrored");
  return turn;
}

// Why the engine left a piece of this job part unplaced. With a margin,
// a part must fit the sheet less the margin on every side.
std::string unplaced_reason(const EngineParts& ep, int part, int64_t sheet_w, int64_t sheet_h,
                            int64_t margin) {
  auto first = static_cast<size_t>(ep.part_start[static_cast<size_t>(part)]);
  auto count = static_cast<size_t>(ep.part_count[static_cast<size_t>(part)]);
  bool fits_sheet = false;
  for (size_t k = first; k < first + count; ++k) {
    const PartVariant& v = ep.variants[static_cast<size_t>(ep.candidates[k])];
    if (v.width + 2 * margin <= sheet_w && v.height + 2 * margin <= sheet_h)
      return "no room found on any sheet";
    fits_sheet = fits_sheet || (v.width <= sheet_w && v.height <= sheet_h);
  }
  std::string reason = fits_sheet ? "larger than the sheet within its margin" : "larger than the sheet";
  return count > 1 ? reason + " in every allowed rotation" : reason;
}

// The 2 x 3 matrix taking job outline points of the part to sheet points:
// [[a, b, tx], [c, d, ty]] with x' = a x + b y + tx, y' = c x + d y + ty.
OrderedJson placement_transform(const PartVariant& v, int64_t x, int64_t y, double scale) {
  auto entry = [](double value) { return json_number(value == 0 ? 0.0 : value); };
  return {{entry(v.linear[0]), entry(v.linear[1]),
           entry(static_cast<double>(x - v.shift_x) / scale)},
          {entry(v.linear[2]), entry(v.linear[3]),
           entry(static_cast<double>(y - v.shift_y) / scale)}};
}

}  // namespace

int run_nest(const Words& words) {
  std::vector<OptionRule> rules = {{"--mode", true}, {"--compact", true}, {"--svg", true}, {"--out", true},
                          {"--sheet-width", true}, {"--sheet-height", true}, {"--scale", true},
                          {"--order", true}, {"--time", true}, {"--seed", true},
                          {"--threads", true}, {"--svg-per-sheet", false}, {"--pdf", true}, {"--date", true}};
  for (const OptionRule& rule : toolpath_option_rules()) rules.push_back(rule);
  Args args = parse_args("nest", words, rules);
  expect_positional(args, 1, 1, nest_usage);

  NestOverrides overrides;
  overrides.sheet_width = args.number("--sheet-width");
  overrides.sheet_height = args.number("--sheet-height");
  overrides.scale = args.number("--scale");
  for (const auto& [name, value] : {std::pair{"--sheet-width", overrides.sheet_width},
                                    std::pair{"--sheet-height", overrides.sheet_height},
                                    std::pair{"--scale", overrides.scale}})
    if (value && !(*value > 0 && *value < 1e15))
      fail_usage(std::string("nest: ") + name + " must be above 0");
  std::string order = args.text("--order").value_or("area");
  if (order != "area" && order != "input")
    fail_usage("nest: --order must be 'area' or 'input', not '" + order + "'");
  if (args.has("--out") && args.has("--svg") && *args.text("--out") == *args.text("--svg"))
    fail_usage("nest: --out and --svg name the same file");
  std::string pdf_date = picture_options(args);
  ProfileSettings profile;
  bool want_toolpath = read_profile_settings(args, profile);
  std::string toolpath_warning;
  for (const char* other : {"--out", "--svg", "--pdf"})
    if (want_toolpath && args.has(other) && *args.text(other) == *args.text("--toolpath"))
      fail_usage(std::string("nest: ") + other + " and --toolpath name the same file");

  if (auto m = args.integer("--mode"); m && (*m < 0 || *m > 5))
    fail_usage("nest: --mode must be 0 to 5, not " + std::to_string(*m));
  if (auto c = args.integer("--compact"); c && (*c < 0 || *c > 1000))
    fail_usage("nest: --compact must be 0 to 1000 passes, not " + std::to_string(*c));

  const std::string& path = args.positional[0];
  NestJob job = read_nest_job(path, overrides);
  // Refused before the search, not after it.
  for (const char* output : {"--out", "--svg", "--toolpath"})
    if (auto named = args.text(output)) refuse_output_onto_input(*named);
  for (const char* mm : {"mm", "millimetre", "millimetres", "millimeter", "millimeters"})
    if (equal_ignoring_case(job.units, mm)) profile.units = "mm";
  for (const char* inch : {"in", "inch", "inches"})
    if (equal_ignoring_case(job.units, inch)) profile.units = "inch";
  // A strip asks for the shortest length: leftmost-first placement suits it.
  // The job's own values were checked where they were read.
  int64_t mode = args.integer("--mode").value_or(job.mode.value_or(job.strip ? 3 : 1));
  int64_t passes = args.integer("--compact").value_or(job.compact_passes.value_or(0));

  SearchSettings search;
  search.seconds = args.number("--time").value_or(0);
  if (args.has("--time") && !(search.seconds > 0 && search.seconds <= 1e6))
    fail_usage("nest: --time must be above 0 and at most 1000000 seconds");
  if ((args.has("--seed") || args.has("--threads")) && !args.has("--time"))
    fail_usage("nest: --seed and --threads need --time");
  search.seed = args.integer("--seed").value_or(0);
  int64_t threads = args.integer("--threads").value_or(1);
  if (threads < 0 || threads > MT_NEST_MAX_THREADS)
    fail_usage("nest: --threads must be 0 to " + std::to_string(MT_NEST_MAX_THREADS) +
               " (0: one per CPU), not " + std::to_string(threads));
  if (threads == 0) threads = std::min<int64_t>(usable_cpus(), MT_NEST_MAX_THREADS);
  search.threads = static_cast<int32_t>(threads);

  // Without a scale in the job or on the command line the tool picks one
  // that keeps the job's lengths whole, and says so when it is not the
  // plain default.
  std::string scale_note;
  if (!job.scale_given) {
    ChosenScale chosen = default_scale(job, job.least_scale);
    job.scale = chosen.scale;
    std::string used = "scale " + shortest_text(chosen.scale) + " (engine units per job unit)";
    if (!chosen.whole)
      scale_note = "moltra: nest: note: " + used +
                   ", the finest within the engine's range: lengths are rounded to " +
                   fixed_text(1 / chosen.scale,
                              std::max(0, static_cast<int>(std::ceil(std::log10(chosen.scale) - 1e-9)))) +
                   " (--scale sets another)";
    else if (chosen.scale != job.least_scale)
      scale_note = "moltra: nest: note: the job's lengths have decimals: " + used +
                   " keeps them exact (--scale sets another)";
  }
  Gaps gaps;
  for (const auto& [name, value, engine] :
       {std::tuple{"spacing", job.spacing, &gaps.spacing}, std::tuple{"margin", job.margin, &gaps.margin}}) {
    // Rounded up, so that the clearance is never less than asked.
    double scaled = std::ceil(value * job.scale - 1e-9);
    check_engine_range(scaled, std::string(name) + " " + length_text(value), path, job.scale);
    *engine = static_cast<int64_t>(std::max(scaled, 0.0));
  }
  const double allowance = spacing_allowance(static_cast<double>(gaps.spacing));
  // Sizes are checked against the engine's range sheet first, then parts.
  std::optional<int64_t> given_w;
  if (job.sheet_width)
    given_w = sheet_extent(*job.sheet_width, job.scale, "sheet width", path,
                           static_cast<double>(gaps.spacing));
  int64_t sheet_h = sheet_extent(*job.sheet_height, job.scale, job.strip ? "strip height" : "sheet height", path,
                                 static_cast<double>(gaps.spacing));
  EngineParts ep = engine_parts(job);
  // A strip without a given length is made as long as the pieces' boxes
  // stacked in columns need, and its used length is what the summary
  // reports.
  bool by_length = job.strip && !job.sheet_width;
  int64_t sheet_w = 0;
  if (given_w) {
    sheet_w = *given_w;
  } else {
    double bound = std::ceil(strip_length_bound(ep.sizes, static_cast<double>(sheet_h), allowance,
                                                static_cast<double>(gaps.margin)));
    check_engine_range(bound + allowance,
                       "the strip its pieces need, " + length_text(bound / job.scale) + " long",
                       path, job.scale);
    sheet_w = std::max<int64_t>(1, static_cast<int64_t>(bound));
  }
  std::vector<Piece> pieces = make_pieces(job, ep, order == "area");
  std::vector<double> variant_areas;
  for (const PartVariant& v : ep.variants) variant_areas.push_back(v.area);
  search.sheet_height = sheet_h;
  search.areas = &variant_areas;
  search.scale = job.scale;
  search.strip = by_length;
  Layout layout;
  for (;;) {
    search.sheet_width = sheet_w;
    layout = run_engine(ep, pieces, sheet_w, sheet_h, static_cast<int32_t>(mode),
                        static_cast<int32_t>(passes), search, gaps, job.strip);
    // The columns hold every piece, but a greedy layout may need more: then
    // it opens a second strip, and a longer one is tried, up to the range.
    const auto longest = static_cast<int64_t>(max_engine_coordinate - allowance);
    if (!by_length || layout.sheets <= 1 || sheet_w >= longest) break;
    sheet_w = std::min(longest, 2 * sheet_w);
  }
  SheetTotals totals = sheet_totals(ep, layout);

  double scale = job.scale;
  auto job_units = [scale](int64_t v) { return static_cast<double>(v) / scale; };
  auto utilisation = [&](size_t s) {
    double w = static_cast<double>(by_length ? totals.length[s] : sheet_w);
    double denominator = w * static_cast<double>(sheet_h);
    return denominator > 0 ? totals.area[s] / denominator : 0.0;
  };

  // The placements document, lengths in job units.
  OrderedJson placements = OrderedJson::array(), unplaced = OrderedJson::array(),
              sheet_summary = OrderedJson::array();
  // Per job part: how many of its pieces found no place, and why.
  std::vector<int64_t> unplaced_count(job.parts.size(), 0);
  std::vector<std::string> reasons(job.parts.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto p = static_cast<size_t>(pieces[i].part);
    const JobPart& part = job.parts[p];
    OrderedJson entry = {{"part", part.name}};
    if (!part.id.empty()) entry["id"] = OrderedJson::parse(part.id);
    entry["copy"] = pieces[i].copy;
    if (layout.part[i] < 0) {
      if (unplaced_count[p]++ == 0) reasons[p] = unplaced_reason(ep, pieces[i].part, sheet_w, sheet_h, gaps.margin);
      entry["reason"] = reasons[p];
      unplaced.push_back(entry);
      continue;
    }
    const PartVariant& v = ep.variants[static_cast<size_t>(layout.part[i])];
    OrderedJson outline = OrderedJson::array();
    for (const auto& [x, y] : placed_outline(v, layout.x[i], layout.y[i], scale))
      outline.push_back({json_number(x), json_number(y)});
    entry["rotation"] = json_number(v.rotation);
    entry["mirrored"] = v.mirrored;
    entry["sheet"] = layout.sheet[i];
    entry["x"] = json_number(job_units(layout.x[i]));
    entry["y"] = json_number(job_units(layout.y[i]));
    entry["transform"] = placement_transform(v, layout.x[i], layout.y[i], scale);
    entry["outline"] = outline;
    placements.push_back(entry);
  }
  for (size_t s = 0; s < static_cast<size_t>(layout.sheets); ++s) {
    OrderedJson entry = {{"sheet", s},
                         {"pieces", totals.pieces[s]},
                         {"utilisation", std::round(utilisation(s) * 1e6) / 1e6}};
    if (job.strip) entry["length_used"] = json_number(job_units(totals.length[s]));
    sheet_summary.push_back(entry);
  }
  OrderedJson result = {{"job", path},
                        {"units", job.units.empty() ? OrderedJson() : OrderedJson(job.units)},
                        {"scale", json_number(scale)},
                        {"sheet", {{"width", json_number(job_units(sheet_w))},
                                   {"height", json_number(job_units(sheet_h))}}},
                        {"strip", job.strip},
                        {"mode", mode},
                        {"compact_passes", passes},
                        {"pieces", pieces.size()},
                        {"placed", layout.placed},
                        {"sheets", layout.sheets},
                        {"sheet_summary", sheet_summary},
                        {"placements", placements},
                        {"unplaced", unplaced}};

  std::vector<OutputFile> outputs;
  if (auto out = args.text("--out")) outputs.push_back({*out, result_text(result)});
  if (args.has("--svg") || args.has("--pdf")) {
    SvgNest picture;
    picture.title = "Nest of " + path;
    picture.job = path;
    picture.units = job.units;
    picture.strip = by_length;
    picture.sheet_width = job_units(sheet_w);
    picture.sheet_height = job_units(sheet_h);
    picture.sheets.resize(static_cast<size_t>(layout.sheets));
    for (size_t s = 0; s < picture.sheets.size(); ++s) {
      SvgSheet& sheet = picture.sheets[s];
      sheet.width = job_units(by_length ? std::max<int64_t>(totals.length[s], 1) : sheet_w);
      sheet.height = job_units(sheet_h);
      sheet.piece_count = totals.pieces[s];
      sheet.utilisation = utilisation(s);
      sheet.caption = "Sheet " + std::to_string(s + 1) + " of " + std::to_string(picture.sheets.size()) +
                      ": " + std::to_string(totals.pieces[s]) +
                      (totals.pieces[s] == 1 ? " piece, " : " pieces, ") +
                      percent(utilisation(s)) + " used";
    }
    for (const JobPart& part : job.parts) picture.parts.push_back({part.name, 0, 0});
    for (size_t i = 0; i < pieces.size(); ++i) {
      auto p = static_cast<size_t>(pieces[i].part);
      const JobPart& part = job.parts[p];
      SvgPiece drawn;
      drawn.part = pieces[i].part;
      // Copies count from 0, as in the JSON.
      drawn.text.name_copy = part.name + " #" + std::to_string(pieces[i].copy);
      if (!part.id.empty()) {
        OrderedJson id = OrderedJson::parse(part.id);
        drawn.text.id = "id " + (id.is_string() ? id.get<std::string>() : id.dump());
      }
      double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
      for (size_t k = 0; k < part.outline.size(); ++k) {
        auto [x, y] = part.outline[k];
        min_x = k == 0 ? x : std::min(min_x, x);
        min_y = k == 0 ? y : std::min(min_y, y);
        max_x = k == 0 ? x : std::max(max_x, x);
        max_y = k == 0 ? y : std::max(max_y, y);
      }
      drawn.text.size = size_text(max_x - min_x, max_y - min_y, job.units);
      if (layout.part[i] < 0) {
        // Drawn as the job gives it, beside the sheets.
        picture.parts[p].unplaced += 1;
        drawn.outline = part.outline;
        drawn.title = drawn.text.name_copy + ", " + drawn.text.size;
        picture.unplaced.push_back({drawn, reasons[p]});
        continue;
      }
      picture.parts[p].placed += 1;
      const PartVariant& v = ep.variants[static_cast<size_t>(layout.part[i])];
      drawn.text.turn = turn_text(v);
      drawn.title = drawn.text.name_copy + ", " + drawn.text.size;
      for (const std::string* more : {&drawn.text.turn, &drawn.text.id})
        if (!more->empty()) drawn.title += ", " + *more;
      drawn.outline = placed_outline(v, layout.x[i], layout.y[i], scale);
      picture.sheets[static_cast<size_t>(layout.sheet[i])].pieces.push_back(std::move(drawn));
    }
    if (auto svg_path = args.text("--svg")) {
      if (!args.has("--svg-per-sheet")) {
        outputs.push_back({*svg_path, nest_svg(picture)});
      } else {
        // OUT-sheet1.svg, OUT-sheet2.svg, ... and OUT-unplaced.svg.
        size_t files = picture.sheets.size() + (picture.unplaced.empty() ? 0 : 1);
        for (size_t s = 0; s < files; ++s) {
          std::string name = s < picture.sheets.size() ? "-sheet" + std::to_string(s + 1) : "-unplaced";
          outputs.push_back({with_suffix(*svg_path, name), nest_svg(sheet_picture(picture, s))});
        }
      }
    }
    if (auto pdf_path = args.text("--pdf")) outputs.push_back({*pdf_path, nest_pdf(picture, pdf_date)});
  }
  if (want_toolpath) {
    // One toolpath per sheet: a profile around every placed outline.
    std::string toolpath = *args.text("--toolpath");
    auto sheets = static_cast<size_t>(layout.sheets);
    if (toolpath == "-" && sheets > 1)
      fail_input(path + ": the nest uses " + std::to_string(sheets) +
                 " sheets: give --toolpath a file name for one toolpath per sheet");
    if (!(profile.tool_diameter / 2 * scale <= max_engine_coordinate))
      fail_usage("nest: --tool-diameter is too large at scale " + shortest_text(scale));
    // Placed parts lie on their sheets, and their profiles run the tool's
    // radius outside them: all of it must lie within the engine's range.
    const double reach =
        static_cast<double>(std::max(sheet_w, sheet_h)) + profile.tool_diameter * scale + 2;
    check_engine_range(reach, "the sheet and the tool diameter " +
                                  length_text(profile.tool_diameter) + " together", path, scale);
    // The offset is computed on a grid finer than the engine's (a
    // thousandth of a job unit where the range allows) so that coarse
    // scales still give smooth profiles; the placed outlines are exact on it.
    int64_t finer = 1;
    if (scale < 1000) {
      finer = static_cast<int64_t>(std::ceil(1000 / scale));
      finer = std::clamp<int64_t>(static_cast<int64_t>(max_engine_coordinate / reach), 1, finer);
    }
    double fine_scale = scale * static_cast<double>(finer);
    auto delta = static_cast<int64_t>(std::llround(profile.tool_diameter / 2 * fine_scale));
    double arc_tolerance = std::max(0.25, fine_scale * 0.002);
    std::vector<std::vector<ToolPath2>> cuts(std::max<size_t>(sheets, 1)),
        outlines(std::max<size_t>(sheets, 1));
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (layout.part[i] < 0) continue;
      const PartVariant& v = ep.variants[static_cast<size_t>(layout.part[i])];
      outlines[static_cast<size_t>(layout.sheet[i])].push_back(
          placed_outline(v, layout.x[i], layout.y[i], scale));
      std::vector<std::pair<int64_t, int64_t>> placed;
      for (const Point64& q : v.outline)
        placed.emplace_back((q.x + layout.x[i]) * finer, (q.y + layout.y[i]) * finer);
      for (ToolPath2& cut : offset_outline(placed, delta, arc_tolerance, fine_scale))
        cuts[static_cast<size_t>(layout.sheet[i])].push_back(std::move(cut));
    }
    for (size_t s = 0; s < cuts.size(); ++s) {
      std::string comment = "profiles of sheet " + std::to_string(s + 1) + " of " +
                            std::to_string(cuts.size()) + " of " + path + ": " +
                            std::to_string(cuts[s].size()) + " outlines, tool " +
                            shortest_text(profile.tool_diameter) + " across, depth " +
                            shortest_text(profile.depth) + " in " + std::to_string(profile.passes) +
                            (profile.passes == 1 ? " pass" : " passes");
      outputs.push_back({sheet_toolpath_name(toolpath, s, sheets),
                         profile_toolpath(cuts[s], profile, comment)});
    }
    // Parts closer than the cutter is wide lose an edge to their neighbour's
    // profile; allow for the rounding to engine units.
    size_t close = 0;
    for (const std::vector<ToolPath2>& sheet : outlines)
      close += close_pairs(sheet, profile.tool_diameter - 1.0 / scale);
    if (close > 0)
      toolpath_warning = "moltra: nest: warning: " + std::to_string(close) +
                         (close == 1 ? " pair" : " pairs") +
                         " of parts lie closer than the tool diameter " +
                         shortest_text(profile.tool_diameter) +
                         ": their profiles cut into each other; give the parts that much clearance";
  }
  write_outputs(outputs);

  // The summary goes to standard error when a result goes to standard output.
  bool result_to_stdout = false;
  for (const OutputFile& f : outputs) result_to_stdout = result_to_stdout || f.path == "-";
  std::FILE* report = result_to_stdout ? stderr : stdout;
  std::fprintf(report, "nest: %s\n", path.c_str());
  std::fprintf(report, "pieces placed: %d of %zu\n", layout.placed, pieces.size());
  std::fprintf(report, "sheets: %d\n", layout.sheets);
  for (size_t s = 0; s < static_cast<size_t>(layout.sheets); ++s) {
    std::fprintf(report, "sheet %zu: %d pieces, utilisation %s", s + 1, totals.pieces[s],
                 percent(utilisation(s)).c_str());
    if (job.strip)
      std::fprintf(report, ", length used %s", shortest_text(job_units(totals.length[s])).c_str());
    std::fprintf(report, "\n");
  }
  if (!unplaced.empty()) {
    std::fprintf(report, "not placed: %zu\n", unplaced.size());
    for (size_t p = 0; p < job.parts.size(); ++p)
      if (unplaced_count[p] > 0)
        std::fprintf(report, "  %s: %lld of %lld, %s\n", job.parts[p].name.c_str(),
                     static_cast<long long>(unplaced_count[p]),
                     static_cast<long long>(job.parts[p].quantity), reasons[p].c_str());
  }
  std::fprintf(report, "time: %s s\n", fixed_text(layout.seconds, 3).c_str());
  if (search.seconds > 0) std::fprintf(report, "threads: %d\n", search.threads);
  for (const OutputFile& f : outputs)
    if (f.path != "-") std::fprintf(report, "wrote %s\n", f.path.c_str());
  if (!scale_note.empty()) {
    std::fflush(report);
    std::fprintf(stderr, "%s\n", scale_note.c_str());
  }
  if (!toolpath_warning.empty()) {
    std::fflush(report);
    std::fprintf(stderr, "%s\n", toolpath_warning.c_str());
  }
  if (!unplaced.empty()) {
    // Everything is written; the status tells a script that pieces are missing.
    std::fflush(report);
    std::fprintf(stderr, "moltra: nest: %zu of %zu pieces not placed\n", unplaced.size(),
                 pieces.size());
    return exit_unplaced;
  }
  return exit_ok;
}

}  // namespace moltra
