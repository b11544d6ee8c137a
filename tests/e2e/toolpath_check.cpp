#include "e2e/toolpath_check.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace

void check_motions(const std::vector<Motion>& motions, const std::vector<ExpectedMove>& expected,
                   double safe_z, double tolerance, const std::string& program) {
  // No traverse may cross the work in XY below the safe height.
  for (const Motion& m : motions) {
    if (m.kind != Motion::Traverse) continue;
    const bool moves_xy =
        !near(m.x, m.start_x, tolerance) || !near(m.y, m.start_y, tolerance);
    if (moves_xy) {
      EXPECT_GE(std::min(m.z, m.start_z), safe_z - tolerance)
          << "traverse in XY below safe height to (" << m.x << ", " << m.y << ", " << m.z
          << ")\n"
          << program;
    }
  }

  size_t j = 0;
  for (const ExpectedMove& e : expected) {
    // A feed to where the tool already is makes no motion at all.
    if (e.kind == Motion::Feed && j > 0 && same_end(motions[j - 1], e, tolerance)) continue;
    bool found = false;
    while (j < motions.size()) {
      const Motion& m = motions[j++];
      if (m.kind == e.kind && same_end(m, e, tolerance)) {
        found = true;
        if (e.kind != Motion::Traverse) {
          EXPECT_NEAR(m.feed, e.feed, 1e-6) << e.label << ": feed in force\n" << program;
        }
        if (e.kind == Motion::Arc) {
          EXPECT_NEAR(m.cx, e.cx, tolerance) << e.label << ": arc centre X\n" << program;
          EXPECT_NEAR(m.cy, e.cy, tolerance) << e.label << ": arc centre Y\n" << program;
          EXPECT_EQ(m.rotation > 0 ? 1 : -1, e.rotation) << e.label << ": direction\n"
                                                         << program;
        }
        break;
      }
      // Only positioning moves may stand between the toolpath's own moves,
      // and the pecks of a drilling cycle before its full depth.
      const bool peck = e.pecks && m.kind == Motion::Feed && near(m.x, e.x, tolerance) &&
                        near(m.y, e.y, tolerance) && m.z > e.z;
      if (m.kind != Motion::Traverse && !peck) {
        ADD_FAILURE() << e.label << ": expected a " << kind_name(e.kind) << " to (" << e.x
                      << ", " << e.y << ", " << e.z << "), the controller made a "
                      << kind_name(m.kind) << " to (" << m.x << ", " << m.y << ", " << m.z
                      << ")\n"
                      << program;
        return;
      }
    }
    if (!found) {
      ADD_FAILURE() << e.label << ": no " << kind_name(e.kind) << " to (" << e.x << ", " << e.y
                    << ", " << e.z << ")\n"
                    << program;
      return;
    }
  }
  // After the last move only traverses (retracts, going home) may follow.
  for (; j < motions.size(); ++j) {
    EXPECT_EQ(motions[j].kind, Motion::Traverse) << "cutting move after the toolpath\n"
                                                 << program;
  }
}

}  // namespace e2e
