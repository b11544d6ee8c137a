// Box placement: where one more item rests in a box-shaped container that
// already holds axis-aligned boxes. Independent of the polygon model and the
// nest context; all values are doubles in one length unit of the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mt {

// Two extents overlap only when they share more than this; a size fits when
// it exceeds its limit by no more than this.
inline constexpr double kSpotTolerance = 1e-6;
// A box top is level with the item's bottom, and two faces touch, when they
// are at most this far apart.
inline constexpr double kContactDistance = 5.0;

// Scoring of the search; any other value scores as spot_leftmost.
enum SpotMode : int32_t {
  spot_leftmost = 0,      // smallest x, then lowest, then smallest y
  spot_centred = 1,       // smallest x, then centred across y, then lowest
  spot_most_contact = 2,  // low, left, front, and much contact
};

// A box already in the container; (x, y, z) is its corner with the smallest
// coordinates. load_limit is the most weight it may carry, load what it
// carries already.
struct PlacedBox {
  double x, y, z;
  double size_x, size_y, size_z;
  double load_limit, load;
};

// One size alternative of the item: w, d, h.
struct ItemSize {
  double size_x, size_y, size_z;
};

struct CandidatePoint {
  double x, y;
};

// Everything a search shares across alternatives and candidate points. The
// container spans (0, 0, 0) to (container_x, container_y, container_z).
struct SpotQuery {
  std::span<const PlacedBox> boxes;
  double container_x = 0.0;
  double container_y = 0.0;
  double container_z = 0.0;
  double weight = 0.0;
  double min_support = 0.0;  // fraction of the bottom face that must rest on boxes
};

// The chosen alternative and where it rests.
struct FoundSpot {
  int32_t item = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// Height at which an item of footprint w by d put down at (x, y) rests: the
// highest top of the boxes whose footprint overlaps its own, 0 for none.
double rest_height(std::span<const PlacedBox> boxes, double x, double y, double w, double d);

// True when an item with footprint w by d whose bottom is at height z stands:
// on the floor, or with at least min_support of its bottom face on box tops
// level (within kContactDistance) with z.
bool support_ok(std::span<const PlacedBox> boxes, double x, double y, double z, double w,
                double d, double min_support);

// Tries the item at candidate (x, y): returns the height it rests at when the
// position stays inside the container, overlaps no box, is supported and
// overloads no box below; nothing otherwise.
std::optional<double> check_spot(const SpotQuery& query, const ItemSize& item, double x,
                                 double y);

// Fraction (0 to 1) of the item's surface at (x, y, z) that touches the walls
// at x = 0, y = 0 and y = container_y, the floor, the ceiling or a box.
double contact_ratio(const SpotQuery& query, const ItemSize& item, double x, double y,
                     double z);

// Score of an accepted spot under a scoring mode (SpotMode); lower is
// better. Any mode other than spot_centred and spot_most_contact scores as
// spot_leftmost.
double spot_score(const SpotQuery& query, int32_t mode, const ItemSize& item, double x,
                  double y, double z);

// Tries every alternative (only alternative only_item when it is 0 or more)
// at every candidate point and returns the best-scoring accepted spot; on a
// tie the earlier find is kept.
std::optional<FoundSpot> find_spot(const SpotQuery& query,
                                   std::span<const CandidatePoint> candidates,
                                   std::span<const ItemSize> items, int32_t only_item,
                                   int32_t mode);

}  // namespace mt
