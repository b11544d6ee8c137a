#include "e2e/toolpath_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace e2e {
namespace {

const char* kind_name(Motion::Kind k) {
  switch (k) {
    case Motion::Traverse:
      return "traverse";
    case Motion::Feed:
      return "feed";
    case Motion::Arc:
      return "arc";
  }
  return "?";
}

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

bool same_end(const Motion& m, const ExpectedMove& e, double tol) {
  return near(m.x, e.x, tol) && near(m.y, e.y, tol) && near(m.z, e.z, tol);
}

bool moves(const Motion& m, double tol) {
  return !near(m.x, m.start_x, tol) || !near(m.y, m.start_y, tol) || !near(m.z, m.start_z, tol);
}

// Angle turned from the start to the end of a motion around (cx, cy), in
// the given direction (> 0 counter-clockwise), in [0, 2 pi).
double turn(double sx, double sy, double x, double y, double cx, double cy, int rotation) {
  double a = std::atan2(y - cy, x - cx) - std::atan2(sy - cy, sx - cx);
  if (rotation < 0) a = -a;
  while (a < 0) a += 2 * std::numbers::pi;
  while (a >= 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
  return a;
}

class Checker {
 public:
  Checker(const std::vector<Motion>& motions, double tolerance, const std::string& program)
      : motions_(motions), tol_(tolerance), program_(program) {}

  // The feed, spindle and tool a cut runs with.
  void check_cut(const Motion& m, const ExpectedMove& e) const {
    EXPECT_NEAR(m.feed, e.feed, 1e-6) << e.label << ": feed in force\n" << program_;
    if (e.speed >= 0) {
      EXPECT_GT(m.spindle, 0) << e.label << ": the spindle is "
                              << (m.spindle == 0 ? "stopped" : "turning counter-clockwise")
                              << " (program line " << m.source_line << ")\n"
                              << program_;
      EXPECT_NEAR(m.speed, e.speed, 1e-6) << e.label << ": spindle speed (program line "
                                          << m.source_line << ")\n"
                                          << program_;
    }
    if (e.tool >= 0 && m.tool != 0) {
      EXPECT_EQ(m.tool, e.tool) << e.label << ": tool in the spindle (program line "
                                << m.source_line << ")\n"
                                << program_;
    }
  }

  // Pieces of arcs and chords from motion j on, together the arc e from
  // where the machine stands. Returns false after a failure.
  bool arc(size_t& j, const ExpectedMove& e) {
    const Motion& first = motions_[j];
    const double r = std::hypot(first.start_x - e.cx, first.start_y - e.cy);
    const bool full = near(first.start_x, e.x, tol_) && near(first.start_y, e.y, tol_);
    const double sweep = full ? 2 * std::numbers::pi
                              : turn(first.start_x, first.start_y, e.x, e.y, e.cx, e.cy,
                                     e.rotation);
    if (r <= 3 * tol_) return tiny_arc(j, e, r);
    const double angle_tol = 4 * tol_ / std::max(r, 1e-9);
    double turned = 0;
    while (true) {
      if (j >= motions_.size()) return fail(e, "the program ends inside the arc");
      const Motion& m = motions_[j++];
      if (m.kind == Motion::Traverse) return fail(e, "a traverse inside the arc", &m);
      if (m.kind != Motion::Arc && !moves(m, tol_)) continue;  // a full circle ends where it starts
      if (!near(std::hypot(m.x - e.cx, m.y - e.cy), r, tol_)) {
        return fail(e, "a cut off the arc's circle", &m);
      }
      check_cut(m, e);
      if (m.kind == Motion::Arc) {
        EXPECT_NEAR(m.cx, e.cx, tol_) << e.label << ": arc centre X\n" << program_;
        EXPECT_NEAR(m.cy, e.cy, tol_) << e.label << ": arc centre Y\n" << program_;
        EXPECT_EQ(m.rotation > 0 ? 1 : -1, e.rotation) << e.label << ": direction\n"
                                                       << program_;
        const bool closed = near(m.x, m.start_x, tol_) && near(m.y, m.start_y, tol_);
        turned += closed ? 2 * std::numbers::pi
                         : turn(m.start_x, m.start_y, m.x, m.y, m.cx, m.cy, m.rotation);
      } else {
        const double step = turn(m.start_x, m.start_y, m.x, m.y, e.cx, e.cy, e.rotation);
        if (step > std::numbers::pi) return fail(e, "a chord turns the wrong way", &m);
        turned += step;
      }
      if (same_end(m, e, tol_) && turned >= sweep - angle_tol) break;
      if (turned > sweep + angle_tol) return fail(e, "the arc turns too far", &m);
    }
    EXPECT_NEAR(turned, sweep, angle_tol) << e.label << ": angle turned\n" << program_;
    return true;
  }

  // An arc within the program's resolution may come as a feed to its end,
  // chords or arcs, as long as every cut stays on it.
  bool tiny_arc(size_t& j, const ExpectedMove& e, double r) {
    while (true) {
      if (j >= motions_.size()) return fail(e, "the program ends inside the arc");
      const Motion& m = motions_[j++];
      if (m.kind == Motion::Traverse) return fail(e, "a traverse inside the arc", &m);
      if (std::hypot(m.x - e.cx, m.y - e.cy) > r + tol_) {
        return fail(e, "a cut off the arc", &m);
      }
      check_cut(m, e);
      if (same_end(m, e, tol_)) return true;
    }
  }

  bool fail(const ExpectedMove& e, const std::string& what, const Motion* m = nullptr) const {
    std::ostringstream s;
    s << e.label << ": " << what;
    if (m != nullptr) {
      s << ": the controller made a " << kind_name(m->kind) << " to (" << m->x << ", " << m->y
        << ", " << m->z << ") at program line " << m->source_line;
    }
    ADD_FAILURE() << s.str() << "\n" << program_;
    return false;
  }

 private:
  const std::vector<Motion>& motions_;
  const double tol_;
  const std::string& program_;
};

}  // namespace

void check_motions(const std::vector<Motion>& motions, const std::vector<ExpectedMove>& expected,
                   double safe_z, double tolerance, const std::string& program) {
  // No traverse may cross the work in XY below the safe height. Where the
  // first motion starts is where the machine stood (rs274 says the origin),
  // not part of the program.
  for (const Motion& m : motions) {
    if (m.kind != Motion::Traverse) continue;
    const bool moves_xy =
        !near(m.x, m.start_x, tolerance) || !near(m.y, m.start_y, tolerance);
    if (moves_xy) {
      const double lowest = &m == &motions.front() ? m.z : std::min(m.z, m.start_z);
      EXPECT_GE(lowest, safe_z - tolerance)
          << "traverse in XY below safe height to (" << m.x << ", " << m.y << ", " << m.z
          << ")\n"
          << program;
    }
  }

  Checker checker(motions, tolerance, program);
  size_t j = 0;
  for (const ExpectedMove& e : expected) {
    // A feed or traverse to where the tool already is need make no motion
    // at all (one the program writes anyway is taken as this one).
    if (e.kind != Motion::Arc && j > 0 && same_end(motions[j - 1], e, tolerance)) {
      if (j < motions.size() && motions[j].kind == e.kind && same_end(motions[j], e, tolerance)) {
        if (e.kind == Motion::Feed) checker.check_cut(motions[j], e);
        ++j;
      }
      continue;
    }
    // Only positioning moves may stand before the toolpath's own moves, and
    // the pecks of a drilling cycle before its full depth.
    bool found = false;
    while (j < motions.size()) {
      const Motion& m = motions[j];
      if (e.kind == Motion::Traverse) {
        ++j;
        if (m.kind == Motion::Traverse && same_end(m, e, tolerance)) {
          found = true;
          break;
        }
        if (m.kind != Motion::Traverse) {
          checker.fail(e, "expected a traverse", &m);
          return;
        }
        continue;
      }
      if (m.kind == Motion::Traverse) {
        ++j;
        continue;
      }
      const bool peck = e.pecks && m.kind == Motion::Feed && near(m.x, e.x, tolerance) &&
                        near(m.y, e.y, tolerance) && m.z > e.z;
      if (peck) {
        checker.check_cut(m, e);
        ++j;
        continue;
      }
      found = true;
      break;
    }
    if (!found) {
      ADD_FAILURE() << e.label << ": no " << kind_name(e.kind) << " to (" << e.x << ", " << e.y
                    << ", " << e.z << ")\n"
                    << program;
      return;
    }
    if (e.kind == Motion::Traverse) continue;
    if (e.kind == Motion::Arc) {
      if (!checker.arc(j, e)) return;
      continue;
    }
    const Motion& m = motions[j++];
    if (m.kind != Motion::Feed || !same_end(m, e, tolerance)) {
      std::ostringstream s;
      s << "expected a feed to (" << e.x << ", " << e.y << ", " << e.z << ")";
      checker.fail(e, s.str(), &m);
      return;
    }
    checker.check_cut(m, e);
  }
  // After the last move only traverses (retracts, going home) may follow.
  for (; j < motions.size(); ++j) {
    EXPECT_EQ(motions[j].kind, Motion::Traverse) << "cutting move after the toolpath\n"
                                                 << program;
  }
}

}  // namespace e2e
