#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "moltracore.h"
#include "nest/find_spot.h"

namespace {

// One call of mt_findspot built up field by field; the defaults are an empty
// 100 by 100 by 100 container, one 10 by 10 by 10 item of weight 1, full
// support required, mode 0.
struct Scene {
  std::vector<double> boxes;
  std::vector<double> candidates;
  std::vector<double> items{10, 10, 10};
  int32_t only_item = -1;
  double weight = 1.0;
  double container_x = 100, container_y = 100, container_z = 100;
  double min_support = 1.0;
  int32_t mode = 0;

  Scene& box(double x, double y, double z, double sx, double sy, double sz,
             double load_limit = 100, double load = 0) {
    boxes.insert(boxes.end(), {x, y, z, sx, sy, sz, load_limit, load});
    return *this;
  }
  Scene& at(double x, double y) {
    candidates.insert(candidates.end(), {x, y});
    return *this;
  }

  struct Result {
    int32_t code;
    double out[4];
  };
  Result run() const {
    Result r{0, {-7, -7, -7, -7}};
    r.code = mt_findspot(boxes.data(), static_cast<int32_t>(boxes.size() / 8),
                         candidates.data(), static_cast<int32_t>(candidates.size() / 2),
                         items.data(), static_cast<int32_t>(items.size() / 3), only_item, weight,
                         container_x, container_y, container_z, min_support, mode, r.out);
    return r;
  }
};

void expect_spot(const Scene::Result& r, double item, double x, double y, double z,
                 const std::string& label) {
  ASSERT_EQ(r.code, 1) << label;
  EXPECT_EQ(r.out[0], item) << label;
  EXPECT_EQ(r.out[1], x) << label;
  EXPECT_EQ(r.out[2], y) << label;
  EXPECT_EQ(r.out[3], z) << label;
}

void expect_none(const Scene::Result& r, const std::string& label) {
  EXPECT_EQ(r.code, 0) << label;
  for (double v : r.out) EXPECT_EQ(v, -7) << label << ": out must stay untouched";
}

TEST(FindSpot, EmptyContainerTakesTheFloorAtTheFirstCorner) {
  Scene s;
  s.at(0, 0).at(50, 50);
  expect_spot(s.run(), 0, 0, 0, 0, "floor");
  s.candidates = {50, 50, 0, 0};
  expect_spot(s.run(), 0, 0, 0, 0, "floor, corner listed last");
}

TEST(FindSpot, ItemRestsOnTheHighestBoxBelowIt) {
  Scene s;
  s.box(0, 0, 0, 20, 20, 20).box(40, 0, 0, 30, 30, 35).at(0, 0);
  expect_spot(s.run(), 0, 0, 0, 20, "on the 20 high box");

  // Straddling both boxes: it rests on the taller one, the lower top is more
  // than the contact distance away and gives no support.
  Scene straddle;
  straddle.box(0, 0, 0, 20, 20, 20).box(20, 0, 0, 30, 30, 35).at(15, 0);
  straddle.min_support = 0.5;
  expect_spot(straddle.run(), 0, 15, 0, 35, "on the taller box, half supported");
  straddle.min_support = 0.6;
  expect_none(straddle.run(), "the lower box does not count");
}

TEST(FindSpot, PartialSupportAgainstTheRequiredFraction) {
  // At (15, 0) the item hangs half over the edge of the box: 50 of 100.
  struct Row {
    const char* label;
    double min_support;
    bool accepted;
  };
  const Row rows[] = {
      {"0.5 required", 0.5, true},
      {"0.6 required", 0.6, false},
      {"nothing required", 0.0, true},
  };
  for (const Row& row : rows) {
    Scene s;
    s.box(0, 0, 0, 20, 20, 20).at(15, 0);
    s.min_support = row.min_support;
    if (row.accepted)
      expect_spot(s.run(), 0, 15, 0, 20, row.label);
    else
      expect_none(s.run(), row.label);
  }
}

TEST(FindSpot, TopsWithinTheContactDistanceShareTheSupport) {
  // Two boxes side by side, tops at 20 and 17: the item rests at 20 and both
  // halves of its bottom count as supported; a top 5.5 lower does not count.
  Scene near;
  near.box(0, 0, 0, 10, 20, 20).box(10, 0, 0, 10, 20, 17).at(5, 0);
  expect_spot(near.run(), 0, 5, 0, 20, "3 below");

  Scene far;
  far.box(0, 0, 0, 10, 20, 20).box(10, 0, 0, 10, 20, 14.5).at(5, 0);
  expect_none(far.run(), "5.5 below");
}

TEST(FindSpot, LoadLimitOfTheBoxesBelow) {
  struct Row {
    const char* label;
    double weight;
    bool accepted;
  };
  const Row rows[] = {
      {"weight 3 on 8 of 10", 3, false},
      {"weight 2 on 8 of 10", 2, true},
      {"weight 2.0000005 within eps", 2.0000005, true},
  };
  for (const Row& row : rows) {
    Scene s;
    s.box(0, 0, 0, 20, 20, 20, 10, 8).at(0, 0);
    s.weight = row.weight;
    if (row.accepted)
      expect_spot(s.run(), 0, 0, 0, 20, row.label);
    else
      expect_none(s.run(), row.label);
  }

  // Every box the item rests on carries it: one weak box among two rejects.
  Scene two;
  two.box(0, 0, 0, 10, 20, 20, 100, 0).box(10, 0, 0, 10, 20, 20, 10, 8).at(5, 0);
  two.weight = 3;
  expect_none(two.run(), "one of two boxes overloaded");

  // On the floor no box is loaded.
  Scene floor;
  floor.box(0, 0, 0, 20, 20, 20, 10, 8).at(30, 0);
  floor.weight = 1000;
  expect_spot(floor.run(), 0, 30, 0, 0, "heavy item on the floor");
}

TEST(FindSpot, ContainerWallsWithTheTolerance) {
  struct Row {
    const char* label;
    double x, y;
    bool accepted;
  };
  const Row rows[] = {
      {"x -0.5", -0.5, 0, false},
      {"x -0.0000005", -0.0000005, 0, true},
      {"y -0.5", 0, -0.5, false},
      {"y -0.0000005", 0, -0.0000005, true},
      {"x + w at container_x + 0.0000005", 90.0000005, 0, true},
      {"x + w at container_x + 0.00001", 90.00001, 0, false},
      {"y + d at container_y + 0.00001", 0, 90.00001, false},
  };
  for (const Row& row : rows) {
    Scene s;
    s.at(row.x, row.y);
    if (row.accepted)
      expect_spot(s.run(), 0, row.x, row.y, 0, row.label);
    else
      expect_none(s.run(), row.label);
  }
}

TEST(FindSpot, ExactFitUnderTheCeiling) {
  struct Row {
    const char* label;
    double h;
    bool accepted;
  };
  const Row rows[] = {
      {"z + h = container_z", 80, true},
      {"0.00001 taller", 80.00001, false},
  };
  for (const Row& row : rows) {
    Scene s;
    s.box(0, 0, 0, 20, 20, 20).at(0, 0);
    s.items = {10, 10, row.h};
    if (row.accepted)
      expect_spot(s.run(), 0, 0, 0, 20, row.label);
    else
      expect_none(s.run(), row.label);
  }
}

TEST(FindSpot, OnlyItemRestrictsTheAlternatives) {
  // Alternative 1 is the tall one: above a 60 high box it does not fit,
  // above a 40 high one all three do, so the result tells which were tried.
  Scene s;
  s.box(0, 0, 0, 100, 100, 60).at(0, 0).at(0, 0);
  s.items = {10, 10, 10, 10, 10, 50, 10, 10, 20};
  s.only_item = 1;
  expect_none(s.run(), "only the tall one, which does not fit above the box");

  s.boxes.clear();
  s.box(0, 0, 0, 100, 100, 40);
  s.at(0, 0);
  s.only_item = 1;
  expect_spot(s.run(), 1, 0, 0, 40, "only_item 1");
  s.only_item = -1;
  expect_spot(s.run(), 0, 0, 0, 40, "all alternatives, the first wins the tie");
  s.only_item = 2;
  expect_spot(s.run(), 2, 0, 0, 40, "only_item 2");
  s.only_item = 3;
  expect_none(s.run(), "only_item 3 of 3");
  s.only_item = 5;
  expect_none(s.run(), "only_item 5 of 3");
}

TEST(FindSpot, AlternativesLargerThanTheContainerAreSkipped) {
  Scene s;
  s.at(0, 0);
  s.items = {120, 10, 10, 10, 10, 10};
  expect_spot(s.run(), 1, 0, 0, 0, "the second fits");
  s.items = {10, 100.00001, 10};
  expect_none(s.run(), "too deep");
}

TEST(FindSpot, DefaultModePrefersSmallestXThenLowestThenSmallestY) {
  struct Row {
    const char* label;
    std::vector<double> candidates;
    double x, y, z;
  };
  const Row rows[] = {
      {"smaller x wins over lower z", {30, 0, 0, 50}, 0, 50, 20},
      {"lower z wins over smaller y", {50, 0, 50, 50}, 50, 50, 0},
      {"smaller y at the same height", {50, 70, 50, 50}, 50, 50, 0},
  };
  for (const Row& row : rows) {
    Scene s;
    s.box(0, 0, 0, 20, 20, 20).box(0, 40, 0, 20, 20, 20).box(50, 0, 0, 20, 20, 20);
    s.candidates = row.candidates;
    expect_spot(s.run(), 0, row.x, row.y, row.z, row.label);
  }
}

TEST(FindSpot, ModeOneCentresAcrossY) {
  Scene s;
  s.at(0, 0).at(0, 20).at(0, 45).at(0, 60);
  s.mode = 1;
  expect_spot(s.run(), 0, 0, 45, 0, "centred: 5 + 45 = 50");
  s.mode = 0;
  expect_spot(s.run(), 0, 0, 0, 0, "mode 0 takes the smallest y");

  // Smallest x still comes first.
  Scene left;
  left.at(10, 45).at(0, 0);
  left.mode = 1;
  expect_spot(left.run(), 0, 0, 0, 0, "x before centring");

  // Equally far from the centre: the earlier candidate is kept.
  Scene tie;
  tie.at(0, 50).at(0, 40);
  tie.mode = 1;
  expect_spot(tie.run(), 0, 0, 50, 0, "tie, first listed");
  tie.candidates = {0, 40, 0, 50};
  expect_spot(tie.run(), 0, 0, 40, 0, "tie, order reversed");
}

TEST(FindSpot, ModeTwoRewardsContact) {
  // A in the open at x 20 touches only the floor; B at x 32 also touches the
  // side of a box, which outweighs its larger x.
  Scene s;
  s.box(42, 40, 0, 10, 30, 10).at(20, 50).at(32, 50);
  s.mode = 2;
  expect_spot(s.run(), 0, 32, 50, 0, "contact with the box");
  s.mode = 0;
  expect_spot(s.run(), 0, 20, 50, 0, "mode 0 ignores contact");

  // Without the box both touch only the floor and the smaller x wins.
  Scene open;
  open.at(32, 50).at(20, 50);
  open.mode = 2;
  expect_spot(open.run(), 0, 20, 50, 0, "floor only");
}

TEST(FindSpot, ModeTwoScoreFollowsItsFormula) {
  const std::vector<mt::PlacedBox> boxes{{42, 40, 0, 10, 30, 10, 100, 0}};
  mt::SpotQuery q{boxes, 100, 200, 50, 1, 1};
  const mt::ItemSize item{10, 10, 10};
  // Floor and the box face at x = 42: 200 of 600.
  EXPECT_DOUBLE_EQ(mt::spot_score(q, 2, item, 32, 50, 0),
                   0.6 * 0 / 50 + 32.0 / 100 + 0.15 * 50 / 200 - 0.8 * 200.0 / 600);
  EXPECT_DOUBLE_EQ(mt::spot_score(q, 1, item, 32, 50, 3),
                   (5.0 + 50 - 100) * -1000 + 32e9 + 3);
  EXPECT_DOUBLE_EQ(mt::spot_score(q, 7, item, 32, 50, 3), 3000 + 32e9 + 50);
  // A container size that is not above 0 makes its quotient 0.
  q.container_x = 0;
  EXPECT_DOUBLE_EQ(mt::spot_score(q, 2, item, 32, 50, 0),
                   0.15 * 50 / 200 - 0.8 * 200.0 / 600);
}

TEST(FindSpot, ContactRatioCountsWallsFloorCeilingAndBoxes) {
  struct Row {
    const char* label;
    std::vector<mt::PlacedBox> boxes;
    double x, y, z;
    double ratio;  // of a 10 by 10 by 10 item, total surface 600
  };
  const Row rows[] = {
      {"in the open, off the floor", {}, 40, 40, 40, 0.0},
      {"floor", {}, 40, 40, 0, 100.0 / 600},
      {"floor within 5", {}, 40, 40, 5, 100.0 / 600},
      {"wall x = 0 and y = 0 and floor", {}, 5, 5, 0, 300.0 / 600},
      {"wall y = container_y", {}, 40, 85, 40, 100.0 / 600},
      {"wall x = container_x earns nothing", {}, 90, 40, 40, 0.0},
      {"ceiling", {}, 40, 40, 90, 100.0 / 600},
      {"box beside in x, half overlap in y", {{50, 45, 35, 10, 10, 20, 0, 0}}, 40, 40, 40,
       50.0 / 600},
      {"box beside in y", {{40, 53, 40, 10, 10, 10, 0, 0}}, 40, 40, 40, 100.0 / 600},
      {"box below", {{40, 40, 20, 10, 10, 20, 0, 0}}, 40, 40, 40, 100.0 / 600},
      {"box too far in x", {{55.5, 40, 40, 10, 10, 10, 0, 0}}, 40, 40, 40, 0.0},
      {"box touching only at an edge", {{50, 50, 40, 10, 10, 10, 0, 0}}, 40, 40, 40, 0.0},
  };
  for (const Row& row : rows) {
    const mt::SpotQuery q{row.boxes, 100, 100, 100, 1, 1};
    EXPECT_DOUBLE_EQ(mt::contact_ratio(q, {10, 10, 10}, row.x, row.y, row.z), row.ratio)
        << row.label;
  }

  // A 10 wide, 20 deep, 30 high item (surface 2200) tells the faces apart.
  struct FaceRow {
    const char* label;
    double x, y, z;
    double contact;
  };
  const FaceRow faces[] = {
      {"wall x = 0 against h by d", 0, 40, 40, 600},
      {"wall y = 0 against h by w", 40, 0, 40, 300},
      {"wall y = container_y against h by w", 40, 80, 40, 300},
      {"floor against d by w", 40, 40, 0, 200},
      {"ceiling against d by w", 40, 40, 70, 200},
  };
  const mt::SpotQuery empty{{}, 100, 100, 100, 1, 1};
  for (const FaceRow& row : faces)
    EXPECT_DOUBLE_EQ(mt::contact_ratio(empty, {10, 20, 30}, row.x, row.y, row.z),
                     row.contact / 2200)
        << row.label;

  // Shut in on every side the ratio stops at 1.
  const std::vector<mt::PlacedBox> around{{10, 0, 0, 10, 10, 10, 0, 0},
                                          {0, 10, 0, 10, 10, 10, 0, 0},
                                          {0, 0, 10, 10, 10, 10, 0, 0}};
  const mt::SpotQuery tight{around, 10, 10, 10, 1, 1};
  EXPECT_EQ(mt::contact_ratio(tight, {10, 10, 10}, 0, 0, 0), 1.0);
  EXPECT_EQ(mt::contact_ratio(tight, {0, 0, 0}, 0, 0, 0), 0.0) << "no surface";
}

TEST(FindSpot, CandidateInsideABoxIsLiftedOrRejected) {
  // Put down inside the footprint of a 90 high box, the item would overlap
  // it on the floor; it is lifted onto the box and then no longer fits under
  // the ceiling.
  Scene s;
  s.box(0, 0, 0, 20, 20, 90).at(5, 5);
  s.items = {10, 10, 20};
  expect_none(s.run(), "lifted through the ceiling");
  s.at(25, 0);
  expect_spot(s.run(), 0, 25, 0, 0, "beside the box");
  s.items = {10, 10, 10};
  s.min_support = 1;
  expect_spot(s.run(), 0, 5, 5, 90, "short enough to stand on it");
}

TEST(FindSpot, AcceptedSpotsNeverOverlapABoxOrLeaveTheContainer) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(0, 90);
  std::uniform_real_distribution<double> size(1, 30);
  int accepted = 0;
  for (int scene = 0; scene < 40; ++scene) {
    std::vector<mt::PlacedBox> boxes;
    for (int k = 0; k < 25; ++k)
      boxes.push_back({coord(rng), coord(rng), coord(rng) * 0.5, size(rng), size(rng),
                       size(rng), 100, 0});
    const mt::SpotQuery q{boxes, 100, 100, 100, 1, 0.3};
    for (int k = 0; k < 100; ++k) {
      const mt::ItemSize item{size(rng), size(rng), size(rng)};
      const double x = coord(rng);
      const double y = coord(rng);
      const std::optional<double> z = mt::check_spot(q, item, x, y);
      if (!z) continue;
      ++accepted;
      const std::string label = "scene " + std::to_string(scene) + " try " + std::to_string(k);
      EXPECT_LE(x + item.size_x, 100 + mt::kSpotTolerance) << label;
      EXPECT_LE(y + item.size_y, 100 + mt::kSpotTolerance) << label;
      EXPECT_LE(*z + item.size_z, 100 + mt::kSpotTolerance) << label;
      for (const mt::PlacedBox& b : boxes) {
        const bool overlap = b.x + b.size_x - mt::kSpotTolerance > x &&
                             x + item.size_x > b.x + mt::kSpotTolerance &&
                             b.y + b.size_y - mt::kSpotTolerance > y &&
                             y + item.size_y > b.y + mt::kSpotTolerance &&
                             b.z + b.size_z - mt::kSpotTolerance > *z &&
                             *z + item.size_z > b.z + mt::kSpotTolerance;
        EXPECT_FALSE(overlap) << label;
      }
    }
  }
  EXPECT_GT(accepted, 100) << "the scenes must leave room for many spots";
}

TEST(FindSpot, RestHeightIgnoresBoxesTouchingWithinTheTolerance) {
  const std::vector<mt::PlacedBox> boxes{{0, 0, 0, 20, 20, 30, 0, 0}};
  EXPECT_EQ(mt::rest_height(boxes, 20 - 0.0000005, 0, 10, 10), 0.0) << "shares only eps";
  EXPECT_EQ(mt::rest_height(boxes, 20 - 0.00001, 0, 10, 10), 30.0) << "shares more";
  EXPECT_EQ(mt::rest_height(boxes, 0, 30, 10, 10), 0.0) << "apart in y";
  EXPECT_EQ(mt::rest_height({}, 0, 0, 10, 10), 0.0) << "no boxes";
}

TEST(FindSpot, SupportNeedsABottomFace) {
  const std::vector<mt::PlacedBox> boxes{{0, 0, 0, 20, 20, 20, 0, 0}};
  EXPECT_TRUE(mt::support_ok(boxes, 0, 0, 0, 0, 0, 1)) << "on the floor";
  EXPECT_TRUE(mt::support_ok(boxes, 50, 50, 0.0000005, 10, 10, 1)) << "within eps of the floor";
  EXPECT_FALSE(mt::support_ok(boxes, 50, 50, 0.00001, 10, 10, 1)) << "above the floor";
  EXPECT_FALSE(mt::support_ok(boxes, 0, 0, 20, 0, 10, 0)) << "no bottom above the floor";
  EXPECT_TRUE(mt::support_ok(boxes, 0, 0, 20, 10, 10, 1)) << "fully on the box";
}

TEST(FindSpot, AlternativesAreTriedOneAfterAnotherAtEveryPoint) {
  // Mode 1 centres the item across y, so a 10 deep item at y 45 and a 20 deep
  // one at y 40 tie at the best score. Alternative 0 is tried at both points
  // before alternative 1 is tried at any, so its find comes first and stays.
  Scene s;
  s.at(0, 40).at(0, 45);
  s.items = {10, 10, 10, 10, 20, 10};
  s.mode = 1;
  expect_spot(s.run(), 0, 0, 45, 0, "alternative 0 at the second point");
  s.only_item = 1;
  expect_spot(s.run(), 1, 0, 40, 0, "alternative 1 alone");
  // Any negative only_item tries them all.
  s.only_item = std::numeric_limits<int32_t>::min();
  expect_spot(s.run(), 0, 0, 45, 0, "only_item INT32_MIN");
}

TEST(FindSpot, LoadGoesOnlyToTheBoxesTheItemRestsOn) {
  // The item rests at 20 on the strong box; the weak one (limit 10, load 8)
  // is under or beside it, and is loaded only when its top is level and its
  // footprint shares more than eps with the item's.
  struct Row {
    const char* label;
    double weak_x, weak_top;
    bool accepted;
  };
  const Row rows[] = {
      {"weak box under half, top level", 5, 20, false},
      {"weak box under half, top 3 lower", 5, 17, false},
      {"weak box under half, top 5.5 lower", 5, 14.5, true},
      {"weak box beside, touching the edge", 10, 20, true},
  };
  for (const Row& row : rows) {
    Scene s;
    s.box(0, 0, 0, 5, 20, 20, 100, 0).box(row.weak_x, 0, 0, 10, 20, row.weak_top, 10, 8);
    if (row.weak_x >= 10) s.boxes[3] = 10;  // the strong box then carries the whole item
    s.at(0, 0);
    s.weight = 3;
    s.min_support = 0.5;
    if (row.accepted)
      expect_spot(s.run(), 0, 0, 0, 20, row.label);
    else
      expect_none(s.run(), row.label);
  }
}

TEST(FindSpot, BoxesBelowTheFloorNeverSinkTheItem) {
  // A box whose top lies below the container floor does not pull the item
  // under the floor: it stands on the floor at 0.
  Scene s;
  s.box(0, 0, -30, 20, 20, 20).at(0, 0);
  expect_spot(s.run(), 0, 0, 0, 0, "on the floor");
  const std::vector<mt::PlacedBox> sunk{{0, 0, -30, 20, 20, 20, 100, 0}};
  EXPECT_EQ(mt::rest_height(sunk, 0, 0, 10, 10), 0.0);
}

TEST(FindSpot, TiesKeepTheEarlierAlternative) {
  Scene s;
  s.at(0, 0);
  s.items = {10, 10, 10, 10, 10, 10};
  expect_spot(s.run(), 0, 0, 0, 0, "two equal alternatives");
}

TEST(FindSpot, NothingToTry) {
  Scene none;
  none.items.clear();
  none.at(0, 0);
  expect_none(none.run(), "no alternatives");

  Scene negative;
  negative.at(0, 0);
  double out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(mt_findspot(nullptr, 0, negative.candidates.data(), 1, negative.items.data(), -1, -1,
                        1, 100, 100, 100, 1, 0, out),
            0);
  EXPECT_EQ(out[0], -7);

  Scene no_points;
  expect_none(no_points.run(), "no candidate points");

  // Negative counts read as empty arrays.
  const double box[8] = {0, 0, 0, 20, 20, 20, 100, 0};
  EXPECT_EQ(mt_findspot(box, -1, negative.candidates.data(), 1, negative.items.data(), 1, -1, 1,
                        100, 100, 100, 1, 0, out),
            1);
  EXPECT_EQ(out[3], 0.0) << "no boxes: on the floor";
  out[0] = -7;
  EXPECT_EQ(mt_findspot(box, 1, negative.candidates.data(), -1, negative.items.data(), 1, -1, 1,
                        100, 100, 100, 1, 0, out),
            0);
  EXPECT_EQ(out[0], -7) << "no candidate points";

  Scene nowhere;
  nowhere.box(0, 0, 0, 100, 100, 95).at(0, 0).at(50, 50);
  expect_none(nowhere.run(), "no room left");
}

TEST(FindSpot, BadArgumentsWriteNothing) {
  const double box[8] = {0, 0, 0, 20, 20, 20, 100, 0};
  const double point[2] = {0, 0};
  const double item[3] = {10, 10, 10};
  struct Row {
    const char* label;
    const double* boxes;
    int32_t box_count;
    const double* candidates;
    int32_t candidate_count;
    const double* items;
    int32_t item_count;
    bool null_out;
  };
  const Row rows[] = {
      {"out NULL", box, 1, point, 1, item, 1, true},
      {"out NULL without items", box, 1, point, 1, item, 0, true},
      {"boxes NULL with a count", nullptr, 1, point, 1, item, 1, false},
      {"candidates NULL with a count", box, 1, nullptr, 1, item, 1, false},
      {"items NULL with a count", box, 1, point, 1, nullptr, 1, false},
  };
  for (const Row& row : rows) {
    double out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(mt_findspot(row.boxes, row.box_count, row.candidates, row.candidate_count,
                          row.items, row.item_count, -1, 1, 100, 100, 100, 1, 0,
                          row.null_out ? nullptr : out),
              MT_EBADARGS)
        << row.label;
    for (double v : out) EXPECT_EQ(v, -7) << row.label;
  }

  // NULL arrays with a count of 0 are fine.
  double out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(mt_findspot(nullptr, 0, point, 1, item, 1, -1, 1, 100, 100, 100, 1, 0, out), 1);
  EXPECT_EQ(out[3], 0.0);
  EXPECT_EQ(mt_findspot(box, 1, nullptr, 0, item, 1, -1, 1, 100, 100, 100, 1, 0, out), 0);
}

}  // namespace
