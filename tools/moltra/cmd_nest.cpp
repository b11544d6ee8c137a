// moltra nest JOB.json: nests the parts of a job on sheets through the nest
// context exports, and writes the placements, a summary and a picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "esicup_reader.h"
#include "files.h"
#include "json_input.h"
#include "json_output.h"
#include "moltracore.h"
#include "nest_job.h"
#include "nest_shapes.h"
#include "numbers.h"
#include "svg_writer.h"

namespace moltra {

namespace {

const char* const nest_usage =
    "moltra nest JOB.json [--mode N] [--compact PASSES] [--svg OUT.svg] [--out OUT.json] "
    "[--sheet-width W] [--sheet-height H] [--scale S] [--order area|input]";

// One copy of a part to be placed.
struct Piece {
  int part = 0;
  int64_t copy = 0;
};

struct NestDestroy {
  void operator()(mt_nest* nest) const { mt_nest_destroy(nest); }
};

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

}  // namespace

int run_nest(const Words& words) {
  Args args = parse_args("nest", words,
                         {{"--mode", true}, {"--compact", true}, {"--svg", true}, {"--out", true},
                          {"--sheet-width", true}, {"--sheet-height", true}, {"--scale", true},
                          {"--order", true}});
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
  const std::string& path = args.positional[0];
  NestJob job = read_nest_job(path, overrides);

  // A strip asks for the shortest length: leftmost-first placement suits it.
  int64_t mode = args.integer("--mode").value_or(job.mode.value_or(job.strip ? 3 : 1));
  if (mode < 0 || mode > 5) fail_usage("nest: mode must be 0 to 5, not " + std::to_string(mode));
  int64_t passes = args.integer("--compact").value_or(job.compact_passes.value_or(0));
  if (passes < 0 || passes > 1000)
    fail_usage("nest: compact passes must be 0 to 1000, not " + std::to_string(passes));

  // Engine parts: every variant of every job part.
  std::vector<PartVariant> variants;
  std::vector<int32_t> candidates, part_start, part_count;
  double widest = 0;  // largest variant width of each piece, summed, for strips
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p) {
    std::vector<PartVariant> own = make_variants(job, p);
    part_start.push_back(static_cast<int32_t>(candidates.size()));
    part_count.push_back(static_cast<int32_t>(own.size()));
    int64_t max_width = 0;
    for (PartVariant& v : own) {
      max_width = std::max(max_width, v.width);
      candidates.push_back(static_cast<int32_t>(variants.size()));
      variants.push_back(std::move(v));
    }
    widest += static_cast<double>(max_width) * static_cast<double>(job.parts[static_cast<size_t>(p)].quantity);
  }
  if (variants.size() > 1000000) fail_input(path + ": too many part variants");

  int64_t sheet_h = sheet_extent(*job.sheet_height, job.scale, "sheet height", path);
  int64_t sheet_w = 0;
  if (job.sheet_width) {
    sheet_w = sheet_extent(*job.sheet_width, job.scale, "sheet width", path);
  } else {
    // A strip without a given length: long enough for every piece side by side.
    sheet_w = std::max<int64_t>(1, static_cast<int64_t>(widest));
    if (widest > max_engine_coordinate) fail_input(path + ": strip too long at this scale; give --sheet-width");
  }

  std::vector<Piece> pieces;
  for (int p = 0; p < static_cast<int>(job.parts.size()); ++p)
    for (int64_t k = 0; k < job.parts[static_cast<size_t>(p)].quantity; ++k) pieces.push_back({p, k});
  if (pieces.size() > 10000000) fail_input(path + ": too many pieces");
  if (order == "area") {
    // Large parts first leave the small ones to fill the gaps.
    std::vector<double> part_area(job.parts.size(), 0.0);
    for (const PartVariant& v : variants)
      part_area[static_cast<size_t>(v.part)] = std::max(part_area[static_cast<size_t>(v.part)], v.area);
    std::stable_sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
      return part_area[static_cast<size_t>(a.part)] > part_area[static_cast<size_t>(b.part)];
    });
  }

  // The context takes every variant as a part of its own.
  std::vector<int64_t> points, widths, heights;
  std::vector<int32_t> offsets, counts;
  for (const PartVariant& v : variants) {
    offsets.push_back(static_cast<int32_t>(points.size() / 2));
    counts.push_back(static_cast<int32_t>(v.outline.size()));
    for (const Point64& p : v.outline) {
      points.push_back(p.x);
      points.push_back(p.y);
    }
    widths.push_back(v.width);
    heights.push_back(v.height);
    if (points.size() / 2 > static_cast<size_t>(INT32_MAX)) fail_input(path + ": outlines too large");
  }

  auto started = std::chrono::steady_clock::now();
  std::unique_ptr<mt_nest, NestDestroy> nest(
      mt_nest_create(points.data(), offsets.data(), counts.data(), widths.data(), heights.data(),
                     static_cast<int32_t>(variants.size()), sheet_w, sheet_h));
  if (!nest) throw CliError(exit_library, "library call mt_nest_create failed: no nest context");

  auto n = static_cast<int32_t>(pieces.size());
  std::vector<int32_t> starts(pieces.size()), alt_counts(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    starts[i] = part_start[static_cast<size_t>(pieces[i].part)];
    alt_counts[i] = part_count[static_cast<size_t>(pieces[i].part)];
  }
  std::vector<int32_t> out_part(pieces.size(), -1), out_sheet(pieces.size(), 0);
  std::vector<int64_t> out_x(pieces.size(), 0), out_y(pieces.size(), 0);
  int32_t placed = 0, sheet_count = 0;
  int32_t rc = mt_nest_pack(nest.get(), candidates.data(), starts.data(), alt_counts.data(), n,
                            static_cast<int32_t>(mode), out_part.data(), out_sheet.data(),
                            out_x.data(), out_y.data(), &placed, &sheet_count);
  if (rc < 0) fail_library("mt_nest_pack", rc);
  if (passes > 0 && n > 0) {
    std::vector<int64_t> moved_x(pieces.size()), moved_y(pieces.size());
    rc = mt_nest_compact(nest.get(), out_part.data(), out_sheet.data(), out_x.data(), out_y.data(),
                         n, static_cast<int32_t>(passes), moved_x.data(), moved_y.data());
    if (rc < 0) fail_library("mt_nest_compact", rc);
    out_x = std::move(moved_x);
    out_y = std::move(moved_y);
  }
  nest.reset();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Check what came back before using it as an index.
  for (size_t i = 0; i < pieces.size(); ++i) {
    int32_t v = out_part[i];
    if (v < 0) continue;
    bool allowed = std::find(candidates.begin() + starts[i],
                             candidates.begin() + starts[i] + alt_counts[i], v) !=
                       candidates.begin() + starts[i] + alt_counts[i];
    if (!allowed || out_sheet[i] < 0 || out_sheet[i] >= sheet_count)
      throw CliError(exit_library, "library call mt_nest_pack returned an impossible placement for piece " +
                                       std::to_string(i));
  }

  // Per sheet: pieces, area and (for strips) the length used.
  double scale = job.scale;
  std::vector<int> sheet_pieces(static_cast<size_t>(sheet_count), 0);
  std::vector<double> sheet_area(static_cast<size_t>(sheet_count), 0.0);
  std::vector<int64_t> sheet_length(static_cast<size_t>(sheet_count), 0);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (out_part[i] < 0) continue;
    const PartVariant& v = variants[static_cast<size_t>(out_part[i])];
    auto s = static_cast<size_t>(out_sheet[i]);
    sheet_pieces[s] += 1;
    sheet_area[s] += v.area;
    sheet_length[s] = std::max(sheet_length[s], out_x[i] + v.width);
  }
  auto utilisation = [&](size_t s) {
    double w = job.strip && !job.sheet_width ? static_cast<double>(sheet_length[s])
                                              : static_cast<double>(sheet_w);
    double denominator = w * static_cast<double>(sheet_h);
    return denominator > 0 ? sheet_area[s] / denominator : 0.0;
  };

  // Placements as JSON, in job units.
  OrderedJson placements = OrderedJson::array(), unplaced = OrderedJson::array(),
              sheets_json = OrderedJson::array();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const PartSpec& part = job.parts[static_cast<size_t>(pieces[i].part)];
    if (out_part[i] < 0) {
      unplaced.push_back({{"part", part.name}, {"copy", pieces[i].copy}});
      continue;
    }
    const PartVariant& v = variants[static_cast<size_t>(out_part[i])];
    OrderedJson outline = OrderedJson::array();
    for (const auto& [x, y] : placed_outline(v, out_x[i], out_y[i], scale))
      outline.push_back({json_number(x), json_number(y)});
    placements.push_back({{"part", part.name},
                          {"copy", pieces[i].copy},
                          {"rotation", json_number(v.rotation)},
                          {"mirrored", v.mirrored},
                          {"sheet", out_sheet[i]},
                          {"x", json_number(static_cast<double>(out_x[i]) / scale)},
                          {"y", json_number(static_cast<double>(out_y[i]) / scale)},
                          {"outline", outline}});
  }
  for (size_t s = 0; s < static_cast<size_t>(sheet_count); ++s) {
    OrderedJson entry = {{"sheet", s}, {"pieces", sheet_pieces[s]}, {"utilisation", std::round(utilisation(s) * 1e6) / 1e6}};
    if (job.strip) entry["length_used"] = json_number(static_cast<double>(sheet_length[s]) / scale);
    sheets_json.push_back(entry);
  }
  OrderedJson result = {{"job", path},
                        {"scale", json_number(scale)},
                        {"sheet", {{"width", json_number(static_cast<double>(sheet_w) / scale)},
                                   {"height", json_number(static_cast<double>(sheet_h) / scale)}}},
                 {"strip", job.strip},
                 {"mode", mode},
                 {"compact_passes", passes},
                 {"pieces", pieces.size()},
                 {"placed", placed},
                 {"sheets", sheet_count},
                 {"sheet_summary", sheets_json},
                 {"placements", placements},
                 {"unplaced", unplaced}};

  std::vector<OutputFile> outputs;
  if (auto out = args.text("--out")) outputs.push_back({*out, result_text(result)});
  if (auto svg_path = args.text("--svg")) {
    std::vector<SvgSheet> sheets(static_cast<size_t>(sheet_count));
    for (size_t s = 0; s < sheets.size(); ++s) {
      bool by_length = job.strip && !job.sheet_width;
      sheets[s].width = static_cast<double>(by_length ? std::max<int64_t>(sheet_length[s], 1) : sheet_w) / scale;
      sheets[s].height = static_cast<double>(sheet_h) / scale;
      sheets[s].caption = "Sheet " + std::to_string(s + 1) + ": " +
                          std::to_string(sheet_pieces[s]) + " pieces, " + percent(utilisation(s)) +
                          " used";
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (out_part[i] < 0) continue;
      const PartVariant& v = variants[static_cast<size_t>(out_part[i])];
      const PartSpec& part = job.parts[static_cast<size_t>(pieces[i].part)];
      std::string label = part.name + " #" + std::to_string(pieces[i].copy + 1);
      if (v.rotation != 0) label += ", turned " + shortest_text(v.rotation);
      if (v.mirrored) label += ", mirrored";
      sheets[static_cast<size_t>(out_sheet[i])].pieces.push_back(
          {pieces[i].part, label, placed_outline(v, out_x[i], out_y[i], scale)});
    }
    outputs.push_back({*svg_path, nest_svg("Nest of " + path, sheets)});
  }
  write_outputs(outputs);

  // The summary goes to standard error when the placements go to standard output.
  bool json_to_stdout = false;
  for (const OutputFile& f : outputs) json_to_stdout = json_to_stdout || f.path == "-";
  std::FILE* report = json_to_stdout ? stderr : stdout;
  std::fprintf(report, "nest: %s\n", path.c_str());
  std::fprintf(report, "pieces placed: %d of %zu\n", placed, pieces.size());
  std::fprintf(report, "sheets: %d\n", sheet_count);
  for (size_t s = 0; s < static_cast<size_t>(sheet_count); ++s) {
    std::fprintf(report, "sheet %zu: %d pieces, utilisation %s", s + 1, sheet_pieces[s],
                percent(utilisation(s)).c_str());
    if (job.strip) std::fprintf(report, ", length used %s", shortest_text(static_cast<double>(sheet_length[s]) / scale).c_str());
    std::fprintf(report, "\n");
  }
  if (!unplaced.empty()) std::fprintf(report, "not placed: %zu (too large for the sheet)\n", unplaced.size());
  std::fprintf(report, "time: %s s\n", fixed_text(seconds, 3).c_str());
  for (const OutputFile& f : outputs)
    if (f.path != "-") std::fprintf(report, "wrote %s\n", f.path.c_str());
  return exit_ok;
}

}  // namespace moltra
