// Every shared post, run as a controller would run its program: each move of
// the toolpath must come out with its end point, motion, feed in force and,
// for arcs, centre and direction (as one arc, pieces of it or chords along
// it), or the call must refuse what the post cannot write.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "moltracore.h"
#include "support/shared_data.h"
#include "vectric_replay.h"
#include "vectric_test_support.h"

namespace {

namespace fs = std::filesystem;
using vectric_test::Dialect;
using vectric_test::Motion;
using vectric_test::Toolpath;

constexpr double kSafeZ = 5;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three segments: a plunge, cuts and quarter arcs both ways, a change of
// feed and a retract; then (with another tool, or the same one) a plunge, a
// full circle, a helical full circle down and a clockwise quarter; then
// (with a third tool) a full circle, an arc too small for any post's arc
// words, a dwell where asked for, and a helical quarter.
Toolpath replay_toolpath(bool more_tools, bool feed_change, bool dwell = false) {
  const bool second_tool = more_tools;
  Toolpath p;
  const double late_feed = feed_change ? 1000 : 1200;
  p.rapid(0, 0, kSafeZ)
      .rapid(10, 10, kSafeZ)
      .feed(10, 10, -1, 300)
      .feed(40, 10, -1, 1200)
      .arc(50, 20, -1, 0, 10, 1200, 0)
      .feed(50, 30, -1, 1200)
      .arc(40, 40, -1, -10, 0, 1200, 0)
      .feed(20, 40, -1, late_feed)
      .rapid(20, 40, kSafeZ);
  if (second_tool) {
    p.tool(16000, 2);
  } else {
    p.tool(18000, 1);
  }
  p.rapid(70, 20, kSafeZ)
      .feed(70, 20, -2, 250)
      .arc(70, 20, -2, -5, 0, 800, 1)
      .arc(70, 20, -3, -5, 0, 800, 0)
      .feed(75, 25, -3, 800)
      .arc(80, 20, -3, 0, -5, 800, 1)
      .rapid(80, 20, kSafeZ);
  if (more_tools) {
    p.tool(12000, 3);
  } else {
    p.tool(18000, 1);
  }
  p.rapid(100, 20, kSafeZ)
      .feed(100, 20, -1, 400)
      .arc(100, 20, -1, 6, 0, 700, 0)
      .arc(100.004, 20.004, -1, 0.004, 0, 700, 1)
      .feed(110, 20.004, -1, 700);
  if (dwell) p.add(4, {0.5});
  p.arc(115, 25.004, -2, 0, 5, 700, 0).rapid(115, 25.004, kSafeZ);
  return p;
}

struct Expected {
  Motion::Kind kind = Motion::rapid_move;
  double sx = 0, sy = 0, sz = 0, x = 0, y = 0, z = 0;
  double feed = 0;
  double cx = 0, cy = 0;
  bool clockwise = false;
  double sweep = 0;
  bool plunge = false;
  bool retract = false;
  bool first_of_segment = false;  // the first move of the program or after a tool change
  size_t record = 0;
  double speed = 18000;  // spindle speed and tool in force
  double tool = 1;
};

double sweep_of(double sx, double sy, double x, double y, double cx, double cy, bool cw) {
  const double from = std::atan2(sy - cy, sx - cx);
  const double to = std::atan2(y - cy, x - cx);
  double s = cw ? from - to : to - from;
  while (s <= 1e-12) s += 2 * std::numbers::pi;
  return s;
}

std::vector<Expected> expected_moves(const Toolpath& p) {
  std::vector<Expected> out;
  double x = 0, y = 0, z = 0;
  bool segment_start = true;
  bool cutting = false;
  double speed = 18000, tool = 1;
  for (size_t i = 0; i < p.kinds.size(); ++i) {
    const double* r = &p.moves[8 * i];
    if (p.kinds[i] == 0) {
      segment_start = true;
      speed = r[0], tool = r[1];
      continue;
    }
    if (p.kinds[i] == 4) continue;
    Expected e;
    e.record = i;
    e.speed = speed, e.tool = tool;
    e.first_of_segment = segment_start;
    segment_start = false;
    e.retract = p.kinds[i] == 1 && cutting && r[0] == x && r[1] == y && r[2] > z;
    cutting = p.kinds[i] != 1;
    e.sx = x, e.sy = y, e.sz = z;
    e.x = r[0], e.y = r[1], e.z = r[2];
    if (p.kinds[i] == 2) {
      e.kind = Motion::feed_move;
      e.feed = r[3];
      e.plunge = r[0] == x && r[1] == y && r[2] < z;
    } else if (p.kinds[i] == 3) {
      e.kind = Motion::arc_move;
      e.cx = x + r[3], e.cy = y + r[4];
      e.feed = r[5];
      e.clockwise = r[6] != 0.0;
      e.sweep = sweep_of(x, y, e.x, e.y, e.cx, e.cy, e.clockwise);
    }
    out.push_back(e);
    x = r[0], y = r[1], z = r[2];
  }
  return out;
}

// What a post's programs are like, for the replay.
struct PostCase {
  const char* file;
  Dialect dialect;
  bool changes_tools;   // has a block to change tools
  bool feed_changes;    // can write a change of feed within a segment
  bool writes_z;        // its move blocks write Z
  double feed_scale;    // feeds as written per toolpath feed; 0: it writes none
  bool plasma;          // it fires a torch instead of plunging and retracts its own way
  double tolerance;     // coordinates as written are this close
  const char* base;     // the shared post standing in for its base, or nullptr
  double units = 1;     // program units per toolpath unit
};

const PostCase kPosts[] = {
    {"c250__Holz-Her_C250_OSAI_ATC_mm_v1.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"carvera-profiles__Carvera_ATC_mm.cnc.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"carvera-profiles__Carvera_Laser_mm.cnc.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"carvera-profiles__Carvera_Wrap_X2A_ATC_mm.cnc.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"crossfire-pro__Langmuir_crossfire_arc_inch.pp", Dialect::gcode, true, true, true, 1, true, 2e-3, nullptr},
    {"domush-marlin__Marlin_Bit_Change-inch.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"domush-marlin__Marlin_in_with_arcs_and_fan_control.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"domush-marlin__Marlin_mm_w_spindle_control.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"eproces-marlin__Marlin_M3_support-mm.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"fabtotum__FabTotum_NC_Inch.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"fabtotum__FabTotum_NC_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"fau-fraese__BZT-USB_V2.pp", Dialect::gcode, true, true, true, 1, false, 1e-2, nullptr},
    {"fcch-cnc__FCCH_LinuxCNC_Arcs_inch.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"fcch-cnc__LinuxCNC_Arcs_inch.ngc.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"fcch-cnc__LinuxCNC_Arcs_mm.ngc.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Arc_MM_Spindle_Control.pp", Dialect::shopbot, false, false, true, 0.0166, false, 2e-3, nullptr},
    {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Material_thickness_Arc_MM_Spindle_Control.pp", Dialect::shopbot, false, false, true, 0.0166, false, 2e-3, nullptr},
    {"g2__G2Core_Arcs_inch.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"g2__G2Core_Laser_Arcs_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"g2__G2Core_WrapX2A_inch.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"g2__G2Core_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"generator-laguna__Generator_Laguna_SmartShopM.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"generator-laguna__Generator_Laguna_SmartSmopM.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"mpcnc__MPCNC_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"onefinity__Onefinity_Inch.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"onefinity__Onefinity_Laser_MM.pp", Dialect::gcode, false, true, false, 1, false, 2e-3, nullptr},
    {"openbuilds__OpenBuilds_inch.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, "svenphx-fluidnc__Grbl_mm.pp"},
    {"openbuilds__OpenBuilds_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, "svenphx-fluidnc__Grbl_mm.pp"},
    {"ouplan__Ouplan_NC_ARCS.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"ouplan__Ouplan_NC_ARCS_G55.pp", Dialect::gcode, true, true, true, 1, false, 2e-3, nullptr},
    {"ouplan__Ouplan_PLT.pp", Dialect::hpgl, true, true, false, 0, false, 2e-2, nullptr, 40},
    {"superama-grbl__Grbl_CNC_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"superama-grbl__Grbl_ESP32_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
    {"svenphx-fluidnc__Grbl_mm.pp", Dialect::gcode, false, true, true, 1, false, 2e-3, nullptr},
};

struct Program {
  int32_t result = 0;
  std::string text;
};

// What the replay learns from a post's text: whether it writes the spindle
// speed and has a DWELL_MOVE, whether it wraps an axis, whether it is a
// laser post (its beam is no spindle).
struct PostTraits {
  bool writes_speed = false;
  bool dwells = false;
  bool rotary = false;
  bool laser = false;
};

PostTraits traits_of(const PostCase& pc, std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  PostTraits t;
  // [S] in a template line, not in a comment.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line[start] == '"' &&
        line.find("[S]") != std::string::npos) {
      t.writes_speed = true;
    }
  }
  t.dwells = text.find("BEGIN DWELL_MOVE") != std::string::npos;
  t.rotary = text.find("\nROTARY_WRAP_") != std::string::npos;
  t.laser = std::string(pc.file).find("Laser") != std::string::npos;
  return t;
}

Program generate(const std::string& post, const char* base, const Toolpath& p) {
  Program out;
  int32_t len = -1, lines = -1;
  out.result = mt_gcode_vectric_job(post.c_str(), base, nullptr, p.kinds.data(), p.moves.data(),
                                    p.count(), 18000, 1, kSafeZ, nullptr, 0, &len, &lines);
  if (out.result != MT_EBUFS) return out;
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  out.result = mt_gcode_vectric_job(post.c_str(), base, nullptr, p.kinds.data(), p.moves.data(),
                                    p.count(), 18000, 1, kSafeZ, buf.data(), len + 1, &len, &lines);
  if (out.result >= 0) out.text.assign(buf.data(), static_cast<size_t>(len));
  return out;
}

// Compares the motions with the toolpath, with GoogleTest failures naming
// the record and the program line.
class Replay {
 public:
  Replay(const PostCase& pc, const PostTraits& traits, const std::vector<Motion>& motions,
         const std::string& program)
      : pc_(pc), traits_(traits), motions_(motions), program_(program),
        spindle_(!traits.laser && !pc.plasma && vectric_test::starts_spindle(program, pc.dialect)) {}

  void check(const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
      if ((e.plunge || e.retract) && pc_.plasma) continue;
      // Without Z a move straight up or down does not move at all.
      if (!z_counts() && e.kind != Motion::arc_move && e.x == e.sx && e.y == e.sy) continue;
      if (!(e.kind == Motion::arc_move ? arc(e) : straight(e))) return;
    }
  }

 private:
  bool near(double a, double b) const { return std::fabs(a - b) <= pc_.tolerance; }

  // A plasma torch keeps its own height: its Z is no cutting depth.
  bool z_counts() const { return pc_.writes_z && !pc_.plasma; }

  bool at(const Motion& m, double x, double y, double z) const {
    return near(m.x, x) && near(m.y, y) && (!z_counts() || near(m.z, z));
  }

  bool still(const Motion& m) const {
    return near(m.x, m.sx) && near(m.y, m.sy) && (!z_counts() || near(m.z, m.sz));
  }

  std::string where(size_t record) const {
    std::ostringstream s;
    s << pc_.file << ": record " << record;
    if (next_ < motions_.size()) s << ", program line " << motions_[next_].line;
    return s.str();
  }

  bool fail(size_t record, const std::string& what) {
    ADD_FAILURE() << where(record) << ": " << what << "\n" << program_;
    return false;
  }

  // A cut runs with the spindle started (where the program starts one at
  // all), at the toolpath's speed (where the post writes speeds) and with
  // the toolpath's tool (where the program names tools).
  void check_spindle(const Motion& m, const Expected& e) {
    if (!spindle_) return;
    EXPECT_TRUE(m.spindle_on) << where(e.record) << ": the spindle is stopped";
    if (traits_.writes_speed) {
      EXPECT_TRUE(m.speed_known) << where(e.record) << ": no spindle speed";
      EXPECT_EQ(m.speed, e.speed) << where(e.record) << ": spindle speed";
    }
    if (m.tool_known) {
      EXPECT_EQ(m.tool, e.tool) << where(e.record) << ": tool";
    }
  }

  void check_feed(const Motion& m, const Expected& e) {
    check_spindle(m, e);
    if (pc_.feed_scale == 0) return;
    EXPECT_TRUE(m.feed_known) << where(e.record) << ": no feed in force";
    EXPECT_NEAR(m.feed, e.feed * pc_.feed_scale, 0.01) << where(e.record) << ": feed in force";
  }

  // Traverses may stand between the toolpath's moves (positioning written
  // by the post's own blocks), but never across the work below safe height.
  bool skip_traverses(const Expected& e) {
    // The header and the tool change blocks may move the machine their own
    // way (probing, a tool change position) before the toolpath goes on.
    if (e.first_of_segment) {
      while (next_ < motions_.size() && !(motions_[next_].kind == e.kind &&
                                          at(motions_[next_], e.x, e.y, e.z))) {
        ++next_;
      }
      return true;
    }
    while (next_ < motions_.size() && (motions_[next_].kind == Motion::rapid_move ||
                                       (motions_[next_].kind == Motion::feed_move && still(motions_[next_])))) {
      const Motion& m = motions_[next_];
      if (e.kind != Motion::rapid_move && m.kind == Motion::rapid_move && !still(m) &&
          (!near(m.x, m.sx) || !near(m.y, m.sy)) && z_counts() &&
          std::min(m.z, m.sz) < kSafeZ - pc_.tolerance) {
        return fail(e.record, "traverse across the work below safe height");
      }
      if (e.kind == Motion::rapid_move && m.kind == Motion::rapid_move && at(m, e.x, e.y, e.z)) {
        return true;
      }
      ++next_;
    }
    return true;
  }

  bool straight(const Expected& e) {
    if (!skip_traverses(e)) return false;
    if (next_ >= motions_.size()) return fail(e.record, "the program ends before this move");
    const Motion& m = motions_[next_];
    if (m.kind != e.kind || !at(m, e.x, e.y, e.z)) {
      std::ostringstream s;
      s << "expected a " << (e.kind == Motion::feed_move ? "feed" : "rapid") << " to (" << e.x << ", "
        << e.y << ", " << e.z << "), the controller moves to (" << m.x << ", " << m.y << ", "
        << m.z << ")";
      return fail(e.record, s.str());
    }
    if (e.kind == Motion::feed_move) check_feed(m, e);
    ++next_;
    return true;
  }

  // One arc, pieces of arcs or chords: every end point on the circle, every
  // step turning the right way, together the whole sweep.
  bool arc(const Expected& e) {
    if (!skip_traverses(e)) return false;
    // An arc shorter than the program's resolution need not move at all.
    if (e.sweep < std::numbers::pi && near(e.x, e.sx) && near(e.y, e.sy) && near(e.z, e.sz)) {
      while (next_ < motions_.size() && motions_[next_].kind != Motion::rapid_move &&
             still(motions_[next_])) {
        ++next_;
      }
      return true;
    }
    const double r = std::hypot(e.sx - e.cx, e.sy - e.cy);
    const double angle_tolerance = pc_.tolerance / std::max(r, 1e-9) * 4;
    double turned = 0;
    while (true) {
      if (next_ >= motions_.size()) return fail(e.record, "the program ends inside this arc");
      const Motion& m = motions_[next_];
      if (m.kind == Motion::rapid_move) return fail(e.record, "a traverse inside an arc");
      ++next_;
      if (m.kind == Motion::feed_move && still(m)) continue;
      if (!near(std::hypot(m.x - e.cx, m.y - e.cy), r)) {
        std::ostringstream s;
        s << "(" << m.x << ", " << m.y << ") is off the arc around (" << e.cx << ", " << e.cy
          << ") of radius " << r;
        return fail(e.record, s.str());
      }
      check_feed(m, e);
      if (m.kind == Motion::arc_move) {
        EXPECT_NEAR(m.cx, e.cx, pc_.tolerance) << where(e.record) << ": centre X";
        EXPECT_NEAR(m.cy, e.cy, pc_.tolerance) << where(e.record) << ": centre Y";
        EXPECT_EQ(m.clockwise, e.clockwise) << where(e.record) << ": direction";
        turned += m.sweep;
      } else {
        double step = std::atan2(m.y - e.cy, m.x - e.cx) - std::atan2(m.sy - e.cy, m.sx - e.cx);
        if (e.clockwise) step = -step;
        while (step < -angle_tolerance) step += 2 * std::numbers::pi;
        if (step > std::numbers::pi) return fail(e.record, "a chord turns the wrong way");
        turned += step;
      }
      if (at(m, e.x, e.y, e.z) && turned >= e.sweep - angle_tolerance) break;
      if (turned > e.sweep + angle_tolerance) return fail(e.record, "the arc turns too far");
    }
    EXPECT_NEAR(turned, e.sweep, angle_tolerance) << where(e.record) << ": sweep";
    return true;
  }

  const PostCase& pc_;
  const PostTraits traits_;
  const std::vector<Motion>& motions_;
  const std::string& program_;
  const bool spindle_;
  size_t next_ = 0;
};

fs::path shared_posts() { return test_support::shared_data() / "vectric-posts"; }

TEST(VectricReplay, EverySharedPostCutsTheToolpathOrRefusesIt) {
  const fs::path folder = shared_posts();
  MT_NEED_SHARED_FOLDER(folder);
  std::map<std::string, bool> listed;
  for (const PostCase& pc : kPosts) listed[pc.file] = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".pp") {
      EXPECT_TRUE(listed.count(entry.path().filename().string()))
          << entry.path().filename() << " is not in the table";
    }
  }
  for (const PostCase& pc : kPosts) {
    SCOPED_TRACE(pc.file);
    const std::string post = read_file(folder / pc.file);
    ASSERT_FALSE(post.empty());
    const std::string base = pc.base != nullptr ? read_file(folder / pc.base) : "";
    const char* base_text = pc.base != nullptr ? base.c_str() : nullptr;

    const PostTraits traits = traits_of(pc, post + base);

    // The full toolpath: written, or refused with the reason.
    const Program full = generate(post, base_text, replay_toolpath(true, true, true));
    const int32_t refusal = traits.rotary        ? MT_EROTARY
                            : !pc.feed_changes   ? MT_EFEED
                            : !pc.changes_tools  ? MT_ETOOLCHANGE
                            : !traits.dwells     ? MT_EDWELL
                                                 : 0;
    if (refusal != 0) {
      EXPECT_EQ(full.result, refusal);
    } else {
      EXPECT_GE(full.result, 0);
    }
    if (pc.base != nullptr) {
      EXPECT_EQ(generate(post, nullptr, replay_toolpath(true, true)).result, MT_ENOBASE);
    }
    if (traits.rotary) continue;

    // What the post can write, replayed.
    const Toolpath path = replay_toolpath(pc.changes_tools, pc.feed_changes, traits.dwells);
    const Program program = generate(post, base_text, path);
    ASSERT_GE(program.result, 0);
    const std::vector<Motion> motions =
        vectric_test::replay_program(program.text, pc.dialect, pc.units);
    Replay(pc, traits, motions, program.text).check(expected_moves(path));
  }
}

}  // namespace

namespace {

// A toolpath that opens with a tool change record for the tool and speed the
// header already selected: the record changes nothing, so every post writes
// the very program it writes without it (and writes it, where it can).
TEST(VectricReplay, ARecordOfTheHeadersToolChangesNothing) {
  const fs::path folder = shared_posts();
  MT_NEED_SHARED_FOLDER(folder);
  for (const PostCase& pc : kPosts) {
    SCOPED_TRACE(pc.file);
    const std::string post = read_file(folder / pc.file);
    const std::string base = pc.base != nullptr ? read_file(folder / pc.base) : "";
    const char* base_text = pc.base != nullptr ? base.c_str() : nullptr;
    if (traits_of(pc, post).rotary) continue;
    const Toolpath path = replay_toolpath(pc.changes_tools, pc.feed_changes);
    Toolpath led;
    led.tool(18000, 1);
    led.kinds.insert(led.kinds.end(), path.kinds.begin(), path.kinds.end());
    led.moves.insert(led.moves.end(), path.moves.begin(), path.moves.end());
    const Program plain = generate(post, base_text, path);
    const Program with_record = generate(post, base_text, led);
    ASSERT_GE(plain.result, 0);
    EXPECT_EQ(with_record.result, plain.result);
    if (with_record.text == plain.text) continue;
    // The first line that differs, rather than two whole programs.
    std::istringstream a(plain.text), b(with_record.text);
    std::string line_a, line_b;
    for (int n = 1;; ++n) {
      const bool more_a = static_cast<bool>(std::getline(a, line_a));
      const bool more_b = static_cast<bool>(std::getline(b, line_b));
      if (!more_a && !more_b) break;
      if (line_a != line_b) {
        ADD_FAILURE() << "line " << n << ": \"" << line_a << "\" without the record, \""
                      << line_b << "\" with it";
        break;
      }
      line_a.clear(), line_b.clear();
    }
  }
}

}  // namespace
