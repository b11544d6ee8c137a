// Runs a program through the rs274 interpreter and reads its canonical
// machine commands back, so tests can check what a controller would do.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct CanonCommand {
  int source_line = 0;         // sequence number printed by rs274
  std::string name;            // STRAIGHT_FEED, ARC_FEED, ...
  std::vector<std::string> args;
  double num(size_t i) const;  // argument i read as a number
};

struct Rs274Run {
  bool found = false;          // the interpreter could be started
  int exit_status = -1;
  std::vector<CanonCommand> commands;
  std::string errors;          // what the interpreter reported on stderr
};

// Path of rs274, or empty when it is not installed.
std::string rs274_path();

// Writes `program` to a scratch file and interprets it in batch mode.
Rs274Run run_rs274(const std::string& program, const std::string& scratch_name);

// Parses rs274's canonical output ("   12 N..... NAME(a, b, c)").
std::vector<CanonCommand> parse_canon(const std::string& text);

// A motion as the controller executes it, with the machine state in force.
struct Motion {
  enum Kind { Traverse, Feed, Arc } kind = Traverse;
  double x = 0, y = 0, z = 0;        // end point
  double cx = 0, cy = 0;             // arc centre
  int rotation = 0;                  // arc: > 0 counter-clockwise, < 0 clockwise
  double feed = 0;                   // feed rate in force
  double start_x = 0, start_y = 0, start_z = 0;
  // The machine as the commands before the motion left it.
  int spindle = 0;                   // > 0 turning clockwise, < 0 counter-clockwise, 0 stopped
  double speed = 0;                  // spindle speed set last
  int tool = 0;                      // tool in the spindle (CHANGE_TOOL), 0 before any
  int source_line = 0;               // sequence number of the command
};

// Straight traverses, straight feeds and arcs in order, with positions
// tracked from the commands (the interpreter starts at the origin), and
// the feed, spindle and tool in force.
std::vector<Motion> motions(const std::vector<CanonCommand>& commands);

}  // namespace e2e
