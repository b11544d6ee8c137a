// Compares the motions a controller executes with the moves a toolpath asked
// for.
#pragma once

#include <string>
#include <vector>

#include "e2e/rs274_reader.h"

namespace e2e {

struct ExpectedMove {
  Motion::Kind kind = Motion::Traverse;
  double x = 0, y = 0, z = 0;
  double cx = 0, cy = 0;
  int rotation = 0;    // arcs: 1 counter-clockwise, -1 clockwise
  double feed = -1;    // feeds and arcs: the rate that must be in force
  bool pecks = false;  // feeds straight down at this XY may come first (peck drilling)
  // Feeds and arcs: the spindle must turn clockwise at this speed (not
  // checked when negative), with this tool in it (not checked when negative,
  // nor before the program's first tool change: until then the tool is the
  // one the operator put in).
  double speed = -1;
  int tool = -1;
  std::string label;
};

// Checks, with GoogleTest assertions, that the expected moves appear in order
// among the motions with the right kind, end point, centre, direction, feed,
// spindle and tool; that the motions between them are only traverses; and
// that no traverse moves in XY below safe_z. An arc may come as several arcs
// on its circle or as feeds along it (chords), which together turn its
// whole sweep: a full turn when it ends where it starts. `program` is
// printed with failures.
void check_motions(const std::vector<Motion>& motions, const std::vector<ExpectedMove>& expected,
                   double safe_z, double tolerance, const std::string& program);

}  // namespace e2e
