// A small controller for the tests: reads the G-code, ShopBot or HPGL a
// Vectric-format post wrote and lists the motions it makes.
#include "vectric_replay.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

namespace vectric_test {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// A number at p, read whatever the process locale: an optional sign, then
// what from_chars reads. Returns p when no number starts there.
const char* read_number(const char* p, const char* end, double& v) {
  // Kept so that a sign with no digits after it, such as "-", gives back the original position and
  // counts as no number. The sign is taken by hand because from_chars doesn't accept a leading
  // plus.
  const char* start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const auto [next, ec] = std::from_chars(p, end, v);
  if (ec != std::errc() || next == p) return start;
  if (negative) v = -v;
  return next;
}

std::vector<std::string> program_lines(const std::string& program) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(program);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are kept, since the replayers derive each motion's line number from the index in
    // this list.
    lines.push_back(line);
  }
  return lines;
}

// Angle turned from start to end about the centre. From (0, 0) to (10, 10) about (0, 10) the
// angles are -pi/2 and 0: counter-clockwise gives pi/2, clockwise gives -pi/2, which a full turn
// raises to 3 pi/2. An arc that ends where it starts comes out as a full turn, not zero, and the
// 1e-12 margins absorb rounding around both limits.
double sweep_of(double sx, double sy, double x, double y, double cx, double cy, bool cw) {
  const double from = std::atan2(sy - cy, sx - cx);
  const double to = std::atan2(y - cy, x - cx);
  double s = cw ? from - to : to - from;
  while (s <= 1e-12) s += kTurn;
  while (s > kTurn + 1e-12) s -= kTurn;
  return s;
}

// The centre of an arc given by its radius: positive radii the short way
// round, negative ones the long way.
void centre_from_radius(double sx, double sy, double x, double y, double r, bool cw, double& cx,
                        double& cy) {
  const double mx = (sx + x) / 2, my = (sy + y) / 2;
  const double dx = x - sx, dy = y - sy;
  const double half = std::hypot(dx, dy) / 2;
  // A radius slightly shorter than half the chord, as rounded coordinates can give, would make the
  // root negative; clamping puts the centre at the chord's midpoint.
  const double h = std::sqrt(std::max(0.0, r * r - half * half));
  // The start and end must differ, because the chord's length divides the normal below.
  const double len = 2 * half;
  // Left of the chord for a counter-clockwise short arc.
  const double nx = -dy / len, ny = dx / len;
  // From (0, 0) to (10, 10) with r = 10, the midpoint is (5, 5) and h is 7.071. Counter-clockwise
  // goes left to the centre (0, 10), clockwise goes right to (10, 0), and a negative radius swaps
  // the two.
  const double side = (cw ? -1.0 : 1.0) * (r >= 0 ? 1.0 : -1.0);
  cx = mx + side * h * nx;
  cy = my + side * h * ny;
}

struct Machine {
  double x = 0, y = 0, z = 0;
  bool feed_known = false;
  double feed = 0;
  bool spindle_on = false;
  bool speed_known = false;
  double speed = 0;
  bool tool_known = false;
  double tool = 0;
  bool started = false;  // a spindle start was seen
  std::vector<Motion> motions;

  void start_spindle() { spindle_on = started = true; }

  void move(Motion::Kind kind, double nx, double ny, double nz, int line) {
    Motion m;
    m.kind = kind;
    m.sx = x, m.sy = y, m.sz = z;
    m.x = nx, m.y = ny, m.z = nz;
    m.feed_known = feed_known;
    m.feed = feed;
    m.line = line;
    m.spindle_on = spindle_on;
    m.speed_known = speed_known;
    m.speed = speed;
    m.tool_known = tool_known;
    m.tool = tool;
    motions.push_back(m);
    x = nx, y = ny, z = nz;
  }

  void arc(double nx, double ny, double nz, double cx, double cy, bool cw, int line) {
    move(Motion::arc_move, nx, ny, nz, line);
    Motion& m = motions.back();
    m.cx = cx, m.cy = cy;
    m.clockwise = cw;
    // Uses the start stored in the motion, because move() has already advanced the machine to the
    // end point.
    m.sweep = sweep_of(m.sx, m.sy, nx, ny, cx, cy, cw);
  }
};

// G-code: words of a letter and a number; comments in parentheses or after
// a semicolon; a letter without a number starts free text (M117 messages).
void replay_gcode(const std::vector<std::string>& lines, Machine& m) {
  int mode = -1;  // 0, 1, 2, 3
  bool relative = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string text;
    int depth = 0;
    for (char c : lines[n]) {
      if (c == '(') ++depth;
      else if (c == ')') depth = depth > 0 ? depth - 1 : 0;
      else if (c == ';' && depth == 0) break;
      else if (depth == 0) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    std::multimap<char, double> words;
    for (size_t i = 0; i < text.size();) {
      if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '%') {
        ++i;
        continue;
      }
      if (!std::isalpha(static_cast<unsigned char>(text[i]))) break;
      const char letter = text[i++];
      double v = 0;
      const char* from = text.c_str() + i;
      const char* next = read_number(from, text.c_str() + text.size(), v);
      if (next == from) break;  // free text follows
      i += static_cast<size_t>(next - from);
      words.emplace(letter, v);
    }
    // Spindle words: M3/M4 start it (M13 on OSAI controls, M106 where
    // Marlin's fan output drives it), M5 stops it (M15, M107), and so does a
    // tool change (M6); S sets the speed except on lines where it is a
    // dwell time, a tone or a timeout (G4, M300, M84).
    bool s_is_speed = true;
    for (auto [it, last] = words.equal_range('G'); it != last; ++it) {
      if (it->second == 4) s_is_speed = false;
    }
    for (auto [it, last] = words.equal_range('M'); it != last; ++it) {
      if (it->second == 300 || it->second == 84) s_is_speed = false;
    }
    if (s_is_speed && words.count('S')) {
      m.speed = words.find('S')->second;
      m.speed_known = true;
    }
    if (words.count('T')) {
      m.tool = words.find('T')->second;
      m.tool_known = true;
    }
    for (auto [it, last] = words.equal_range('M'); it != last; ++it) {
      const double code = it->second;
      if (code == 6 || code == 5 || code == 15 || code == 107) m.spindle_on = false;
    }
    for (auto [it, last] = words.equal_range('M'); it != last; ++it) {
      const double code = it->second;
      if (code == 3 || code == 4 || code == 13 || code == 106) m.start_spindle();
    }
    bool probe = false, set_position = false, dwell = false;
    for (auto [it, last] = words.equal_range('G'); it != last; ++it) {
      const double g = it->second;
      if (g == 0 || g == 1 || g == 2 || g == 3) mode = static_cast<int>(g);
      else if (g == 90) relative = false;
      else if (g == 91) relative = true;
      else if (g == 92) set_position = true;
      else if (g == 4) dwell = true;
      else if (std::floor(g) == 38) probe = true;
    }
    if (words.count('F')) {
      m.feed = words.find('F')->second;
      m.feed_known = true;
    }
    const bool has_axis = words.count('X') || words.count('Y') || words.count('Z');
    auto axis = [&](char a, double current) {
      auto it = words.find(a);
      if (it == words.end()) return current;
      return relative ? current + it->second : it->second;
    };
    const double nx = axis('X', m.x), ny = axis('Y', m.y), nz = axis('Z', m.z);
    const int line = static_cast<int>(n) + 1;
    if (set_position) {
      m.x = nx, m.y = ny, m.z = nz;
      continue;
    }
    if (dwell) continue;
    if (probe) {
      if (has_axis) m.move(Motion::rapid_move, nx, ny, nz, line);
      continue;
    }
    if (!has_axis) continue;
    if (mode == 0) {
      m.move(Motion::rapid_move, nx, ny, nz, line);
    } else if (mode == 1) {
      m.move(Motion::feed_move, nx, ny, nz, line);
    } else if (mode == 2 || mode == 3) {
      const bool cw = mode == 2;
      double cx = 0, cy = 0;
      if (words.count('R')) {
        centre_from_radius(m.x, m.y, nx, ny, words.find('R')->second, cw, cx, cy);
      } else {
        cx = m.x + (words.count('I') ? words.find('I')->second : 0);
        cy = m.y + (words.count('J') ? words.find('J')->second : 0);
      }
      m.arc(nx, ny, nz, cx, cy, cw, line);
    }
  }
}

std::vector<std::string> comma_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields no field after a final comma, so "1,2," needs its empty third field added here.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// A missing, blank or non-numeric field gives the fallback; callers pass the current position so
// that an omitted axis stays where it is.
double number_or(const std::vector<std::string>& f, size_t i, double fallback) {
  if (i >= f.size()) return fallback;
  size_t at = 0;
  while (at < f[i].size() && f[i][at] == ' ') ++at;
  double v = 0;
  const char* from = f[i].c_str() + at;
  return read_number(from, f[i].c_str() + f[i].size(), v) == from ? fallback : v;
}

// ShopBot: COMMAND,arguments. J = jog (traverse), M = move at the move
// speeds that MS sets (XY, then Z), CG = circle.
void replay_shopbot(const std::vector<std::string>& lines, Machine& m) {
  bool speeds_known = false;
  double xy_speed = 0, z_speed = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string text = lines[n];
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    if (text.empty() || text[0] == '\'') continue;
    const std::vector<std::string> f = comma_fields(text);
    std::string cmd = f[0];
    for (char& c : cmd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int line = static_cast<int>(n) + 1;
    if (cmd == "TR") {
      m.speed = number_or(f, 1, m.speed);
      m.speed_known = true;
    } else if (cmd == "SO") {
      if (number_or(f, 2, 0) != 0) {
        m.start_spindle();
      } else {
        m.spindle_on = false;
      }
    } else if (cmd == "MS") {
      xy_speed = number_or(f, 1, xy_speed);
      z_speed = number_or(f, 2, z_speed);
      speeds_known = true;
    } else if (cmd == "J3" || cmd == "M3") {
      const double x = number_or(f, 1, m.x), y = number_or(f, 2, m.y), z = number_or(f, 3, m.z);
      if (cmd == "M3") {
        const bool xy = x != m.x || y != m.y;
        m.feed_known = speeds_known;
        m.feed = xy ? xy_speed : z_speed;
      }
      m.move(cmd == "J3" ? Motion::rapid_move : Motion::feed_move, x, y, z, line);
    } else if (cmd == "J2") {
      m.move(Motion::rapid_move, number_or(f, 1, m.x), number_or(f, 2, m.y), m.z, line);
    } else if (cmd == "JZ") {
      m.move(Motion::rapid_move, m.x, m.y, number_or(f, 1, m.z), line);
    } else if (cmd == "CG") {
      const double x = number_or(f, 2, m.x), y = number_or(f, 3, m.y);
      const double cx = m.x + number_or(f, 4, 0), cy = m.y + number_or(f, 5, 0);
      const bool cw = number_or(f, 7, 1) > 0;
      m.feed_known = speeds_known;
      m.feed = xy_speed;
      m.arc(x, y, m.z, cx, cy, cw, line);
    }
  }
}

// HPGL: instructions ended by ';', PU (pen up) and PD (pen down) with
// coordinate pairs.
void replay_hpgl(const std::vector<std::string>& lines, Machine& m, double units) {
  for (size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string instruction;
    while (std::getline(in, instruction, ';')) {
      if (instruction.size() < 2) continue;
      const std::string op = instruction.substr(0, 2);
      if (op != "PU" && op != "PD") continue;
      const std::vector<std::string> f = comma_fields(instruction.substr(2));
      // Steps through whole pairs, so an instruction without coordinates makes no motion and a
      // leftover single value is dropped.
      for (size_t i = 0; i + 1 < f.size(); i += 2) {
        // With 40 units, 1694 comes back as 42.35, so rounding in the program remains. Z is always
        // 0; only the kind of motion tells pen up from pen down.
        m.move(op == "PU" ? Motion::rapid_move : Motion::feed_move, number_or(f, i, 0) / units,
               number_or(f, i + 1, 0) / units, 0, static_cast<int>(n) + 1);
      }
    }
  }
}

}  // namespace

bool starts_spindle(const std::string& program, Dialect dialect) {
  Machine m;
  const std::vector<std::string> lines = program_lines(program);
  if (dialect == Dialect::gcode) replay_gcode(lines, m);
  if (dialect == Dialect::shopbot) replay_shopbot(lines, m);
  return m.started;
}

// Each call starts from a fresh machine. Only HPGL is scaled by units; the other dialects keep the
// numbers as written.
std::vector<Motion> replay_program(const std::string& program, Dialect dialect, double units) {
  Machine m;
  const std::vector<std::string> lines = program_lines(program);
  switch (dialect) {
    case Dialect::gcode:
      replay_gcode(lines, m);
      break;
    case Dialect::shopbot:
      replay_shopbot(lines, m);
      break;
    case Dialect::hpgl:
      replay_hpgl(lines, m, units);
      break;
  }
  return m.motions;
}

}  // namespace vectric_test
