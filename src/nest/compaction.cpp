// Compaction: each placed item moves, pass by pass, to the lowest and then
// leftmost free position beside the others on its sheet.
#include "nest/compaction.h"

#include <algorithm>
#include <map>

#include "nest/geometry.h"
#include "nest/packing.h"

namespace mt {

namespace {

void compact_group(NestContext& context, std::vector<CompactItem>& items, int32_t limit) {
  std::vector<Placement> others;
  others.reserve(items.size());
  for (int32_t pass = 0; pass < limit; ++pass) {
    // Sorted anew in each pass because moves change the order. The index breaks ties between equal
    // positions, so the order does not depend on std::sort, which is not stable.
    std::sort(items.data(), items.data() + items.size(),
              [](const CompactItem& a, const CompactItem& b) {
                if (a.y != b.y) return a.y < b.y;
                if (a.x != b.x) return a.x < b.x;
                return a.index < b.index;
              });
    bool moved = false;
    for (CompactItem& item : items) {
      // Rebuilt for each item from the current positions, so moves made earlier in this pass
      // already count. The item itself is left out by address, not by part, since several items
      // may share a part.
      others.clear();
      for (const CompactItem& other : items)
        if (&other != &item) others.push_back({other.part, other.x, other.y});
      const PlaceResult r = try_place(context, others, item.part, pack_lowest);
      // Moves must be strict, so an item's (y, x) only ever decreases and cannot cycle. From x 5,
      // y 3 a result of x 4, y 3 is taken, but x 0, y 4 is not.
      if (r.found && (r.y < item.y || (r.y == item.y && r.x < item.x))) {
        item.x = r.x;
        item.y = r.y;
        moved = true;
      }
    }
    if (!moved) break;
  }
}

}  // namespace

CompactResult compact_layout(NestContext& context, std::span<const int32_t> parts,
                             std::span<const int32_t> sheets, std::span<const int64_t> xs,
                             std::span<const int64_t> ys, int32_t passes) {
  // Starts as a copy of the input, so items skipped below for a negative part keep their
  // coordinates.
  CompactResult result{{xs.begin(), xs.end()}, {ys.begin(), ys.end()}};
  // Groups are independent, so the order they are visited in does not matter.
  std::map<int32_t, std::vector<CompactItem>> groups;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i] >= 0)
      groups.emplace(sheets[i], std::vector<CompactItem>{})
          .first->second.push_back({i, parts[i], xs[i], ys[i]});
  const int32_t limit = passes > 0 ? passes : 1;
  for (auto& [sheet, items] : groups) {
    compact_group(context, items, limit);
    for (const CompactItem& item : items) {
      // Sorting has reordered the group, so index is what leads back to the caller's slot.
      result.x[item.index] = item.x;
      result.y[item.index] = item.y;
    }
  }
  return result;
}

}  // namespace mt
