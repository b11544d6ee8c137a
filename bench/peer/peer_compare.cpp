// Side-by-side timing of this engine's no-fit-polygon packing and the peer
// nester (exact Minkowski NFPs from peer_nfp.h, one thread, its default
// placement score) on the shared benchmark
// instances: same parts, same sheets, translation only or four quarter
// turns. Prints peer time / our time for every instance in one run.
//
// Usage: nest_peer_compare DIR   (DIR holds the instance files, name.json,
// as the benchmark instance script writes them)
#include <libnest2d/libnest2d.hpp>

#include "peer_nfp.h"

#include <chrono>
#include <exception>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "moltracore.h"

namespace {

// outlines[i] and quantities[i] describe the same part; width and height are those of the sheet.
struct Instance {
  std::string name;
  int64_t width = 0, height = 0;
  std::vector<std::vector<std::pair<int64_t, int64_t>>> outlines;
  std::vector<int> quantities;
};

// Returns false when the file cannot be opened; malformed JSON throws instead. Parts are appended,
// so inst must come in empty.
bool load(const std::string& path, Instance& inst) {
  std::ifstream in(path);
  if (!in) return false;
  const nlohmann::json j = nlohmann::json::parse(in);
  inst.name = j["name"].get<std::string>();
  inst.width = j["sheet"][0].get<int64_t>();
  inst.height = j["sheet"][1].get<int64_t>();
  for (const auto& part : j["parts"]) {
    auto& outline = inst.outlines.emplace_back();
    for (const auto& p : part["outline"]) outline.emplace_back(p[0].get<int64_t>(), p[1].get<int64_t>());
    inst.quantities.push_back(part["quantity"].get<int>());
  }
  return true;
}

using Outline = std::vector<std::pair<int64_t, int64_t>>;

// The outline turned k quarter turns counter-clockwise, moved back to start
// its box at the origin.
Outline turned(const Outline& o, int k) {
  // Each quarter turn maps (x, y) to (-y, x), so the corner (30, 20) of a 30 by 20 rectangle goes
  // to (-20, 30). The shift afterwards brings the box from x = -20 back to 0. The outline must
  // have at least one point.
  Outline out = o;
  for (int t = 0; t < k; ++t)
    for (auto& p : out) p = {-p.second, p.first};
  int64_t mx = out[0].first, my = out[0].second;
  for (const auto& p : out) mx = std::min(mx, p.first), my = std::min(my, p.second);
  for (auto& p : out) p = {p.first - mx, p.second - my};
  return out;
}

struct Result {
  double seconds = 0;
  int sheets = 0;
};

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Builds every orientation of every part as a variant of its own, then gives each piece the list
// of its part's variants to choose from.
Result ours(const Instance& inst, int orientations) {
  std::vector<int64_t> points, widths, heights;
  std::vector<int32_t> offsets, counts;
  for (const Outline& o : inst.outlines)
    for (int k = 0; k < orientations; ++k) {
      const Outline t = turned(o, k);
      // Offsets count points, not coordinates, hence the division by 2. It has to be read before
      // this outline's points are added.
      offsets.push_back(static_cast<int32_t>(points.size() / 2));
      counts.push_back(static_cast<int32_t>(t.size()));
      // turned puts the lower left of the box at the origin, so the largest coordinates are also
      // the width and height.
      int64_t w = 0, h = 0;
      for (const auto& p : t) {
        points.push_back(p.first);
        points.push_back(p.second);
        w = std::max(w, p.first);
        h = std::max(h, p.second);
      }
      widths.push_back(w);
      heights.push_back(h);
    }
  std::vector<int32_t> cands, starts, alts;
  for (size_t i = 0; i < inst.outlines.size(); ++i)
    for (int q = 0; q < inst.quantities[i]; ++q) {
      starts.push_back(static_cast<int32_t>(cands.size()));
      alts.push_back(orientations);
      // Matches the order in which the variants were pushed above: part 2 with 4 orientations has
      // variants 8 to 11.
      for (int k = 0; k < orientations; ++k) cands.push_back(static_cast<int32_t>(i) * orientations + k);
    }
  const auto n = static_cast<int32_t>(starts.size());
  std::vector<int32_t> part(n), sheet(n);
  std::vector<int64_t> x(n), y(n);
  int32_t placed = 0, sheets = 0;
  // The clock starts after the input arrays are built and stops after the context is destroyed, so
  // creating and freeing it count as part of our time.
  const auto start = std::chrono::steady_clock::now();
  mt_nest* nest = mt_nest_create(points.data(), offsets.data(), counts.data(), widths.data(),
                                 heights.data(), static_cast<int32_t>(widths.size()), inst.width,
                                 inst.height);
  mt_nest_pack(nest, cands.data(), starts.data(), alts.data(), n, 0, part.data(), sheet.data(),
               x.data(), y.data(), &placed, &sheets);
  mt_nest_destroy(nest);
  return {since(start), sheets};
}

// Runs the same parts through libnest2d. Here each item carries only the unturned outline, and the
// turns are given to the placer as angles.
Result peer(const Instance& inst, int orientations) {
  using namespace libnest2d;
  std::vector<Item> items;
  for (size_t i = 0; i < inst.outlines.size(); ++i) {
    ClipperLib::Path path;
    // The peer's outer contours run clockwise and repeat their first point.
    for (auto it = inst.outlines[i].rbegin(); it != inst.outlines[i].rend(); ++it)
      path.emplace_back(it->first, it->second);
    // Reversing the points makes the contour clockwise only if the instance file lists them
    // counter-clockwise.
    path.push_back(path.front());
    for (int q = 0; q < inst.quantities[i]; ++q) items.emplace_back(path);
  }
  NestConfig<NfpPlacer, FirstFitSelection> config;
  config.placer_config.parallel = false;
  // The placer's own list of rotations is cleared so that it tries exactly as many turns as ours:
  // four orientations give 0, Pi / 2, Pi and 3 * Pi / 2.
  config.placer_config.rotations.clear();
  for (int k = 0; k < orientations; ++k) config.placer_config.rotations.push_back(k * Pi / 2);
  // As in ours, converting the outlines stays outside the timed part.
  const auto start = std::chrono::steady_clock::now();
  const size_t bins = nest(items, Box(inst.width, inst.height), 0, config);
  return {since(start), static_cast<int>(bins)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nest_peer_compare INSTANCE_DIR\n");
    return 2;
  }
  const char* names[] = {"rects200", "rects400", "polys120", "polys240", "lshapes100",
                         "esicup-shirts", "esicup-trousers", "esicup-swim"};
  // Each group is 33 characters wide: columns of 8, 8, 7 and 7 plus three spaces. The formats of
  // the result rows below add up to the same widths.
  std::printf("%-16s | %-33s | %-33s\n", "", "one orientation", "four orientations");
  std::printf("%-16s", "instance");
  for (int k = 0; k < 2; ++k)
    std::printf(" | %8s %8s %7s %7s", "ours s", "peer s", "peer/us", "sheets");
  std::printf("\n%-16s", "");
  for (int k = 0; k < 2; ++k) std::printf(" | %8s %8s %7s %7s", "", "", "", "us/peer");
  std::printf("\n");
  for (const char* name : names) {
    // A new Instance for every name, because load appends to the vectors it is given.
    Instance inst;
    if (!load(std::string(argv[1]) + "/" + name + ".json", inst)) {
      std::printf("%-16s missing\n", name);
      continue;
    }
    std::printf("%-16s", name);
    // Same order as the two column groups in the heading.
    for (const int orientations : {1, 4}) {
      const Result a = ours(inst, orientations);
      Result b;
      try {
        b = peer(inst, orientations);
      } catch (const std::exception& e) {
        // Our time is still printed when the peer throws, and the loop moves on to the next
        // orientation count.
        std::printf(" | %7.3fs peer failed: %s", a.seconds, e.what());
        continue;
      }
      // The ratio is peer time over ours, so values above 1 mean ours was faster: 1.5 s against
      // 0.5 s prints 3.00x. The sheet counts next to it show whether the speed cost material.
      std::printf(" | %7.3fs %7.3fs %6.2fx %3d/%-3d", a.seconds, b.seconds, b.seconds / a.seconds,
                  a.sheets, b.sheets);
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  return 0;
}
