// The nesting exports on small decoded outlines: mt_nest_create, then
// mt_nest_nfp (count protocol), mt_nest_pack and mt_nest_compact on the
// same context. Whatever the outlines, every placed part lies in its sheet,
// results are reproducible on a warm cache, and rectangles never overlap.
#include <algorithm>
#include <map>
#include <memory>

#include "fuzz_support.h"

namespace {

constexpr int32_t kMaxParts = 6;
constexpr int32_t kMaxVertices = 10;
constexpr int32_t kMaxPieces = 10;

struct Part {
  int64_t width = 0;
  int64_t height = 0;
  bool rectangle = false;  // outline is exactly (0,0) (w,0) (w,h) (0,h), w and h > 0
};

// Set for an input with coordinates near or beyond the polygon library's
// range: its calls may answer MT_EINTERNAL (with nothing written), and the
// input is then given up.
bool g_far = false;

constexpr int64_t kLimit = INT64_C(1) << 25;  // the range of exact polygon operations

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

// Input (binary): part count, sheet size, per part a vertex count (or a
// rectangle flag), size and vertices; then no-fit queries, pieces with
// their alternatives, a packing mode, compaction passes and moves.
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
  if (!moved_about) check_no_overlap(parts, cparts, csheets, out_x, out_y, false);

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

  // The same parts with spacing and a margin: every placed box keeps the
  // margin to the sheet edges, and rectangles keep the spacing between them.
  const uint8_t gaps = r.byte();
  if (gaps == 0 || g_far || bad_index) return;
  const int64_t spacing = gaps & 15;
  const int64_t margin = gaps >> 4;
  const std::unique_ptr<mt_nest, void (*)(mt_nest*)> spaced_owner(
      fuzz::checked(mt_nest_create_spaced(points.data(), offsets.data(), counts.data(),
                                          widths.data(), heights.data(), n, sw, sh, spacing,
                                          margin)),
      mt_nest_destroy);
  if (spaced_owner == nullptr) return;  // out of memory under the budget
  const Layout spaced = pack(spaced_owner.get(), cands, starts, alts, mode);
  FUZZ_CHECK(spaced.result >= 0);
  for (size_t i = 0; i < spaced.part.size(); ++i) {
    const int32_t p = spaced.part[i];
    if (p < 0) continue;
    const Part& part = parts[static_cast<size_t>(p)];
    FUZZ_CHECK(spaced.x[i] >= margin && spaced.y[i] >= margin);
    FUZZ_CHECK(sat_add(spaced.x[i], part.width) <= sw - margin);
    FUZZ_CHECK(sat_add(spaced.y[i], part.height) <= sh - margin);
    for (size_t j = i + 1; j < spaced.part.size(); ++j) {
      const int32_t q = spaced.part[j];
      if (q < 0 || spaced.sheet[j] != spaced.sheet[i]) continue;
      const Part& other = parts[static_cast<size_t>(q)];
      if (!part.rectangle || !other.rectangle || spacing == 0) continue;
      // Rectangles keep the spacing, less the rounding of the grown corners.
      const auto gap = [](int64_t a, int64_t a_size, int64_t b, int64_t b_size) {
        return static_cast<double>(std::max<int64_t>(
            0, std::max(a, b) - std::min(sat_add(a, a_size), sat_add(b, b_size))));
      };
      const double dx = gap(spaced.x[i], part.width, spaced.x[j], other.width);
      const double dy = gap(spaced.y[i], part.height, spaced.y[j], other.height);
      FUZZ_CHECK(dx * dx + dy * dy >= static_cast<double>((spacing - 2) * (spacing - 2)) ||
                 spacing <= 2);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
