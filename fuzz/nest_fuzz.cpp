// The nesting exports on small decoded outlines: mt_nest_create, then
// mt_nest_nfp (count protocol), mt_nest_pack, mt_nest_compact and
// mt_nest_optimise on the same context, mt_nest_offset of the outlines, and
// mt_nest_create_spaced with mt_nest_pack on the same parts.
// Whatever the outlines, every placed part lies in its sheet, results are
// reproducible on a warm cache, rectangles never overlap, the optimiser
// is never worse than the packer it starts from, and spaced layouts,
// packed or optimised, keep their gaps between simple outlines.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "fuzz_support.h"

namespace {

constexpr int32_t kMaxParts = 6;
constexpr int32_t kMaxVertices = 10;
constexpr int32_t kMaxPieces = 10;
constexpr int32_t kMaxEvaluations = 24;

struct Part {
  int64_t width = 0;
  int64_t height = 0;
  bool rectangle = false;  // outline is exactly (0,0) (w,0) (w,h) (0,h), w and h > 0
  bool simple = false;     // outline is a simple polygon
};

// Set for an input with coordinates near or beyond the polygon library's
// range: its calls may answer MT_EINTERNAL (with nothing written), and the
// input is then given up.
bool g_far = false;

constexpr int64_t kLimit = INT64_C(1) << 25;

// Exact products of coordinates that reach 2^52.
__extension__ typedef __int128 Wide;  // the range of exact polygon operations

// a + b, held at the 64-bit limits, for checks on positions a faulty
// result may have put anywhere.
int64_t sat_add(int64_t a, int64_t b) {
  int64_t s = 0;
  if (!__builtin_add_overflow(a, b, &s)) return s;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

void give_up_if_failed(int32_t result) {
  if (g_far && result == MT_EINTERNAL) throw fuzz::GiveUp{};
}

struct Layout {
  std::vector<int32_t> part, sheet;
  std::vector<int64_t> x, y;
  int32_t placed = fuzz::kUnset;
  int32_t sheets = fuzz::kUnset;
  int32_t result = fuzz::kUnset;
};

bool export_ready() {
  mt_nest* nest = mt_nest_create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 10, 10);
  if (nest == nullptr) return false;
  int32_t placed = 0;
  int32_t sheets = 0;
  int32_t part = 0;
  int32_t sheet = 0;
  int64_t x = 0;
  int64_t y = 0;
  const int32_t r =
      mt_nest_pack(nest, nullptr, nullptr, nullptr, 0, 0, &part, &sheet, &x, &y, &placed, &sheets);
  mt_nest_destroy(nest);
  return r != MT_EINTERNAL;
}

double signed_area(const int64_t* xy, int32_t n) {
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    sum += (static_cast<double>(xy[2 * i + 1]) + static_cast<double>(xy[2 * j + 1])) *
           (static_cast<double>(xy[2 * i]) - static_cast<double>(xy[2 * j]));
  }
  return 0.5 * sum;
}

void check_nfp(mt_nest* nest, int32_t a, int32_t b, int32_t parts) {
  int32_t paths = fuzz::kUnset;
  const int32_t total = fuzz::checked(mt_nest_nfp(nest, a, b, nullptr, 0, nullptr, 0, &paths));
  if (total == MT_EINTERNAL) FUZZ_CHECK(paths == fuzz::kUnset);
  give_up_if_failed(total);
  if (a < 0 || b < 0 || a >= parts || b >= parts) {
    FUZZ_CHECK(total == MT_EBADARGS);
    FUZZ_CHECK(paths == fuzz::kUnset);
    return;
  }
  FUZZ_CHECK(total >= 0);
  FUZZ_CHECK(paths >= 0 && paths <= total);
  FUZZ_CHECK((paths == 0) == (total == 0));
  if (paths == 0) return;

  const auto nxy = static_cast<size_t>(total) * 2;
  const auto np = static_cast<size_t>(paths);
  std::vector<int64_t> xy(nxy + 4, -7);
  std::vector<int32_t> counts(np + 4, -7);
  int32_t paths2 = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(mt_nest_nfp(nest, a, b, xy.data(), static_cast<int32_t>(nxy),
                                       counts.data(), paths, &paths2)) == total);
  FUZZ_CHECK(paths2 == paths);
  for (size_t k = nxy; k < xy.size(); ++k) FUZZ_CHECK(xy[k] == -7);
  for (size_t k = np; k < counts.size(); ++k) FUZZ_CHECK(counts[k] == -7);
  int64_t sum = 0;
  size_t at = 0;
  for (size_t k = 0; k < np; ++k) {
    FUZZ_CHECK(counts[k] > 0);
    // The no-fit polygon is solid: no path runs clockwise.
    FUZZ_CHECK(signed_area(xy.data() + 2 * at, counts[k]) >= 0.0);
    // No vertex comes back from beyond the range of exact operations.
    for (int32_t v = 0; v < 2 * counts[k]; ++v)
      FUZZ_CHECK(xy[2 * at + static_cast<size_t>(v)] >= -kLimit &&
                 xy[2 * at + static_cast<size_t>(v)] <= kLimit);
    sum += counts[k];
    at += static_cast<size_t>(counts[k]);
  }
  FUZZ_CHECK(sum == total);

  // Asked again (now from the cache): the same polygon.
  std::vector<int64_t> xy2(nxy, 0);
  std::vector<int32_t> counts2(np, 0);
  FUZZ_CHECK(fuzz::checked(mt_nest_nfp(nest, a, b, xy2.data(), static_cast<int32_t>(nxy),
                                       counts2.data(), paths, &paths2)) == total);
  FUZZ_CHECK(std::equal(xy2.begin(), xy2.end(), xy.begin()));
  FUZZ_CHECK(std::equal(counts2.begin(), counts2.end(), counts.begin()));

  // Arrays one entry short: the sizes only, nothing copied.
  std::vector<int64_t> few_xy(nxy, -9);
  std::vector<int32_t> few_counts(np, -9);
  FUZZ_CHECK(fuzz::checked(mt_nest_nfp(nest, a, b, few_xy.data(), static_cast<int32_t>(nxy) - 1,
                                       few_counts.data(), paths, &paths2)) == total);
  FUZZ_CHECK(fuzz::checked(mt_nest_nfp(nest, a, b, few_xy.data(), static_cast<int32_t>(nxy),
                                       few_counts.data(), paths - 1, &paths2)) == total);
  FUZZ_CHECK(paths2 == paths);
  for (int64_t v : few_xy) FUZZ_CHECK(v == -9);
  for (int32_t v : few_counts) FUZZ_CHECK(v == -9);
}

// How far two boxes reach into each other: the lesser of their common
// width and height, 0 when they share no area.
int64_t overlap_depth(int64_t x1, int64_t y1, const Part& a, int64_t x2, int64_t y2,
                      const Part& b) {
  const int64_t ox = std::min(sat_add(x1, a.width), sat_add(x2, b.width)) - std::max(x1, x2);
  const int64_t oy = std::min(sat_add(y1, a.height), sat_add(y2, b.height)) - std::max(y1, y2);
  return ox > 0 && oy > 0 ? std::min(ox, oy) : 0;
}

// No two rectangles on one sheet share area: every part in shelf modes
// (they pack the width by height rectangles), rectangle outlines always.
// No-fit placement is exact only while every outline on the sheet is a
// rectangle; a slanted edge anywhere on it brings the polygon library's
// rounding to the grid, and then boxes may reach one unit into each other.
void check_no_overlap(const std::vector<Part>& parts, const std::vector<int32_t>& part,
                      const std::vector<int32_t>& sheet, const std::vector<int64_t>& x,
                      const std::vector<int64_t>& y, bool by_rectangle) {
  std::map<int32_t, bool> all_rectangles;  // per sheet
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] < 0) continue;
    const auto [it, added] = all_rectangles.emplace(sheet[i], true);
    it->second = it->second && parts[static_cast<size_t>(part[i])].rectangle;
  }
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] < 0) continue;
    const Part& a = parts[static_cast<size_t>(part[i])];
    if (a.width <= 0 || a.height <= 0 || !(by_rectangle || a.rectangle)) continue;
    const int64_t tolerance = by_rectangle || all_rectangles[sheet[i]] ? 0 : 1;
    for (size_t j = i + 1; j < part.size(); ++j) {
      if (part[j] < 0 || sheet[j] != sheet[i]) continue;
      const Part& b = parts[static_cast<size_t>(part[j])];
      if (b.width <= 0 || b.height <= 0 || !(by_rectangle || b.rectangle)) continue;
      FUZZ_CHECK(overlap_depth(x[i], y[i], a, x[j], y[j], b) <= tolerance);
    }
  }
}

// How deep a point lies inside a region of solid paths: the distance to
// the nearest edge when some path winds around it, else 0.
double depth_inside(const std::vector<int64_t>& xy, const std::vector<int32_t>& counts, double px,
                    double py) {
  int winding = 0;
  double nearest = INFINITY;
  size_t at = 0;
  for (int32_t c : counts) {
    for (int32_t i = 0; i < c; ++i) {
      const size_t u = 2 * (at + static_cast<size_t>(i));
      const size_t v = 2 * (at + static_cast<size_t>((i + 1) % c));
      const double ax = static_cast<double>(xy[u]), ay = static_cast<double>(xy[u + 1]);
      const double bx = static_cast<double>(xy[v]), by = static_cast<double>(xy[v + 1]);
      const double dx = bx - ax, dy = by - ay;
      const double len2 = dx * dx + dy * dy;
      const double t =
          len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, std::hypot(px - ax - t * dx, py - ay - t * dy));
      const double side = dx * (py - ay) - dy * (px - ax);
      if (ay <= py && by > py && side > 0) ++winding;
      if (ay > py && by <= py && side < 0) --winding;
    }
    at += static_cast<size_t>(c);
  }
  return winding != 0 ? nearest : 0.0;
}

// No two placed outlines on one sheet overlap by more than the rounding
// of slanted edges (about a unit): the position of one relative to the
// other lies no deeper inside their no-fit polygon. Checked for simple
// outlines, those that reach beyond their boxes included.
void check_outlines_apart(mt_nest* nest, const std::vector<Part>& parts,
                          const std::vector<int32_t>& part,
                          const std::vector<int32_t>& sheet, const std::vector<int64_t>& x,
                          const std::vector<int64_t>& y) {
  if (g_far) return;
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] < 0 || !parts[static_cast<size_t>(part[i])].simple) continue;
    for (size_t j = 0; j < part.size(); ++j) {
      if (j == i || part[j] < 0 || sheet[j] != sheet[i]) continue;
      if (!parts[static_cast<size_t>(part[j])].simple) continue;
      int32_t paths = 0;
      const int32_t total = mt_nest_nfp(nest, part[i], part[j], nullptr, 0, nullptr, 0, &paths);
      if (total <= 0) continue;
      std::vector<int64_t> xy(static_cast<size_t>(total) * 2);
      std::vector<int32_t> counts(static_cast<size_t>(paths));
      FUZZ_CHECK(mt_nest_nfp(nest, part[i], part[j], xy.data(), 2 * total, counts.data(), paths,
                             &paths) == total);
      const double depth = depth_inside(xy, counts, static_cast<double>(x[j] - x[i]),
                                        static_cast<double>(y[j] - y[i]));
      FUZZ_CHECK(depth <= 1.5);
    }
  }
}

// Least distance between two simple outlines (x, y pairs) moved by (ax, ay)
// and (bx, by): 0 when they share area (a vertex of one strictly inside
// the other, or two edges crossing), else the least distance between their
// edges. Small coordinates, so doubles are exact enough.
double outline_gap(const int64_t* a, int32_t na, int64_t ax, int64_t ay, const int64_t* b,
                   int32_t nb, int64_t bx, int64_t by) {
  const auto pt = [](const int64_t* xy, int32_t k, int64_t dx, int64_t dy) {
    return std::pair{static_cast<double>(xy[2 * k] + dx), static_cast<double>(xy[2 * k + 1] + dy)};
  };
  const auto inside = [&](const int64_t* xy, int32_t n, int64_t dx, int64_t dy, double px,
                          double py) {
    int winding = 0;
    for (int32_t k = 0; k < n; ++k) {
      const auto [x0, y0] = pt(xy, k, dx, dy);
      const auto [x1, y1] = pt(xy, (k + 1) % n, dx, dy);
      const double side = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
      if (side == 0 && px >= std::min(x0, x1) && px <= std::max(x0, x1) &&
          py >= std::min(y0, y1) && py <= std::max(y0, y1))
        return false;  // on the boundary
      if (y0 <= py && y1 > py && side > 0) ++winding;
      if (y0 > py && y1 <= py && side < 0) --winding;
    }
    return winding != 0;
  };
  for (int32_t k = 0; k < na; ++k) {
    const auto [px, py] = pt(a, k, ax, ay);
    if (inside(b, nb, bx, by, px, py)) return 0.0;
  }
  for (int32_t k = 0; k < nb; ++k) {
    const auto [px, py] = pt(b, k, bx, by);
    if (inside(a, na, ax, ay, px, py)) return 0.0;
  }
  const auto point_segment = [](double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
  };
  double least = INFINITY;
  for (int32_t i = 0; i < na; ++i) {
    const auto [p0x, p0y] = pt(a, i, ax, ay);
    const auto [p1x, p1y] = pt(a, (i + 1) % na, ax, ay);
    for (int32_t j = 0; j < nb; ++j) {
      const auto [q0x, q0y] = pt(b, j, bx, by);
      const auto [q1x, q1y] = pt(b, (j + 1) % nb, bx, by);
      const double d1 = (p1x - p0x) * (q0y - p0y) - (q0x - p0x) * (p1y - p0y);
      const double d2 = (p1x - p0x) * (q1y - p0y) - (q1x - p0x) * (p1y - p0y);
      const double d3 = (q1x - q0x) * (p0y - q0y) - (p0x - q0x) * (q1y - q0y);
      const double d4 = (q1x - q0x) * (p1y - q0y) - (p1x - q0x) * (q1y - q0y);
      if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0)))
        return 0.0;
      least = std::min({least, point_segment(p0x, p0y, q0x, q0y, q1x, q1y),
                        point_segment(p1x, p1y, q0x, q0y, q1x, q1y),
                        point_segment(q0x, q0y, p0x, p0y, p1x, p1y),
                        point_segment(q1x, q1y, p0x, p0y, p1x, p1y)});
    }
  }
  return least;
}

// Placed simple outlines of a spaced context on one sheet lie at least the
// spacing apart, less the rounding of the grown corners and of slanted
// edges (3 units).
void check_spaced_gaps(const std::vector<Part>& parts, const std::vector<int64_t>& points,
                       const std::vector<int32_t>& offsets, const std::vector<int32_t>& counts,
                       const Layout& l, int64_t spacing) {
  if (g_far || spacing <= 3) return;
  for (size_t i = 0; i < l.part.size(); ++i) {
    const auto pi = static_cast<size_t>(l.part[i]);
    if (l.part[i] < 0 || !parts[pi].simple) continue;
    for (size_t j = i + 1; j < l.part.size(); ++j) {
      const auto pj = static_cast<size_t>(l.part[j]);
      if (l.part[j] < 0 || l.sheet[j] != l.sheet[i] || !parts[pj].simple) continue;
      const double gap = outline_gap(points.data() + 2 * offsets[pi], counts[pi], l.x[i], l.y[i],
                                     points.data() + 2 * offsets[pj], counts[pj], l.x[j], l.y[j]);
      FUZZ_CHECK(gap >= static_cast<double>(spacing - 3) - 1e-9);
    }
  }
}

bool inside_sheet(const Part& p, int64_t x, int64_t y, int64_t sw, int64_t sh) {
  return x >= 0 && y >= 0 && sat_add(x, p.width) <= sw && sat_add(y, p.height) <= sh;
}

Layout pack(mt_nest* nest, const std::vector<int32_t>& cands, const std::vector<int32_t>& starts,
            const std::vector<int32_t>& counts, int32_t mode) {
  const size_t n = starts.size();
  Layout l;
  // One unused entry more: the result arrays are required even without
  // pieces.
  l.part.assign(n + 1, -5);
  l.sheet.assign(n + 1, -5);
  l.x.assign(n + 1, -5);
  l.y.assign(n + 1, -5);
  // Pieces without alternatives read no candidate, but the array is still
  // required when there are pieces.
  static const int32_t kNoCandidate = 0;
  const int32_t* cp = cands.empty() ? (n ? &kNoCandidate : nullptr) : cands.data();
  const int32_t result =
      mt_nest_pack(nest, cp, n ? starts.data() : nullptr, n ? counts.data() : nullptr,
                   static_cast<int32_t>(n), mode, l.part.data(), l.sheet.data(), l.x.data(),
                   l.y.data(), &l.placed, &l.sheets);
  FUZZ_CHECK(l.part[n] == -5 && l.sheet[n] == -5 && l.x[n] == -5 && l.y[n] == -5);
  l.part.pop_back();
  l.sheet.pop_back();
  l.x.pop_back();
  l.y.pop_back();
  if (fuzz::budget_refused() || result == MT_EINTERNAL) {
    // Failed part way: nothing reaches the caller.
    FUZZ_CHECK(l.placed == fuzz::kUnset && l.sheets == fuzz::kUnset);
    for (size_t i = 0; i < n; ++i) FUZZ_CHECK(l.part[i] == -5 && l.sheet[i] == -5);
  }
  l.result = fuzz::checked(result);
  give_up_if_failed(l.result);
  return l;
}


// The size of a layout as the optimiser ranks it: sheets, then the largest
// x + width on the last sheet.
struct Size {
  int32_t sheets = 0;
  int64_t length = 0;
  friend auto operator<=>(const Size&, const Size&) = default;
};

Size layout_size(const std::vector<Part>& parts, const std::vector<int32_t>& part,
                 const std::vector<int32_t>& sheet, const std::vector<int64_t>& x,
                 int32_t sheets) {
  Size s{sheets, 0};
  for (size_t i = 0; i < part.size(); ++i)
    if (part[i] >= 0 && sheet[i] == sheets - 1)
      s.length = std::max(s.length, sat_add(x[i], parts[static_cast<size_t>(part[i])].width));
  return s;
}

// What the progress function saw.
struct Progress {
  int32_t calls = 0;
  int64_t evaluations = -1;
  size_t pieces = 0;
  const std::vector<Part>* parts = nullptr;
  Size last;
};

int32_t on_progress(void* user, int64_t evaluations, double seconds, int32_t sheets,
                    int64_t length, int32_t n, const int32_t* part, const int32_t* sheet,
                    const int64_t* x, const int64_t* y) {
  auto* p = static_cast<Progress*>(user);
  ++p->calls;
  FUZZ_CHECK(evaluations >= p->evaluations);
  p->evaluations = evaluations;
  FUZZ_CHECK(seconds >= 0.0 && std::isfinite(seconds));
  FUZZ_CHECK(n == static_cast<int32_t>(p->pieces));
  FUZZ_CHECK(n == 0 || (part != nullptr && sheet != nullptr && x != nullptr && y != nullptr));
  // The size reported is the size of the layout handed over.
  std::vector<int32_t> pp(part, part + n), ps(sheet, sheet + n);
  std::vector<int64_t> px(x, x + n);
  for (int32_t i = 0; i < n; ++i)
    if (pp[static_cast<size_t>(i)] >= 0)
      FUZZ_CHECK(pp[static_cast<size_t>(i)] < static_cast<int32_t>(p->parts->size()) &&
                 ps[static_cast<size_t>(i)] >= 0 && ps[static_cast<size_t>(i)] < sheets);
  const Size s = layout_size(*p->parts, pp, ps, px, sheets);
  FUZZ_CHECK(s.sheets == sheets && s.length == length);
  p->last = s;
  return 0;
}

// mt_nest_optimise on one thread with a small evaluation budget: a valid
// layout by the packer's rules, no larger than any of the packer's layouts
// in modes 0 to 3, the same on a second run with the same seed, and the
// best layout the progress function last saw.
void check_optimise(mt_nest* nest, const std::vector<Part>& parts,
                    const std::vector<int32_t>& cands, const std::vector<int32_t>& starts,
                    const std::vector<int32_t>& alts, int64_t evaluations, int64_t seed,
                    bool with_progress, int64_t sw, int64_t sh) {
  const size_t n = starts.size();
  static const int32_t kNoCandidate = 0;
  const int32_t* cp = cands.empty() ? (n ? &kNoCandidate : nullptr) : cands.data();
  auto run = [&](Progress* progress) {
    Layout l;
    l.part.assign(n + 1, -5);
    l.sheet.assign(n + 1, -5);
    l.x.assign(n + 1, -5);
    l.y.assign(n + 1, -5);
    const int32_t result = mt_nest_optimise(
        nest, cp, n ? starts.data() : nullptr, n ? alts.data() : nullptr,
        static_cast<int32_t>(n), 0.0, evaluations, seed, 1, progress ? on_progress : nullptr,
        progress, l.part.data(), l.sheet.data(), l.x.data(), l.y.data(), &l.placed, &l.sheets);
    FUZZ_CHECK(l.part[n] == -5 && l.sheet[n] == -5 && l.x[n] == -5 && l.y[n] == -5);
    for (auto* v : {&l.part, &l.sheet}) v->pop_back();
    for (auto* v : {&l.x, &l.y}) v->pop_back();
    if (fuzz::budget_refused() || result == MT_EINTERNAL) {
      FUZZ_CHECK(l.placed == fuzz::kUnset && l.sheets == fuzz::kUnset);
      for (size_t i = 0; i < n; ++i) FUZZ_CHECK(l.part[i] == -5);
    }
    l.result = fuzz::checked(result);
    give_up_if_failed(l.result);
    return l;
  };
  Progress progress;
  progress.pieces = n;
  progress.parts = &parts;
  const Layout best = run(with_progress ? &progress : nullptr);
  FUZZ_CHECK(best.result >= 0 && best.result == best.placed && best.sheets >= 0);
  int32_t placed = 0;
  std::vector<bool> sheet_used(static_cast<size_t>(best.sheets), false);
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = best.part[i];
    if (p < 0) {
      // Unplaced: only the part entry is written.
      FUZZ_CHECK(p == -1);
      FUZZ_CHECK(best.sheet[i] == -5 && best.x[i] == -5 && best.y[i] == -5);
      continue;
    }
    ++placed;
    const auto s = static_cast<ptrdiff_t>(starts[i]);
    FUZZ_CHECK(std::find(cands.begin() + s, cands.begin() + s + alts[i], p) !=
               cands.begin() + s + alts[i]);
    FUZZ_CHECK(best.sheet[i] >= 0 && best.sheet[i] < best.sheets);
    sheet_used[static_cast<size_t>(best.sheet[i])] = true;
    FUZZ_CHECK(inside_sheet(parts[static_cast<size_t>(p)], best.x[i], best.y[i], sw, sh));
  }
  FUZZ_CHECK(placed == best.placed);
  for (bool used : sheet_used) FUZZ_CHECK(used);
  check_no_overlap(parts, best.part, best.sheet, best.x, best.y, false);
  check_outlines_apart(nest, parts, best.part, best.sheet, best.x, best.y);
  const Size size = layout_size(parts, best.part, best.sheet, best.x, best.sheets);
  if (with_progress) {
    FUZZ_CHECK(progress.calls > 0);
    FUZZ_CHECK(progress.last == size);
  }

  // Never larger than the packer's layouts in the given order, and the
  // same pieces placed (a piece is left out only when none of its
  // alternatives fits an empty sheet), pieces whose outlines enclose no
  // area included.
  for (int32_t mode = 0; mode < 4; ++mode) {
    const Layout packed = pack(nest, cands, starts, alts, mode);
    FUZZ_CHECK(packed.placed == best.placed);
    FUZZ_CHECK(size <= layout_size(parts, packed.part, packed.sheet, packed.x, packed.sheets));
  }

  // One thread, one seed, one evaluation budget: the same layout.
  const Layout again = run(nullptr);
  FUZZ_CHECK(again.result == best.result && again.sheets == best.sheets);
  FUZZ_CHECK(again.part == best.part && again.sheet == best.sheet);
  for (size_t i = 0; i < n; ++i)
    if (best.part[i] >= 0) FUZZ_CHECK(again.x[i] == best.x[i] && again.y[i] == best.y[i]);
}

// The range of mt_nest_offset: a coordinate plus |delta| within 2^25.
constexpr uint64_t kOffsetLimit = UINT64_C(1) << 25;

uint64_t magnitude(int64_t v) {
  return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
}

struct Offset {
  int32_t total = fuzz::kUnset;
  std::vector<int64_t> xy;
  std::vector<int32_t> counts;
};

Offset offset_of(const int64_t* xy, int32_t count, int64_t delta, double tolerance) {
  Offset o;
  int32_t paths = fuzz::kUnset;
  o.total = fuzz::checked(
      mt_nest_offset(xy, count, delta, tolerance, nullptr, 0, nullptr, 0, &paths));
  if (o.total < 0) {
    FUZZ_CHECK(paths == fuzz::kUnset);
    return o;
  }
  FUZZ_CHECK(paths >= 0 && paths <= o.total && (paths == 0) == (o.total == 0));
  if (paths == 0) return o;
  const auto nxy = static_cast<size_t>(o.total) * 2;
  o.xy.assign(nxy + 2, -7);
  o.counts.assign(static_cast<size_t>(paths) + 2, -7);
  int32_t paths2 = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(mt_nest_offset(xy, count, delta, tolerance, o.xy.data(),
                                          static_cast<int32_t>(nxy), o.counts.data(), paths,
                                          &paths2)) == o.total);
  FUZZ_CHECK(paths2 == paths);
  FUZZ_CHECK(o.xy[nxy] == -7 && o.xy[nxy + 1] == -7);
  FUZZ_CHECK(o.counts[static_cast<size_t>(paths)] == -7);
  o.xy.resize(nxy);
  o.counts.resize(static_cast<size_t>(paths));
  // One entry short: nothing copied.
  std::vector<int64_t> few(nxy, -9);
  std::vector<int32_t> few_counts(static_cast<size_t>(paths), -9);
  FUZZ_CHECK(fuzz::checked(mt_nest_offset(xy, count, delta, tolerance, few.data(),
                                          static_cast<int32_t>(nxy) - 1, few_counts.data(),
                                          paths, &paths2)) == o.total);
  FUZZ_CHECK(paths2 == paths);
  for (int64_t v : few) FUZZ_CHECK(v == -9);
  for (int32_t v : few_counts) FUZZ_CHECK(v == -9);
  return o;
}

// Twice the signed area of the paths, exact whatever the vertices.
Wide total_area2(const Offset& o) {
  Wide sum = 0;
  size_t at = 0;
  for (int32_t c : o.counts) {
    FUZZ_CHECK(c > 0);
    const int64_t* p = o.xy.data() + 2 * at;
    for (int32_t i = 0; i < c; ++i) {
      const int32_t j = (i + 1) % c;
      sum += static_cast<Wide>(p[2 * i]) * p[2 * j + 1] -
             static_cast<Wide>(p[2 * j]) * p[2 * i + 1];
    }
    at += static_cast<size_t>(c);
  }
  FUZZ_CHECK(at * 2 == o.xy.size());
  return sum;
}

int orientation(const int64_t* p, const int64_t* q, const int64_t* r) {
  const Wide c = static_cast<Wide>(q[0] - p[0]) * (r[1] - p[1]) -
                     static_cast<Wide>(q[1] - p[1]) * (r[0] - p[0]);
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

bool on_segment(const int64_t* p, const int64_t* q, const int64_t* r) {
  return std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) &&
         std::min(p[1], q[1]) <= r[1] && r[1] <= std::max(p[1], q[1]);
}

bool segments_meet(const int64_t* a, const int64_t* b, const int64_t* c, const int64_t* d) {
  const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
  const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
  if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0 && (o1 || o2 || o3 || o4)) return true;
  return (o1 == 0 && on_segment(a, b, c)) || (o2 == 0 && on_segment(a, b, d)) ||
         (o3 == 0 && on_segment(c, d, a)) || (o4 == 0 && on_segment(c, d, b));
}

// Whether an outline is a simple polygon: distinct vertices, no edge meets
// another except its neighbours at their common vertex, no area of zero.
bool is_simple(const int64_t* xy, int32_t count) {
  if (count < 3) return false;
  for (int32_t i = 0; i < count; ++i)
    for (int32_t j = i + 1; j < count; ++j)
      if (xy[2 * i] == xy[2 * j] && xy[2 * i + 1] == xy[2 * j + 1]) return false;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t* a = xy + 2 * i;
    const int64_t* b = xy + 2 * ((i + 1) % count);
    for (int32_t j = i + 1; j < count; ++j) {
      const int64_t* c = xy + 2 * j;
      const int64_t* d = xy + 2 * ((j + 1) % count);
      const bool next = j == i + 1, wrap = (j + 1) % count == i;
      if (next || wrap) {
        // Neighbours meet only at their common vertex: not folded back.
        const int64_t* far = next ? d : c;
        const int64_t* shared_end = next ? b : a;
        const int64_t* other = next ? a : b;
        if (orientation(other, shared_end, far) == 0 &&
            (on_segment(other, shared_end, far) || on_segment(shared_end, far, other)))
          return false;
        continue;
      }
      if (segments_meet(a, b, c, d)) return false;
    }
  }
  return signed_area(xy, count) != 0.0;
}

// mt_nest_offset of one outline: the count protocol, the range, the
// bounding box of the result, the same region for either orientation, and
// for a rectangle the exact shrunk rectangle or the rounded grown one.
void check_offset(const int64_t* xy, int32_t count, int64_t delta, double tolerance,
                  const Part* rectangle) {
  const Offset o = offset_of(xy, count, delta, tolerance);
  if (std::isnan(tolerance)) {
    FUZZ_CHECK(o.total == MT_EBADARGS);
    return;
  }
  uint64_t reach = 0;
  int64_t lo_x = INT64_MAX, lo_y = INT64_MAX, hi_x = INT64_MIN, hi_y = INT64_MIN;
  for (int32_t k = 0; k < count; ++k) {
    reach = std::max({reach, magnitude(xy[2 * k]), magnitude(xy[2 * k + 1])});
    lo_x = std::min(lo_x, xy[2 * k]);
    hi_x = std::max(hi_x, xy[2 * k]);
    lo_y = std::min(lo_y, xy[2 * k + 1]);
    hi_y = std::max(hi_y, xy[2 * k + 1]);
  }
  const uint64_t d = magnitude(delta);
  if (count > 0 && (d > kOffsetLimit || reach > kOffsetLimit - d)) {
    FUZZ_CHECK(o.total == MT_EINTERNAL);
    return;
  }
  FUZZ_CHECK(o.total >= 0);
  if (count < 3) FUZZ_CHECK(o.total == 0);
  if (o.total == 0) {
    // A grown rectangle never vanishes.
    FUZZ_CHECK(rectangle == nullptr || delta < 0 ||
               rectangle->width <= 0 || rectangle->height <= 0);
    return;
  }
  const Wide area2 = total_area2(o);
  FUZZ_CHECK(area2 > 0);
  const auto area = static_cast<long double>(area2) / 2;
  // Within the outline's box grown by delta (and one unit of rounding);
  // inwards, within the outline's box.
  const int64_t grow = delta > 0 ? delta + 1 : 1;
  for (size_t k = 0; k < o.xy.size(); k += 2) {
    FUZZ_CHECK(o.xy[k] >= lo_x - grow && o.xy[k] <= hi_x + grow);
    FUZZ_CHECK(o.xy[k + 1] >= lo_y - grow && o.xy[k + 1] <= hi_y + grow);
  }

  // The reversed outline, whatever its shape: the same region.
  std::vector<int64_t> reversed;
  for (int32_t k = count - 1; k >= 0; --k) {
    reversed.push_back(xy[2 * k]);
    reversed.push_back(xy[2 * k + 1]);
  }
  const Offset r = offset_of(reversed.data(), count, delta, tolerance);
  FUZZ_CHECK(r.total == o.total);
  FUZZ_CHECK(total_area2(r) == area2);

  if (rectangle == nullptr || rectangle->width <= 0 || rectangle->height <= 0) return;
  if (delta <= 0) {
    // Shrunk: exactly the smaller rectangle, or nothing.
    FUZZ_CHECK(o.counts.size() == 1);
    FUZZ_CHECK(area2 == 2 * static_cast<Wide>(rectangle->width + 2 * delta) *
                            (rectangle->height + 2 * delta));
    return;
  }
  const auto w = static_cast<long double>(rectangle->width);
  const auto h = static_cast<long double>(rectangle->height);
  const auto dd = static_cast<long double>(delta);
  // Grown: the rectangle, four sides moved out by delta, corner arcs whose
  // vertices lie on the circle and whose edges stay within the tolerance of
  // it; each vertex is rounded to the grid once (up to half a diagonal).
  FUZZ_CHECK(o.counts.size() == 1);
  const long double tol = std::max<long double>(tolerance > 0 ? tolerance : 0.25, dd * 6.75e-7L);
  const long double slack = 0.71L + dd * 1e-15L;
  const auto distance = [&](long double x, long double y) {
    const long double ox = std::max({-x, 0.0L, x - w});
    const long double oy = std::max({-y, 0.0L, y - h});
    return std::sqrt(ox * ox + oy * oy);
  };
  for (size_t k = 0; k < o.xy.size(); k += 2) {
    const size_t next = (k + 2) % o.xy.size();
    const auto x = static_cast<long double>(o.xy[k]), y = static_cast<long double>(o.xy[k + 1]);
    const auto nx = static_cast<long double>(o.xy[next]);
    const auto ny = static_cast<long double>(o.xy[next + 1]);
    FUZZ_CHECK(std::fabs(distance(x, y) - dd) <= slack);
    FUZZ_CHECK(distance((x + nx) / 2, (y + ny) / 2) >= dd - tol - slack);
  }
  (void)area;
}

// Input (binary): part count, sheet size, per part a vertex count (or a
// rectangle flag), size and vertices; then no-fit queries, pieces with
// their alternatives, a packing mode, compaction passes and moves; then
// an optimiser budget and seed, offset distances and tolerances, and a
// spacing and margin.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other
  fuzz::Reader r(data, size);

  const int32_t n = r.count(kMaxParts);
  // The two largest sheet bytes stand for sheets at the 64-bit limit and
  // at the polygon library's limit.
  auto sheet_size = [](uint8_t b) -> int64_t {
    return b == 0xFF ? INT64_MAX : b == 0xFE ? kLimit : b;
  };
  const int64_t sw = sheet_size(r.byte());
  const int64_t sh = sheet_size(r.byte());
  g_far = sw > 0xFF || sh > 0xFF;
  std::vector<Part> parts(static_cast<size_t>(n));
  std::vector<int64_t> points;
  std::vector<int32_t> offsets, counts;
  std::vector<int64_t> widths, heights;
  bool negative_size = false;
  for (Part& p : parts) {
    const uint8_t shape = r.byte();
    // 0x80 stands for a negative size, which the context refuses.
    const auto part_size = [](uint8_t b) -> int64_t { return b == 0x80 ? -50 : b % 128; };
    p.width = part_size(r.byte());
    p.height = part_size(r.byte());
    negative_size = negative_size || p.width < 0 || p.height < 0;
    widths.push_back(p.width);
    heights.push_back(p.height);
    const auto first = static_cast<int32_t>(points.size() / 2);
    if (shape >= 0xF0) {
      // A rectangle outline that agrees with the part's size.
      const int64_t rect[] = {0, 0, p.width, 0, p.width, p.height, 0, p.height};
      points.insert(points.end(), rect, rect + 8);
      offsets.push_back(first);
      counts.push_back(4);
      p.rectangle = p.width > 0 && p.height > 0;
      continue;
    }
    if (shape >= 0xE0 && !offsets.empty()) {
      // The same points as the part before, with this part's size.
      offsets.push_back(offsets.back());
      counts.push_back(counts.back());
      continue;
    }
    if (shape >= 0xD0) {
      // A small triangle or quadrilateral far out: near, at or beyond the
      // polygon library's range, or at the 64-bit limits.
      static const int64_t kBases[] = {
          kLimit - 200,    -kLimit + 200,    kLimit + 1,          INT64_MAX - 200,
          INT64_MIN + 200, INT64_C(1) << 61, -(INT64_C(1) << 61), 0};
      const int64_t base = kBases[shape & 7];
      const int32_t vc = (shape & 8) ? 4 : 3;
      for (int32_t k = 0; k < vc; ++k) {
        points.push_back(base + static_cast<int8_t>(r.byte()));
        points.push_back(base + static_cast<int8_t>(r.byte()));
      }
      offsets.push_back(first);
      counts.push_back(vc);
      g_far = true;
      continue;
    }
    int32_t vc = shape % (kMaxVertices + 2);
    if (vc > kMaxVertices) vc = -3;  // a negative count is an empty outline
    for (int32_t k = 0; k < vc; ++k) {
      points.push_back(static_cast<int8_t>(r.byte()));
      points.push_back(static_cast<int8_t>(r.byte()));
    }
    offsets.push_back(first);
    counts.push_back(vc);
  }
  if (points.empty()) points.push_back(0);  // keep the array valid for empty outlines
  for (size_t k = 0; k < parts.size(); ++k)
    parts[k].simple = counts[k] >= 3 && is_simple(points.data() + 2 * offsets[k], counts[k]);

  const std::unique_ptr<mt_nest, void (*)(mt_nest*)> owner(
      fuzz::checked(n == 0 ? mt_nest_create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, sw, sh)
                           : mt_nest_create(points.data(), offsets.data(), counts.data(),
                                            widths.data(), heights.data(), n, sw, sh)),
      mt_nest_destroy);
  mt_nest* nest = owner.get();
  if (negative_size) {
    FUZZ_CHECK(nest == nullptr);
    return;
  }
  FUZZ_CHECK(nest != nullptr);

  const int32_t queries = r.count(3);
  for (int32_t q = 0; q < queries; ++q) {
    const int32_t a = r.count(n + 1) - (r.byte() == 0xFF ? 1 : 0);
    const int32_t b = r.count(n + 1) - (r.byte() == 0xFF ? 1 : 0);
    check_nfp(nest, a, b, n);
  }

  // Pieces and their alternatives; an alternative past the part count makes
  // the whole call a bad argument.
  const int32_t pieces = r.count(kMaxPieces);
  std::vector<int32_t> cands, starts, alts;
  bool bad_index = false;
  for (int32_t i = 0; i < pieces; ++i) {
    starts.push_back(static_cast<int32_t>(cands.size()));
    const int32_t k = n == 0 ? 0 : r.count(3);
    for (int32_t j = 0; j < k; ++j) {
      const uint8_t c = r.byte();
      const int32_t idx = c == 0xFF ? n : c % n;
      if (idx >= n) bad_index = true;
      cands.push_back(idx);
    }
    alts.push_back(k);
  }
  const int32_t mode = r.count(6);
  const bool shelf = mode == 4 || mode == 5;

  const Layout first = pack(nest, cands, starts, alts, mode);
  if (bad_index) {
    FUZZ_CHECK(first.result == MT_EBADARGS);
    FUZZ_CHECK(first.placed == fuzz::kUnset && first.sheets == fuzz::kUnset);
    return;
  }
  FUZZ_CHECK(first.result >= 0 && first.result == first.placed);
  FUZZ_CHECK(first.sheets >= 0);
  int32_t placed = 0;
  std::vector<bool> sheet_used(static_cast<size_t>(first.sheets), false);
  for (size_t i = 0; i < first.part.size(); ++i) {
    const int32_t p = first.part[i];
    if (p == -1) {
      // Unplaced: only the part entry is written.
      FUZZ_CHECK(first.sheet[i] == -5 && first.x[i] == -5 && first.y[i] == -5);
      continue;
    }
    ++placed;
    const auto s = static_cast<size_t>(starts[i]);
    FUZZ_CHECK(std::find(cands.begin() + static_cast<ptrdiff_t>(s),
                         cands.begin() + static_cast<ptrdiff_t>(s) + alts[i],
                         p) != cands.begin() + static_cast<ptrdiff_t>(s) + alts[i]);
    FUZZ_CHECK(first.sheet[i] >= 0 && first.sheet[i] < first.sheets);
    sheet_used[static_cast<size_t>(first.sheet[i])] = true;
    FUZZ_CHECK(inside_sheet(parts[static_cast<size_t>(p)], first.x[i], first.y[i], sw, sh));
  }
  FUZZ_CHECK(placed == first.placed);
  for (bool used : sheet_used) FUZZ_CHECK(used);  // no sheet is opened empty
  check_no_overlap(parts, first.part, first.sheet, first.x, first.y, shelf);
  if (!shelf) check_outlines_apart(nest, parts, first.part, first.sheet, first.x, first.y);

  // The same call on the now warm cache gives the same layout.
  const Layout second = pack(nest, cands, starts, alts, mode);
  FUZZ_CHECK(second.result == first.result && second.sheets == first.sheets);
  FUZZ_CHECK(second.part == first.part && second.sheet == first.sheet);
  FUZZ_CHECK(second.x == first.x && second.y == first.y);

  // Compaction of the packed layout, sometimes with items moved about.
  const int32_t passes = r.count(3) - 1;
  const size_t items = first.part.size();
  // One unused entry more, so that no array is NULL when there are no items.
  std::vector<int32_t> cparts = first.part;
  cparts.push_back(-1);
  std::vector<int32_t> csheets(items + 1, 0);
  std::vector<int64_t> xs(items + 1, 0), ys(items + 1, 0);
  bool moved_about = false;
  for (size_t i = 0; i < items; ++i) {
    if (cparts[i] < 0) continue;
    csheets[i] = first.sheet[i];
    xs[i] = first.x[i];
    ys[i] = first.y[i];
    const uint8_t m = r.byte();
    if (m >= 0xC0 && !g_far) {
      xs[i] += static_cast<int8_t>(r.byte());
      ys[i] += static_cast<int8_t>(r.byte());
      moved_about = true;
    }
  }
  std::vector<int64_t> out_x(items + 1, -3), out_y(items + 1, -3);
  const auto ni = static_cast<int32_t>(items);
  const int32_t cr =
      fuzz::checked(mt_nest_compact(nest, cparts.data(), csheets.data(), xs.data(), ys.data(), ni,
                                    passes, out_x.data(), out_y.data()));
  if (cr == MT_EINTERNAL) {
    for (size_t i = 0; i < items; ++i) FUZZ_CHECK(out_x[i] == -3 && out_y[i] == -3);
  }
  give_up_if_failed(cr);
  FUZZ_CHECK(cr == ni);
  for (size_t i = 0; i < items; ++i) {
    if (cparts[i] < 0) {
      FUZZ_CHECK(out_x[i] == xs[i] && out_y[i] == ys[i]);
      continue;
    }
    if (out_x[i] == xs[i] && out_y[i] == ys[i]) continue;
    // A moved item went strictly lower, or as low and further left, and
    // lies in its sheet.
    FUZZ_CHECK(out_y[i] < ys[i] || (out_y[i] == ys[i] && out_x[i] < xs[i]));
    FUZZ_CHECK(inside_sheet(parts[static_cast<size_t>(cparts[i])], out_x[i], out_y[i], sw, sh));
  }
  if (!moved_about) {
    check_no_overlap(parts, cparts, csheets, out_x, out_y, false);
    if (!shelf) check_outlines_apart(nest, parts, cparts, csheets, out_x, out_y);
  }

  // A part index past the part count is a bad argument; nothing is written.
  if (items > 0) {
    std::vector<int32_t> wrong = cparts;
    wrong[0] = n;
    std::vector<int64_t> untouched(items, 99);
    FUZZ_CHECK(
        fuzz::checked(mt_nest_compact(nest, wrong.data(), csheets.data(), xs.data(), ys.data(), ni,
                                      passes, untouched.data(), untouched.data())) == MT_EBADARGS);
    for (int64_t v : untouched) FUZZ_CHECK(v == 99);
  }

  // The optimiser on the same pieces.
  const uint8_t opt = r.byte();
  const int64_t evaluations = 1 + (opt % kMaxEvaluations);
  const int64_t seed = static_cast<int8_t>(r.byte());
  check_optimise(nest, parts, cands, starts, alts, evaluations, seed, (opt & 0x80) != 0, sw, sh);

  // Offsets of the first two outlines.
  static const int64_t kFarDeltas[] = {INT64_MIN, INT64_MAX, (INT64_C(1) << 25) - 300,
                                       -(INT64_C(1) << 40), INT64_C(1) << 40, 1000, 0, -1000};
  for (int32_t k = 0; k < std::min<int32_t>(n, 2); ++k) {
    const uint8_t db = r.byte();
    const int64_t delta = db >= 0xF8 ? kFarDeltas[db & 7] : static_cast<int8_t>(db) / 2;
    const uint8_t tb = r.byte();
    const double tolerance = tb == 0xFF ? __builtin_nan("") : tb >= 0xF0 ? -1.0 : tb / 16.0;
    const int32_t c = std::max(counts[static_cast<size_t>(k)], 0);
    check_offset(points.data() + 2 * static_cast<ptrdiff_t>(offsets[static_cast<size_t>(k)]), c,
                 delta, tolerance,
                 parts[static_cast<size_t>(k)].rectangle ? &parts[static_cast<size_t>(k)] : nullptr);
  }
  // Bad arguments write nothing.
  int32_t paths = fuzz::kUnset;
  FUZZ_CHECK(mt_nest_offset(points.data(), -1, 1, 0.0, nullptr, 0, nullptr, 0, &paths) ==
             MT_EBADARGS);
  FUZZ_CHECK(mt_nest_offset(nullptr, 3, 1, 0.0, nullptr, 0, nullptr, 0, &paths) == MT_EBADARGS);
  FUZZ_CHECK(paths == fuzz::kUnset);

  // The same parts kept apart by a spacing and from the sheet edges by a
  // margin.
  const uint8_t sb = r.byte();
  const uint8_t mb = r.byte();
  const int64_t spacing = sb == 0xFF ? -1 : sb % 16;
  const int64_t margin = mb == 0xFF ? -1 : mb % 8;
  const std::unique_ptr<mt_nest, void (*)(mt_nest*)> spaced_owner(
      fuzz::checked(n == 0 ? mt_nest_create_spaced(nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                                   sw, sh, spacing, margin)
                           : mt_nest_create_spaced(points.data(), offsets.data(), counts.data(),
                                                   widths.data(), heights.data(), n, sw, sh,
                                                   spacing, margin)),
      mt_nest_destroy);
  mt_nest* spaced = spaced_owner.get();
  if (spacing < 0 || margin < 0) {
    FUZZ_CHECK(spaced == nullptr);
    return;
  }
  if (spaced == nullptr && g_far) return;  // grown outlines may leave the range
  FUZZ_CHECK(spaced != nullptr);
  const Layout kept = pack(spaced, cands, starts, alts, mode);
  FUZZ_CHECK(kept.result >= 0 && kept.result == kept.placed && kept.sheets >= 0);
  if (!shelf) {
    check_spaced_gaps(parts, points, offsets, counts, kept, spacing);
    // The optimising search on the spaced context keeps the gaps too.
    Layout searched;
    const size_t count = starts.size();
    searched.part.assign(count, -5);
    searched.sheet.assign(count, -5);
    searched.x.assign(count, -5);
    searched.y.assign(count, -5);
    static const int32_t kNoCandidate = 0;
    searched.result = fuzz::checked(mt_nest_optimise(
        spaced, cands.empty() ? &kNoCandidate : cands.data(),
        count ? starts.data() : nullptr, count ? alts.data() : nullptr,
        static_cast<int32_t>(count), 0.0, kMaxEvaluations, 1, 1, nullptr, nullptr,
        searched.part.data(), searched.sheet.data(), searched.x.data(), searched.y.data(),
        &searched.placed, &searched.sheets));
    give_up_if_failed(searched.result);
    if (searched.result >= 0) check_spaced_gaps(parts, points, offsets, counts, searched, spacing);
  }
  if (spacing == 0 && margin == 0) {
    // The same context as without spacing: the same layout.
    FUZZ_CHECK(kept.result == first.result && kept.sheets == first.sheets);
    FUZZ_CHECK(kept.part == first.part && kept.sheet == first.sheet);
    FUZZ_CHECK(kept.x == first.x && kept.y == first.y);
    return;
  }
  std::map<int32_t, bool> all_rectangles;  // per sheet
  for (size_t i = 0; i < kept.part.size(); ++i) {
    if (kept.part[i] < 0) continue;
    const auto [it, added] = all_rectangles.emplace(kept.sheet[i], true);
    it->second = it->second && parts[static_cast<size_t>(kept.part[i])].rectangle;
  }
  for (size_t i = 0; i < kept.part.size(); ++i) {
    if (kept.part[i] < 0) {
      FUZZ_CHECK(kept.part[i] == -1);
      continue;
    }
    FUZZ_CHECK(kept.sheet[i] >= 0 && kept.sheet[i] < kept.sheets);
    const Part& a = parts[static_cast<size_t>(kept.part[i])];
    // Each box lies within margin .. sheet size - margin.
    FUZZ_CHECK(kept.x[i] >= margin && kept.y[i] >= margin);
    FUZZ_CHECK(sat_add(kept.x[i], a.width) <= sw - margin &&
               sat_add(kept.y[i], a.height) <= sh - margin);
    // Rectangles (every part in shelf modes, by its box) at least the
    // spacing apart, less the rounding of the grown corners.
    if (a.width <= 0 || a.height <= 0 || !(shelf || a.rectangle)) continue;
    const int64_t rounding = shelf || all_rectangles[kept.sheet[i]] ? 2 : 3;
    for (size_t j = i + 1; j < kept.part.size(); ++j) {
      if (kept.part[j] < 0 || kept.sheet[j] != kept.sheet[i]) continue;
      const Part& b = parts[static_cast<size_t>(kept.part[j])];
      if (b.width <= 0 || b.height <= 0 || !(shelf || b.rectangle)) continue;
      const auto gap = [](int64_t lo1, int64_t len1, int64_t lo2, int64_t len2) {
        return static_cast<double>(std::max<int64_t>({0, lo2 - (lo1 + len1), lo1 - (lo2 + len2)}));
      };
      const double gx = gap(kept.x[i], a.width, kept.x[j], b.width);
      const double gy = gap(kept.y[i], a.height, kept.y[j], b.height);
      FUZZ_CHECK(std::hypot(gx, gy) >= static_cast<double>(spacing - rounding));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
