// The shared Vectric-format posts whose programs the rs274 interpreter reads:
// a three-tool toolpath must come out, as the controller runs it, with every
// move's end point, motion, feed, arc centre and direction, and with the
// spindle turning at the toolpath's speed and the toolpath's tool in it at
// every cut; what a post cannot write is refused with its code.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/rs274_reader.h"
#include "e2e/toolpath_check.h"
#include "moltracore.h"

namespace {

namespace fs = std::filesystem;

std::string read_post(const std::string& name) {
  std::ifstream in(std::string(MT_SOURCE_DIR) + "/tests/e2e/data/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr double kSafeZ = 5;          // millimetres, as the whole toolpath
constexpr double kHeaderSpeed = 18000;
constexpr double kHeaderTool = 1;

struct VectricToolpath {
  std::vector<int32_t> kinds;
  std::vector<double> moves;
  VectricToolpath& add(int32_t kind, std::initializer_list<double> values) {
    kinds.push_back(kind);
    std::vector<double> rec(values);
    rec.resize(8, 0.0);
    moves.insert(moves.end(), rec.begin(), rec.end());
    return *this;
  }
  int32_t count() const { return static_cast<int32_t>(kinds.size()); }
};

// What a post can write of the toolpath's tool changes.
enum class Tools {
  three,   // a TOOLCHANGE block: three tools, three speeds
  speeds,  // NEW_SEGMENT or SPINDLE_ON only: one tool at three speeds
  one,     // neither: one tool at one speed
};

// Three segments in millimetres, feeds in mm/min (multiples of 25.4, so
// that inch posts write them exactly): a plunge, a cut, a quarter arc, a
// change of feed, another quarter and a retract; a full circle, a helical
// full circle, a quarter after a feed, a drilled hole and a pecked one; a
// full circle, an arc too small for any post's arc words, a helical
// quarter. With `dwell` a dwell after the third plunge.
VectricToolpath three_segment_toolpath(Tools tools, bool dwell = false) {
  const double second_tool = tools == Tools::three ? 2 : kHeaderTool;
  const double third_tool = tools == Tools::three ? 3 : kHeaderTool;
  const double second_speed = tools == Tools::one ? kHeaderSpeed : 16000;
  const double third_speed = tools == Tools::one ? kHeaderSpeed : 12000;
  VectricToolpath t;
  t.add(1, {10, 10, kSafeZ})
      .add(2, {10, 10, -1, 254})
      .add(2, {40, 10, -1, 1270})
      .add(3, {50, 20, -1, 0, 10, 1270, 0})
      .add(2, {50, 30, -1, 1016})
      .add(3, {40, 40, -1, -10, 0, 1016, 0})
      .add(1, {40, 40, kSafeZ});
  t.add(0, {second_speed, second_tool})
      .add(1, {70, 20, kSafeZ})
      .add(2, {70, 20, -2, 254})
      .add(3, {70, 20, -2, -5, 0, 762, 1})   // full circle, clockwise
      .add(3, {70, 20, -3, -5, 0, 762, 0})   // helical full circle down
      .add(2, {75, 25, -3, 762})
      .add(3, {80, 20, -3, 0, -5, 762, 1})   // clockwise quarter
      .add(1, {80, 20, kSafeZ})
      .add(1, {90, 20, kSafeZ})              // a drilled hole
      .add(2, {90, 20, -4, 203.2})
      .add(1, {90, 20, kSafeZ})
      .add(1, {95, 20, kSafeZ})              // a pecked hole
      .add(2, {95, 20, -2, 203.2})
      .add(1, {95, 20, 1})
      .add(2, {95, 20, -4, 203.2})
      .add(1, {95, 20, kSafeZ});
  t.add(0, {third_speed, third_tool})
      .add(1, {100, 20, kSafeZ})
      .add(2, {100, 20, -1, 508});
  if (dwell) t.add(4, {0.5});
  t.add(3, {100, 20, -1, 6, 0, 762, 0})             // full circle
      .add(3, {100.008, 20, -1, 0.004, 0, 762, 1})  // radius 0.004: a feed
      .add(2, {110, 20, -1, 762})
      .add(3, {115, 25, -2, 0, 5, 762, 0})          // helical quarter
      .add(1, {115, 25, kSafeZ});
  return t;
}

// The moves the controller must make, in program units (`unit` per
// millimetre); without Z the program stays at Z 0. An arc below the
// program's resolution may come as a feed (check_motions allows it).
std::vector<e2e::ExpectedMove> expected_moves(const VectricToolpath& t, double unit,
                                              bool writes_z) {
  std::vector<e2e::ExpectedMove> out;
  double x = 0, y = 0;
  double speed = kHeaderSpeed;
  int tool = static_cast<int>(kHeaderTool);
  for (size_t i = 0; i < t.kinds.size(); ++i) {
    const double* m = &t.moves[8 * i];
    if (t.kinds[i] == 0) {
      speed = m[0];
      tool = static_cast<int>(m[1]);
      continue;
    }
    if (t.kinds[i] == 4) continue;
    e2e::ExpectedMove e;
    e.label = "move " + std::to_string(i);
    e.x = m[0] * unit;
    e.y = m[1] * unit;
    e.z = writes_z ? m[2] * unit : 0;
    e.speed = speed;
    e.tool = tool;
    if (t.kinds[i] == 1) {
      e.kind = e2e::Motion::Traverse;
    } else if (t.kinds[i] == 2) {
      e.kind = e2e::Motion::Feed;
      e.feed = (t.kinds[i] == 2 ? m[3] : m[5]) * unit;
    } else {
      e.kind = e2e::Motion::Arc;
      e.cx = (x + m[3]) * unit;
      e.cy = (y + m[4]) * unit;
      e.feed = m[5] * unit;
      e.rotation = m[6] == 0.0 ? 1 : -1;
    }
    x = m[0];
    y = m[1];
    out.push_back(e);
  }
  return out;
}

struct RsPost {
  const char* file;
  Tools tools;
  double unit;       // program units per millimetre
  double tolerance;  // coordinates as written are this close, in program units
  bool writes_z = true;
};

constexpr double kInch = 1 / 25.4;

// Every shared post that writes G-code rs274 reads without complaint.
const RsPost kRs274Posts[] = {
    {"carvera-profiles__Carvera_ATC_mm.cnc.pp", Tools::three, 1, 2e-3},
    {"fau-fraese__BZT-USB_V2.pp", Tools::three, 1, 1e-2},
    {"generator-laguna__Generator_Laguna_SmartShopM.pp", Tools::three, 1, 2e-3},
    {"generator-laguna__Generator_Laguna_SmartSmopM.pp", Tools::three, 1, 2e-3},
    {"onefinity__Onefinity_Inch.pp", Tools::three, kInch, 2e-4},
    {"fcch-cnc__LinuxCNC_Arcs_mm.ngc.pp", Tools::speeds, 1, 2e-3},
    {"fcch-cnc__LinuxCNC_Arcs_inch.ngc.pp", Tools::speeds, kInch, 2e-4},
    {"fcch-cnc__FCCH_LinuxCNC_Arcs_inch.pp", Tools::speeds, kInch, 2e-4},
    {"g2__G2Core_Arcs_inch.pp", Tools::speeds, kInch, 2e-4},
    {"g2__G2Core_mm.pp", Tools::speeds, 1, 2e-3},
    {"onefinity__Onefinity_Laser_MM.pp", Tools::speeds, 1, 2e-3, false},
    {"superama-grbl__Grbl_CNC_mm.pp", Tools::one, 1, 2e-3},
    {"superama-grbl__Grbl_ESP32_mm.pp", Tools::one, 1, 2e-3},
};

// The other shared posts, and why rs274 does not read their programs (the
// in-process replay of tests/vectric covers them all).
const char* const kNotForRs274[][2] = {
    {"c250__Holz-Her_C250_OSAI_ATC_mm_v1.pp", "OSAI dialect: G71 selects millimetres"},
    {"carvera-profiles__Carvera_Laser_mm.cnc.pp", "laser mode M321"},
    {"carvera-profiles__Carvera_Wrap_X2A_ATC_mm.cnc.pp", "rotary: MT_EROTARY"},
    {"crossfire-pro__Langmuir_crossfire_arc_inch.pp", "plasma: H0 without G43"},
    {"domush-marlin__Marlin_Bit_Change-inch.pp", "Marlin: M117 texts"},
    {"domush-marlin__Marlin_in_with_arcs_and_fan_control.pp", "Marlin: M0 with a text"},
    {"domush-marlin__Marlin_mm_w_spindle_control.pp", "Marlin: M117 texts"},
    {"eproces-marlin__Marlin_M3_support-mm.pp", "Marlin: M84"},
    {"fabtotum__FabTotum_NC_Inch.pp", "G4 S (dwell in seconds)"},
    {"fabtotum__FabTotum_NC_mm.pp", "G4 S (dwell in seconds)"},
    {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Arc_MM_Spindle_Control.pp",
     "ShopBot part file, no G-code"},
    {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Material_thickness_Arc_MM_Spindle_Control.pp",
     "ShopBot part file, no G-code"},
    {"g2__G2Core_Laser_Arcs_mm.pp", "laser tool T32, not in rs274's tool table"},
    {"g2__G2Core_WrapX2A_inch.pp", "rotary: MT_EROTARY"},
    {"mpcnc__MPCNC_mm.pp", "Marlin: M106"},
    {"openbuilds__OpenBuilds_inch.pp", "its Grbl base ends without M2, M30 or %"},
    {"openbuilds__OpenBuilds_mm.pp", "its Grbl base ends without M2, M30 or %"},
    {"ouplan__Ouplan_NC_ARCS.pp", "program number :1248"},
    {"ouplan__Ouplan_NC_ARCS_G55.pp", "program number :1248"},
    {"ouplan__Ouplan_PLT.pp", "HPGL, no G-code"},
    {"svenphx-fluidnc__Grbl_mm.pp", "Grbl: ends without M2, M30 or %"},
};

struct Program {
  int32_t result = 0;
  std::string text;
};

// The toolpath is in millimetres; the job information says so, so inch
// posts get inches.
Program generate(const std::string& post, const VectricToolpath& t) {
  Program out;
  int32_t len = -1, lines = -1;
  const char* info = "UNITS=MM";
  out.result = mt_gcode_vectric_job(post.c_str(), nullptr, info, t.kinds.data(), t.moves.data(),
                                    t.count(), kHeaderSpeed, kHeaderTool, kSafeZ, nullptr, 0,
                                    &len, &lines);
  if (out.result != MT_EBUFS) return out;
  std::string buf(static_cast<size_t>(len) + 1, '\0');
  out.result = mt_gcode_vectric_job(post.c_str(), nullptr, info, t.kinds.data(), t.moves.data(),
                                    t.count(), kHeaderSpeed, kHeaderTool, kSafeZ, buf.data(),
                                    len + 1, &len, &lines);
  if (out.result >= 0) out.text.assign(buf.data(), static_cast<size_t>(len));
  return out;
}

class VectricPostsRs274 : public ::testing::TestWithParam<RsPost> {};

TEST_P(VectricPostsRs274, ControllerRunsTheToolpathWithItsSpindleAndTools) {
  const RsPost& pc = GetParam();
  ASSERT_FALSE(e2e::rs274_path().empty()) << "rs274 not installed (package linuxcnc-uspace)";
  const std::string post = read_post(pc.file);
  ASSERT_FALSE(post.empty()) << pc.file;
  const VectricToolpath path = three_segment_toolpath(pc.tools);
  const Program program = generate(post, path);
  ASSERT_GE(program.result, 0);

  const e2e::Rs274Run run = e2e::run_rs274(program.text, "vectric_posts");
  ASSERT_TRUE(run.found);
  EXPECT_EQ(run.errors, "") << program.text;
  EXPECT_EQ(run.exit_status, 0) << program.text;
  // A laser has no stock to crash into; its Z never moves.
  const double safe_z = pc.writes_z ? kSafeZ * pc.unit : -1e9;
  e2e::check_motions(e2e::motions(run.commands), expected_moves(path, pc.unit, pc.writes_z),
                     safe_z, pc.tolerance, program.text);

  // Tools are changed, not only named: the tool check above sees them.
  if (pc.tools == Tools::three) {
    std::set<int> changed;
    int selected = 0;
    for (const e2e::CanonCommand& c : run.commands) {
      if (c.name == "SELECT_TOOL") selected = static_cast<int>(c.num(0));
      if (c.name == "CHANGE_TOOL") changed.insert(selected);
    }
    EXPECT_TRUE(changed.count(2) && changed.count(3)) << program.text;
  }
}

// What the post cannot write is refused, never cut with the wrong tool, at
// the wrong speed or without its dwell.
TEST_P(VectricPostsRs274, WhatThePostCannotWriteIsRefused) {
  const RsPost& pc = GetParam();
  const std::string post = read_post(pc.file);
  ASSERT_FALSE(post.empty()) << pc.file;
  if (pc.tools != Tools::three) {
    EXPECT_EQ(generate(post, three_segment_toolpath(Tools::three)).result, MT_ETOOLCHANGE);
  }
  if (pc.tools == Tools::one) {
    EXPECT_EQ(generate(post, three_segment_toolpath(Tools::speeds)).result, MT_ETOOLCHANGE);
  }
  // None of these posts has a DWELL_MOVE block.
  EXPECT_EQ(generate(post, three_segment_toolpath(pc.tools, true)).result, MT_EDWELL);
}

INSTANTIATE_TEST_SUITE_P(
    SharedPosts, VectricPostsRs274, ::testing::ValuesIn(kRs274Posts),
    [](const ::testing::TestParamInfo<RsPost>& param_info) {
      std::string n = param_info.param.file;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Every shared post is either replayed through rs274 above (from its copy in
// tests/e2e/data) or listed with the reason it is not.
TEST(VectricPostsRs274Table, EverySharedPostIsAccountedFor) {
  const fs::path folder = fs::path(MT_SHARED_DATA_DIR) / "vectric-posts";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no shared data at " << folder;
  std::set<std::string> listed;
  for (const RsPost& pc : kRs274Posts) {
    listed.insert(pc.file);
    std::ifstream copy(folder / pc.file, std::ios::binary);
    std::ostringstream s;
    s << copy.rdbuf();
    EXPECT_EQ(read_post(pc.file), s.str()) << pc.file << ": the copy differs";
  }
  for (const auto& row : kNotForRs274) listed.insert(row[0]);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pp") continue;
    EXPECT_TRUE(listed.count(entry.path().filename().string()))
        << entry.path().filename() << " is in neither table";
  }
}

}  // namespace
