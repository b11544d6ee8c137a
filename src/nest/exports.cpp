// The nesting and find-spot exports: argument checks, then the engine, then
// copying out.
// Results are built completely before anything reaches the caller, so a
// failure part way (MT_EINTERNAL) leaves every output as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "frame/boundary.h"
#include "nest/compaction.h"
#include "nest/find_spot.h"
#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/nfp.h"
#include "nest/optimiser.h"
#include "nest/outline_cover.h"
#include "nest/packing.h"
#include "nest/polygon.h"
#include "nest/self_test.h"
#include "nest/spacing.h"

namespace {

static_assert(MT_PACK_LOWEST == mt::pack_lowest && MT_PACK_SMALLEST_AREA == mt::pack_smallest_area &&
              MT_PACK_LOWEST_TOP == mt::pack_lowest_top && MT_PACK_LEFTMOST == mt::pack_leftmost &&
              MT_PACK_SHELVES == mt::pack_shelves &&
              MT_PACK_SHELVES_BY_HEIGHT == mt::pack_shelves_by_height);
static_assert(MT_FINDSPOT_LEFTMOST == mt::spot_leftmost && MT_FINDSPOT_CENTRED == mt::spot_centred &&
              MT_FINDSPOT_MOST_CONTACT == mt::spot_most_contact);

// Doubles per record of mt_findspot's arrays: a box (corner, size, load
// limit and load), a candidate point (x, y), a size alternative (w, d, h).
constexpr size_t kBoxDoubles = 8;
constexpr size_t kPointDoubles = 2;
constexpr size_t kSizeDoubles = 3;

bool part_index_ok(const mt::NestContext& context, int32_t p) {
  return p >= 0 && p < mt::part_count(context);
}

// Every piece with alternatives must name a range starting inside the
// candidates array and parts that exist. The end of the range cannot be
// checked: the caller keeps starts[i] + counts[i] within candidates.
bool pieces_ok(const mt::NestContext& context, const mt::PieceList& pieces) {
  for (int32_t i = 0; i < pieces.n; ++i) {
    const int32_t count = pieces.counts[i];
    if (count < 1) continue;
    const int32_t start = pieces.starts[i];
    if (start < 0 || start > std::numeric_limits<int32_t>::max() - count) return false;
    for (int32_t k = 0; k < count; ++k)
      if (!part_index_ok(context, pieces.candidates[start + k])) return false;
  }
  return true;
}

// A layout with the positions of the caller's outlines on the caller's
// sheet (the context's own are `shift` less on a context with a margin).
mt::PackResult to_caller(const mt::NestContext& context, mt::PackResult layout) {
  if (context.shift == 0) return layout;
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0) continue;
    layout.x[i] = mt::checked_add(layout.x[i], context.shift);
    layout.y[i] = mt::checked_add(layout.y[i], context.shift);
  }
  return layout;
}

// The checks the packing exports share: a context, every output, and for
// pieces the three arrays naming valid parts.
bool layout_args_ok(const mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                    const int32_t* counts, int32_t n, const int32_t* out_part,
                    const int32_t* out_sheet, const int64_t* out_x, const int64_t* out_y,
                    const int32_t* out_placed, const int32_t* out_sheets) {
  if (nest == nullptr || out_part == nullptr || out_sheet == nullptr || out_x == nullptr ||
      out_y == nullptr || out_placed == nullptr || out_sheets == nullptr || n < 0)
    return false;
  if (n > 0 && (candidates == nullptr || starts == nullptr || counts == nullptr)) return false;
  return pieces_ok(nest->context, {candidates, starts, counts, n});
}

// Copies a layout out: every piece's part, and the sheet and position of the
// placed ones (the others' entries stay as they were). Returns the number
// placed.
int32_t copy_layout(const mt::PackResult& r, int32_t* out_part, int32_t* out_sheet, int64_t* out_x,
                    int64_t* out_y, int32_t* out_placed, int32_t* out_sheets) {
  for (size_t i = 0; i < r.part.size(); ++i) {
    out_part[i] = r.part[i];
    if (r.part[i] < 0) continue;
    out_sheet[i] = r.sheet[i];
    out_x[i] = r.x[i];
    out_y[i] = r.y[i];
  }
  *out_placed = r.placed;
  *out_sheets = r.sheets;
  return r.placed;
}

// Copies paths out by the count protocol: *out_path_count always, the
// vertices and per-path counts only when both arrays are given and large
// enough. Returns the total vertex count, or MT_EINTERNAL for sizes the
// interface cannot report (nothing written then).
int32_t copy_paths(const mt::Paths64& paths, int64_t* out_xy, int32_t xy_capacity,
                   int32_t* out_counts, int32_t count_capacity, int32_t* out_path_count) {
  int64_t total = 0;
  for (const mt::Path64& path : paths) total += static_cast<int64_t>(path.size());
  if (total > std::numeric_limits<int32_t>::max() / 2 ||
      paths.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return MT_EINTERNAL;
  const auto count = static_cast<int32_t>(paths.size());
  *out_path_count = count;
  if (out_xy == nullptr || out_counts == nullptr || xy_capacity < 2 * total ||
      count_capacity < count || count == 0)
    return static_cast<int32_t>(total);
  size_t at = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    out_counts[k] = static_cast<int32_t>(paths[k].size());
    for (const mt::Point64& p : paths[k]) {
      out_xy[at++] = p.x;
      out_xy[at++] = p.y;
    }
  }
  return static_cast<int32_t>(total);
}

// The argument checks of the two ways to create a context. A negative
// offset with vertices would read before the points array; a negative size
// would move the parts after it in a shelf row backwards.
bool creation_ok(const int64_t* points, const int32_t* offsets, const int32_t* counts,
                 const int64_t* widths, const int64_t* heights, int32_t n) {
  if (n < 0) return false;
  if (n > 0 && (points == nullptr || offsets == nullptr || counts == nullptr || widths == nullptr ||
                heights == nullptr))
    return false;
  for (int32_t i = 0; i < n; ++i)
    if ((counts[i] > 0 && offsets[i] < 0) || widths[i] < 0 || heights[i] < 0) return false;
  return true;
}

std::unique_ptr<mt_nest> make_context(const int64_t* points, const int32_t* offsets,
                                      const int32_t* counts, const int64_t* widths,
                                      const int64_t* heights, int32_t n, int64_t sheet_width,
                                      int64_t sheet_height) {
  auto nest = std::make_unique<mt_nest>();
  mt::NestContext& context = nest->context;
  context.sheet_width = sheet_width;
  context.sheet_height = sheet_height;
  context.parts.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    mt::NestPart& part = context.parts[static_cast<size_t>(i)];
    part.width = widths[i];
    part.height = heights[i];
    if (counts[i] > 0) {
      const int64_t* xy = points + 2 * static_cast<int64_t>(offsets[i]);
      part.outline.resize(static_cast<size_t>(counts[i]));
      // Indexes in size_t: twice a vertex index may exceed 32 bits.
      for (size_t k = 0; k < part.outline.size(); ++k)
        part.outline[k] = {xy[2 * k], xy[2 * k + 1]};
    }
    part.extent = mt::outline_extent(part.outline, part.width, part.height);
  }
  return nest;
}

}  // namespace

extern "C" {

MT_API mt_nest* mt_nest_create(const int64_t* points, const int32_t* offsets, const int32_t* counts,
                               const int64_t* widths, const int64_t* heights, int32_t n,
                               int64_t sheet_width, int64_t sheet_height) {
  if (!creation_ok(points, offsets, counts, widths, heights, n)) return nullptr;
  return mt::guarded<mt_nest*>(nullptr, [&]() -> mt_nest* {
    auto nest =
        make_context(points, offsets, counts, widths, heights, n, sheet_width, sheet_height);
    mt::cover_outlines(nest->context);
    return nest.release();
  });
}

MT_API mt_nest* mt_nest_create_spaced(const int64_t* points, const int32_t* offsets,
                                      const int32_t* counts, const int64_t* widths,
                                      const int64_t* heights, int32_t n, int64_t sheet_width,
                                      int64_t sheet_height, int64_t spacing, int64_t margin) {
  if (!creation_ok(points, offsets, counts, widths, heights, n) || spacing < 0 || margin < 0)
    return nullptr;
  return mt::guarded<mt_nest*>(nullptr, [&]() -> mt_nest* {
    auto nest =
        make_context(points, offsets, counts, widths, heights, n, sheet_width, sheet_height);
    mt::apply_spacing(nest->context, spacing, margin);
    mt::cover_outlines(nest->context);
    return nest.release();
  });
}

MT_API void mt_nest_destroy(mt_nest* nest) { delete nest; }

MT_API int32_t mt_nest_nfp(mt_nest* nest, int32_t a, int32_t b, int64_t* out_xy,
                           int32_t xy_capacity, int32_t* out_counts, int32_t count_capacity,
                           int32_t* out_path_count) {
  if (nest == nullptr || out_path_count == nullptr) return MT_EBADARGS;
  if (!part_index_ok(nest->context, a) || !part_index_ok(nest->context, b)) return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    return copy_paths(mt::get_nfp(nest->context, a, b), out_xy, xy_capacity, out_counts,
                      count_capacity, out_path_count);
  });
}

MT_API int32_t mt_nest_offset(const int64_t* xy, int32_t count, int64_t delta,
                              double arc_tolerance, int64_t* out_xy, int32_t xy_capacity,
                              int32_t* out_counts, int32_t count_capacity,
                              int32_t* out_path_count) {
  if (out_path_count == nullptr || count < 0 || (count > 0 && xy == nullptr) ||
      std::isnan(arc_tolerance))
    return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    mt::Path64 outline(static_cast<size_t>(count));
    for (size_t k = 0; k < outline.size(); ++k) outline[k] = {xy[2 * k], xy[2 * k + 1]};
    return copy_paths(mt::offset_outline(outline, delta, arc_tolerance), out_xy, xy_capacity,
                      out_counts, count_capacity, out_path_count);
  });
}

MT_API int32_t mt_nest_pack(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                            const int32_t* counts, int32_t n, int32_t mode, int32_t* out_part,
                            int32_t* out_sheet, int64_t* out_x, int64_t* out_y, int32_t* out_placed,
                            int32_t* out_sheets) {
  if (!layout_args_ok(nest, candidates, starts, counts, n, out_part, out_sheet, out_x, out_y,
                      out_placed, out_sheets))
    return MT_EBADARGS;
  const mt::PieceList pieces{candidates, starts, counts, n};
  return mt::guarded([&]() -> int32_t {
    const mt::PackResult r = to_caller(nest->context, mt::pack_pieces(nest->context, pieces, mode));
    return copy_layout(r, out_part, out_sheet, out_x, out_y, out_placed, out_sheets);
  });
}

MT_API int32_t mt_nest_compact(mt_nest* nest, const int32_t* parts, const int32_t* sheets,
                               const int64_t* xs, const int64_t* ys, int32_t n, int32_t passes,
                               int64_t* out_x, int64_t* out_y) {
  if (nest == nullptr || parts == nullptr || sheets == nullptr || xs == nullptr || ys == nullptr ||
      out_x == nullptr || out_y == nullptr || n < 0)
    return MT_EBADARGS;
  for (int32_t i = 0; i < n; ++i)
    if (parts[i] >= mt::part_count(nest->context)) return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    const auto count = static_cast<size_t>(n);
    const int64_t shift = nest->context.shift;
    mt::CompactResult r;
    if (shift == 0) {
      r = mt::compact_layout(nest->context, {parts, count}, {sheets, count}, {xs, count},
                             {ys, count}, passes);
    } else {
      // Positions on the context's own sheet, and back.
      std::vector<int64_t> inner_x(xs, xs + count), inner_y(ys, ys + count);
      for (size_t i = 0; i < count; ++i) {
        if (parts[i] < 0) continue;
        inner_x[i] = mt::checked_sub(xs[i], shift);
        inner_y[i] = mt::checked_sub(ys[i], shift);
      }
      r = mt::compact_layout(nest->context, {parts, count}, {sheets, count}, inner_x, inner_y,
                             passes);
      for (size_t i = 0; i < count; ++i) {
        if (parts[i] < 0) continue;
        r.x[i] = mt::checked_add(r.x[i], shift);
        r.y[i] = mt::checked_add(r.y[i], shift);
      }
    }
    if (n > 0) {
      std::memcpy(out_x, r.x.data(), count * sizeof(int64_t));
      std::memcpy(out_y, r.y.data(), count * sizeof(int64_t));
    }
    return n;
  });
}

MT_API int32_t mt_nest_selftest(int32_t which, int64_t* out) {
  if (out == nullptr) return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    const auto summary = mt::run_self_test(which);
    if (!summary) return MT_EBUFS;
    std::memcpy(out, summary->data(), sizeof(*summary));
    return MT_OK;
  });
}

MT_API int32_t mt_nest_optimise(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                                const int32_t* counts, int32_t n, double seconds,
                                int64_t max_evaluations, int64_t seed, int32_t threads,
                                mt_nest_progress_fn progress, void* user, int32_t* out_part,
                                int32_t* out_sheet, int64_t* out_x, int64_t* out_y,
                                int32_t* out_placed, int32_t* out_sheets) {
  if (!layout_args_ok(nest, candidates, starts, counts, n, out_part, out_sheet, out_x, out_y,
                      out_placed, out_sheets))
    return MT_EBADARGS;
  // A search without a time budget, an evaluation budget or a progress
  // function to stop it would never end.
  static_assert(mt::kMaxSearchThreads == MT_NEST_MAX_THREADS);
  if (std::isnan(seconds) || seconds < 0 || max_evaluations < 0 || threads < 0 ||
      threads > MT_NEST_MAX_THREADS)
    return MT_EBADARGS;
  if (seconds == 0 && max_evaluations == 0 && progress == nullptr) return MT_EBADARGS;
  const mt::PieceList pieces{candidates, starts, counts, n};
  return mt::guarded([&]() -> int32_t {
    mt::OptimiseOptions options;
    options.seconds = seconds;
    options.max_evaluations = max_evaluations;
    options.seed = static_cast<uint64_t>(seed);
    options.threads = threads;
    const mt::NestContext& context = nest->context;
    if (progress != nullptr) {
      options.progress = [&](const mt::OptimiseProgress& p) {
        // Only the placed pieces' entries mean something; the arrays are
        // the library's and valid during the call only.
        const mt::PackResult best = to_caller(context, *p.best);
        int64_t length = p.size.last_length;
        if (length > 0) length = length + context.shift - 2 * context.growth;
        return progress(user, p.evaluations, p.seconds, p.size.sheets, length, n,
                        best.part.data(), best.sheet.data(), best.x.data(), best.y.data()) != 0;
      };
    }
    const mt::PackResult r = to_caller(context, mt::optimise_layout(nest->context, pieces, options));
    return copy_layout(r, out_part, out_sheet, out_x, out_y, out_placed, out_sheets);
  });
}

MT_API int32_t mt_findspot(const double* boxes, int32_t box_count,
                           const double* candidates, int32_t candidate_count,
                           const double* items, int32_t item_count, int32_t only_item,
                           double weight, double container_x, double container_y,
                           double container_z, double min_support, int32_t mode, double* out) {
  if (out == nullptr || (box_count > 0 && boxes == nullptr) ||
      (candidate_count > 0 && candidates == nullptr) || (item_count > 0 && items == nullptr))
    return MT_EBADARGS;
  if (item_count <= 0) return 0;
  return mt::guarded([&]() -> int32_t {
    // The caller's flat arrays are copied once into records; the search
    // itself allocates nothing.
    std::vector<mt::PlacedBox> placed(static_cast<size_t>(std::max(box_count, 0)));
    for (size_t k = 0; k < placed.size(); ++k) {
      const double* b = boxes + kBoxDoubles * k;
      placed[k] = mt::PlacedBox{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
    }
    std::vector<mt::CandidatePoint> points(static_cast<size_t>(std::max(candidate_count, 0)));
    for (size_t k = 0; k < points.size(); ++k) {
      const double* point = candidates + kPointDoubles * k;
      points[k] = mt::CandidatePoint{point[0], point[1]};
    }
    std::vector<mt::ItemSize> sizes(static_cast<size_t>(item_count));
    for (size_t k = 0; k < sizes.size(); ++k) {
      const double* size = items + kSizeDoubles * k;
      sizes[k] = mt::ItemSize{size[0], size[1], size[2]};
    }

    const mt::SpotQuery query{placed, container_x, container_y, container_z, weight,
                              min_support};
    const std::optional<mt::FoundSpot> spot =
        mt::find_spot(query, points, sizes, only_item, mode);
    if (!spot) return 0;
    out[0] = static_cast<double>(spot->item);
    out[1] = spot->x;
    out[2] = spot->y;
    out[3] = spot->z;
    return 1;
  });
}

}  // extern "C"
