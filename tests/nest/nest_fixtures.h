// Helpers shared by the nesting tests: parts as the exports take them and a
// context that frees itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "moltracore.h"

namespace nest_test {

struct TestPart {
  std::vector<int64_t> xy;  // x, y pairs
  int64_t width = 0;
  int64_t height = 0;
};

inline TestPart rect_part(int64_t w, int64_t h) { return {{0, 0, w, 0, w, h, 0, h}, w, h}; }

// L: a w by t foot along the bottom and a t by h leg up the left side.
inline TestPart l_part(int64_t w, int64_t h, int64_t t) {
  return {{0, 0, w, 0, w, t, t, t, t, h, 0, h}, w, h};
}

struct NestDeleter {
  void operator()(mt_nest* nest) const { mt_nest_destroy(nest); }
};
using NestPtr = std::unique_ptr<mt_nest, NestDeleter>;

inline NestPtr make_nest(const std::vector<TestPart>& parts, int64_t sheet_w, int64_t sheet_h) {
  std::vector<int64_t> points;
  std::vector<int32_t> offsets, counts;
  std::vector<int64_t> widths, heights;
  for (const TestPart& p : parts) {
    offsets.push_back(static_cast<int32_t>(points.size() / 2));
    counts.push_back(static_cast<int32_t>(p.xy.size() / 2));
    points.insert(points.end(), p.xy.begin(), p.xy.end());
    widths.push_back(p.width);
    heights.push_back(p.height);
  }
  points.push_back(0);  // never NULL, even without vertices
  return NestPtr(mt_nest_create(points.data(), offsets.data(), counts.data(), widths.data(),
                                heights.data(), static_cast<int32_t>(parts.size()), sheet_w,
                                sheet_h));
}

// One packing call's pieces, each a list of alternative part indexes.
struct Pieces {
  std::vector<int32_t> candidates, starts, counts;
  explicit Pieces(const std::vector<std::vector<int32_t>>& alternatives) {
    for (const auto& alts : alternatives) {
      starts.push_back(static_cast<int32_t>(candidates.size()));
      counts.push_back(static_cast<int32_t>(alts.size()));
      candidates.insert(candidates.end(), alts.begin(), alts.end());
    }
    candidates.push_back(0);  // keeps the pointer valid when there are none
  }
  int32_t n() const { return static_cast<int32_t>(starts.size()); }
};

struct PackOutput {
  std::vector<int32_t> part, sheet;
  std::vector<int64_t> x, y;
  int32_t placed = -7, sheets = -7, result = -7;
  friend bool operator==(const PackOutput&, const PackOutput&) = default;
};

// Where one piece went.
struct Spot {
  int32_t part, sheet;
  int64_t x, y;
  friend bool operator==(const Spot&, const Spot&) = default;
};

// Where each placed piece went, in piece order.
inline std::vector<Spot> placed_spots(const PackOutput& out) {
  std::vector<Spot> s;
  for (size_t i = 0; i < out.part.size(); ++i)
    if (out.part[i] >= 0) s.push_back({out.part[i], out.sheet[i], out.x[i], out.y[i]});
  return s;
}

// Result arrays for n pieces, each entry -9 until something writes it.
inline PackOutput unwritten_output(size_t n) {
  PackOutput out;
  out.part.assign(n, -9);
  out.sheet.assign(n, -9);
  out.x.assign(n, -9);
  out.y.assign(n, -9);
  return out;
}

inline PackOutput pack(mt_nest* nest, const Pieces& pieces, int32_t mode) {
  PackOutput out = unwritten_output(static_cast<size_t>(pieces.n()));
  out.result = mt_nest_pack(nest, pieces.candidates.data(), pieces.starts.data(),
                            pieces.counts.data(), pieces.n(), mode, out.part.data(),
                            out.sheet.data(), out.x.data(), out.y.data(), &out.placed, &out.sheets);
  return out;
}

}  // namespace nest_test
