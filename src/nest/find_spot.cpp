// Where one more item rests among boxes in a container: the tests of a spot
// (inside, free, supported, not overloading), its contact with the
// surroundings and the scores of the search.
#include "nest/find_spot.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace mt {

namespace {

// Extents [a, a + a_size] and [b, b + b_size] share more than kSpotTolerance.
inline bool extents_overlap(double a, double a_size, double b, double b_size) {
  // Both comparisons are strict, so extents that merely touch stay apart: for [0, 10] and [10, 20]
  // the second test asks 10 > 10.000001 and fails. This lets boxes stand flush against each other.
  return b + b_size - kSpotTolerance > a && a + a_size > b + kSpotTolerance;
}

inline bool footprints_overlap(const PlacedBox& box, double x, double y, double w, double d) {
  return extents_overlap(x, w, box.x, box.size_x) && extents_overlap(y, d, box.y, box.size_y);
}

inline double top_of(const PlacedBox& box) { return box.z + box.size_z; }

// Works in both directions, so a top up to kContactDistance above or below z counts as level.
inline bool level_with(const PlacedBox& box, double z) {
  return std::fabs(top_of(box) - z) <= kContactDistance;
}

// Length both extents cover, 0 when they are apart.
inline double shared_length(double a, double a_size, double b, double b_size) {
  // Uses no tolerance, unlike extents_overlap: [0, 10] and [7, 20] give 10 - 7 = 3.
  return std::max(0.0, std::min(a + a_size, b + b_size) - std::max(a, b));
}

// Faces of extents [a, a + a_size] and [b, b + b_size] that look at each
// other are close enough to touch.
inline bool faces_touch(double a, double a_size, double b, double b_size) {
  return std::fabs(a + a_size - b) <= kContactDistance ||
         std::fabs(b + b_size - a) <= kContactDistance;
}

inline double quotient_or_zero(double value, double size) { return size > 0.0 ? value / size : 0.0; }

}  // namespace

// The item comes down from above, so free space underneath a raised box is not found. Starting at
// 0 keeps the result from going below the floor.
double rest_height(std::span<const PlacedBox> boxes, double x, double y, double w, double d) {
  double z = 0.0;
  for (const PlacedBox& box : boxes) {
    if (footprints_overlap(box, x, y, w, d) && top_of(box) > z) z = top_of(box);
  }
  return z;
}

bool support_ok(std::span<const PlacedBox> boxes, double x, double y, double z, double w,
                double d, double min_support) {
  if (z <= kSpotTolerance) return true;
  const double bottom = w * d;
  // Off the floor, a footprint without area would need no support at all and pass the last test,
  // so it is refused here.
  if (bottom <= kSpotTolerance) return false;
  double supported = 0.0;
  for (const PlacedBox& box : boxes) {
    if (!level_with(box, z)) continue;
    // Areas add up over several boxes. A 10 by 10 item at z = 100 over tops at 100 and 97, each
    // covering 4 by 10, has 80 of 100 supported, enough for min_support 0.75; a top at 94 would
    // add nothing.
    supported += shared_length(x, w, box.x, box.size_x) * shared_length(y, d, box.y, box.size_y);
  }
  return supported >= bottom * min_support - kSpotTolerance;
}

// The height is derived from the boxes, not passed in, so the support and load tests rely on
// rest_height having run first.
std::optional<double> check_spot(const SpotQuery& query, const ItemSize& item, double x,
                                 double y) {
  const double w = item.size_x;
  const double d = item.size_y;
  const double h = item.size_z;
  if (x < -kSpotTolerance || y < -kSpotTolerance) return std::nullopt;
  if (x + w > query.container_x + kSpotTolerance || y + d > query.container_y + kSpotTolerance)
    return std::nullopt;
  const double z = rest_height(query.boxes, x, y, w, d);
  if (z + h > query.container_z + kSpotTolerance) return std::nullopt;
  for (const PlacedBox& box : query.boxes) {
    if (footprints_overlap(box, x, y, w, d) && extents_overlap(z, h, box.z, box.size_z))
      return std::nullopt;
  }
  if (!support_ok(query.boxes, x, y, z, w, d, query.min_support)) return std::nullopt;
  if (z <= kSpotTolerance || query.boxes.empty()) return z;
  for (const PlacedBox& box : query.boxes) {
    // Each box directly below must bear the item's whole weight; it is not divided among them, nor
    // passed on to boxes further down. With load 50 and load_limit 80, a weight of 30 is accepted
    // and 31 refused.
    if (level_with(box, z) && footprints_overlap(box, x, y, w, d) &&
        query.weight + box.load > box.load_limit + kSpotTolerance)
      return std::nullopt;
  }
  return z;
}

double contact_ratio(const SpotQuery& query, const ItemSize& item, double x, double y,
                     double z) {
  const double w = item.size_x;
  const double d = item.size_y;
  const double h = item.size_z;
  const double total = 2.0 * (h * w + h * d + d * w);
  if (total <= kSpotTolerance) return 0.0;

  // The wall at x = container_x earns no contact.
  double contact = 0.0;
  // Each wall, floor or ceiling within reach earns the full area of the item's face towards it.
  if (x <= kContactDistance) contact += h * d;
  if (y <= kContactDistance) contact += h * w;
  if (y + d >= query.container_y - kContactDistance) contact += h * w;
  if (z <= kContactDistance) contact += d * w;
  if (z + h >= query.container_z - kContactDistance) contact += d * w;

  for (const PlacedBox& box : query.boxes) {
    const double ox = shared_length(x, w, box.x, box.size_x);
    const double oy = shared_length(y, d, box.y, box.size_y);
    const double oz = shared_length(z, h, box.z, box.size_z);
    // Faces count only when the extents along the other two axes really overlap, so boxes meeting
    // at an edge or corner earn nothing. The area earned is just the shared part.
    if (oy > kSpotTolerance && oz > kSpotTolerance && faces_touch(x, w, box.x, box.size_x))
      contact += oz * oy;
    if (ox > kSpotTolerance && oz > kSpotTolerance && faces_touch(y, d, box.y, box.size_y))
      contact += oz * ox;
    if (ox > kSpotTolerance && oy > kSpotTolerance && faces_touch(z, h, box.z, box.size_z))
      contact += oy * ox;
  }
  // One face can earn twice, for instance from a wall and from a thin box standing in front of it,
  // both within kContactDistance, hence the cap.
  return std::min(contact / total, 1.0);
}

double spot_score(const SpotQuery& query, int32_t mode, const ItemSize& item, double x,
                  double y, double z) {
  switch (mode) {
    case spot_most_contact:
      // Positions are taken as fractions of the container, and contact is subtracted, so scores
      // may be negative. In a container 1000 long, x = 100 with contact 0.5 gives 0.1 - 0.4 = -0.3
      // and beats x = 0 with contact 0.3 at -0.24, other terms equal.
      return 0.6 * quotient_or_zero(z, query.container_z) +
             quotient_or_zero(x, query.container_x) +
             0.15 * quotient_or_zero(y, query.container_y) -
             0.8 * contact_ratio(query, item, x, y, z);
    case spot_centred:
      // The first term is the distance between the item's middle and the container's across y:
      // size 80 at y = 80 in a width of 240 gives 40 + 80 - 120 = 0.
      return std::fabs(item.size_y * 0.5 + y - query.container_y * 0.5) * 1000.0 + x * 1e9 + z;
    default:
      // The factors rank by weight, not strictly: one unit of x outweighs a million of z, and one
      // of z a thousand of y.
      return z * 1000.0 + x * 1e9 + y;
  }
}

std::optional<FoundSpot> find_spot(const SpotQuery& query,
                                   std::span<const CandidatePoint> candidates,
                                   std::span<const ItemSize> items, int32_t only_item,
                                   int32_t mode) {
  std::optional<FoundSpot> best;
  double best_score = std::numeric_limits<double>::max();
  if (candidates.empty()) return best;

  const size_t first = only_item >= 0 ? static_cast<size_t>(only_item) : 0;
  // An only_item past the last alternative leaves first at or above end, so the loop does not run
  // and nothing is found.
  const size_t end = only_item >= 0 ? std::min(first + 1, items.size()) : items.size();
  for (size_t i = first; i < end; ++i) {
    const ItemSize& item = items[i];
    // An alternative too large for the container is dropped once here instead of at each candidate
    // point.
    if (item.size_x > query.container_x + kSpotTolerance ||
        item.size_y > query.container_y + kSpotTolerance ||
        item.size_z > query.container_z + kSpotTolerance)
      continue;
    for (const CandidatePoint& p : candidates) {
      const std::optional<double> z = check_spot(query, item, p.x, p.y);
      if (!z) continue;
      const double score = spot_score(query, mode, item, p.x, p.y, *z);
      // Strictly less, so ties go to the earlier alternative, then to the earlier candidate. The
      // stored index refers to the full items list, also when only_item is set.
      if (score < best_score) {
        best_score = score;
        best = FoundSpot{static_cast<int32_t>(i), p.x, p.y, *z};
      }
    }
  }
  return best;
}

}  // namespace mt
