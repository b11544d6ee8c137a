// Shelf packing: the parts' width-by-height rectangles laid left to right in
// rows stacked from the bottom of each sheet.
#include "nest/shelf_packing.h"

#include <vector>

#include "nest/geometry.h"

namespace mt {

namespace {

// Places the pieces one at a time, in list order, as plain rectangles. shelf_pack first looks for
// room in the rows already open on any sheet, then opens a row above those of an existing sheet,
// and last starts a new sheet; choose_row_part picks the alternative in the last two steps. Each
// sheet's used_height is the sum of its row heights and so the bottom of its next row. Nothing
// placed is moved later, so the order of the pieces shapes the result.
struct ShelfSheet {
  std::vector<ShelfRow> rows;
  int64_t used_height = 0;
};

const NestPart& part_of(const NestContext& context, int32_t p) {
  return context.parts[static_cast<size_t>(p)];
}

}  // namespace

std::optional<int32_t> choose_row_part(const NestContext& context,
                                       std::span<const int32_t> alternatives, int64_t avail_width,
                                       int64_t avail_height, ShelfRule rule) {
  std::optional<int32_t> best;
  int64_t best_across = 0;
  int64_t best_height = 0;
  for (const int32_t p : alternatives) {
    const NestPart& part = part_of(context, p);
    const int64_t w = part.width;
    const int64_t h = part.height;
    // Rejecting widths of zero or less here also keeps the division below defined.
    if (w <= 0 || w > avail_width || h > avail_height) continue;
    const int64_t across = avail_width / w;
    if (across < 1) continue;
    bool better = !best.has_value();
    if (!better) {
      // Height per piece is h / across, compared by cross products. With 100 available, a 50 by 20
      // part fits twice (10 each) and a 30 by 24 part three times (8 each), so the second wins: 24
      // * 2 = 48 is less than 3 * 20 = 60. Rule lowest takes the 50 by 20 part instead. At equal
      // ratios the lower part wins.
      if (rule == ShelfRule::lowest)
        better = h < best_height;
      else
        better = product_less(h, best_across, across, best_height) ||
                 (!product_less(across, best_height, h, best_across) && h < best_height);
    }
    if (better) {
      best = p;
      best_across = across;
      best_height = h;
    }
  }
  return best;
}

PackResult shelf_pack(const NestContext& context, const PieceList& pieces, ShelfRule rule) {
  const size_t n = static_cast<size_t>(pieces.n);
  PackResult result = unplaced_layout(n);
  std::vector<ShelfSheet> sheets;

  for (int32_t i = 0; i < pieces.n; ++i) {
    const std::span<const int32_t> alternatives = piece_alternatives(pieces, i);
    // A skipped piece keeps the entry unplaced_layout gave it.
    if (alternatives.empty()) continue;

    // Existing rows first: the least slack, then the lower row, then the
    // smaller cursor; the first of equal triples stays.
    ShelfRow* row = nullptr;
    size_t row_sheet = 0;
    int32_t row_part = -1;
    int64_t best_slack = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
      for (ShelfRow& r : sheets[s].rows) {
        for (const int32_t p : alternatives) {
          const NestPart& part = part_of(context, p);
          if (part.height > r.height) continue;
          // cursor + width > sheet width, without overflow: sizes and the
          // cursor are never negative, and the cursor never passes the
          // sheet width.
          if (part.width > context.sheet_width - r.cursor) continue;
          // A part 35 high leaves 15 in a row of 50 and 5 in a row of 40, so it goes to the
          // second.
          const int64_t slack = r.height - part.height;  // both 0 or more
          const bool better = row == nullptr || slack < best_slack ||
                              (slack == best_slack && r.y < row->y) ||
                              (slack == best_slack && r.y == row->y && r.cursor < row->cursor);
          if (better) {
            // The pointer stays valid for this piece: once a row is found, both blocks below that
            // add rows or sheets are skipped.
            row = &r;
            row_sheet = s;
            row_part = p;
            best_slack = slack;
          }
        }
      }
    }

    if (row == nullptr) {
      for (size_t s = 0; s < sheets.size(); ++s) {
        ShelfSheet& sheet = sheets[s];
        // A new row has the full width but only the height left: with 70 of 100 used, parts up to
        // 30 high. The first sheet that takes any alternative wins.
        const std::optional<int32_t> p =
            choose_row_part(context, alternatives, context.sheet_width,
                            checked_sub(context.sheet_height, sheet.used_height), rule);
        if (!p) continue;
        const int64_t h = part_of(context, *p).height;
        // The row's bottom is the old used_height, so it must be read before the next statement
        // raises it.
        sheet.rows.push_back({sheet.used_height, h, 0});
        sheet.used_height = checked_add(sheet.used_height, h);
        row = &sheet.rows.back();
        row_sheet = s;
        row_part = *p;
        break;
      }
    }

    if (row == nullptr) {
      const std::optional<int32_t> p = choose_row_part(context, alternatives, context.sheet_width,
                                                       context.sheet_height, rule);
      // Leaving before emplace_back keeps a piece too big for an empty sheet from adding a sheet
      // to the count.
      if (!p) continue;
      const int64_t h = part_of(context, *p).height;
      ShelfSheet& sheet = sheets.emplace_back();
      sheet.rows.push_back({0, h, 0});
      sheet.used_height = h;
      row = &sheet.rows.back();
      row_sheet = sheets.size() - 1;
      row_part = *p;
    }

    record_placement(result, static_cast<size_t>(i), row_part, static_cast<int32_t>(row_sheet),
                     row->cursor, row->y);
    row->cursor = checked_add(row->cursor, part_of(context, row_part).width);
  }
  result.sheets = static_cast<int32_t>(sheets.size());
  return result;
}

}  // namespace mt
