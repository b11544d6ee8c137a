// Replays a program as a controller runs it: the motions it makes, with the
// motion mode, the feed in force, arc centres and directions. It reads the
// three languages the shared posts write: G-code, ShopBot part files and
// HPGL. Test support only: the library never reads programs back.
#pragma once

#include <string>
#include <vector>

namespace vectric_test {

enum class Dialect { gcode, shopbot, hpgl };

struct Motion {
  enum Kind { rapid_move, feed_move, arc_move } kind = rapid_move;
  double sx = 0, sy = 0, sz = 0;  // start
  double x = 0, y = 0, z = 0;     // end
  bool feed_known = false;
  double feed = 0;                // feed in force (as the program writes it)
  double cx = 0, cy = 0;          // arc centre
  bool clockwise = false;
  double sweep = 0;               // arc: angle turned, in (0, 2 pi]
  int line = 0;                   // 1-based line of the program
  // The machine as the program has set it up for this motion.
  bool spindle_on = false;        // started (M3, M4, ...) and not stopped since
  bool speed_known = false;
  double speed = 0;               // spindle speed in force
  bool tool_known = false;
  double tool = 0;                // tool selected last
};

// Whether the program ever starts a spindle (a post may leave it to the
// operator).
bool starts_spindle(const std::string& program, Dialect dialect);

// `units` is what one toolpath unit is written as (40 for an HPGL post that
// writes 1/40 mm); coordinates come back in toolpath units. Lines are split
// at line feeds; a carriage return before one is dropped. An arc without an
// axis word is no motion (controllers refuse it).
std::vector<Motion> replay_program(const std::string& program, Dialect dialect, double units = 1);

}  // namespace vectric_test
