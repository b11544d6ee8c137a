// What the machine does with a program, beyond the path: the spindle after
// a tool change, the tool the header loads, the program's unit, moves and
// dwells the post cannot write, full and tiny arcs, texts that are no post.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moltracore.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::Toolpath;

struct Job {
  int32_t result = 0;
  std::string text;
};

Job run(const std::string& post, const Toolpath& path, const char* info = nullptr,
        double speed = 18000, double tool = 1, double safe_z = 5) {
  Job out;
  int32_t len = -1, lines = -1;
  out.result = mt_gcode_vectric_job(post.c_str(), nullptr, info, path.kinds.data(),
                                    path.moves.data(), path.count(), speed, tool, safe_z, nullptr,
                                    0, &len, &lines);
  if (out.result != MT_EBUFS) return out;
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  out.result = mt_gcode_vectric_job(post.c_str(), nullptr, info, path.kinds.data(),
                                    path.moves.data(), path.count(), speed, tool, safe_z,
                                    buf.data(), len + 1, &len, &lines);
  if (out.result >= 0) out.text.assign(buf.data(), static_cast<size_t>(len));
  return out;
}

std::string joined(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += (out.empty() ? "" : "|") + line;
  }
  return out;
}

const char* const kFormats =
    "LINE_ENDING = \"[10]\"\nVAR X = [X|C|X|1.3]\nVAR Y = [Y|C|Y|1.3]\nVAR Z = [Z|C|Z|1.3]\n"
    "VAR F = [F|C|F|1.0]\nVAR I = [I|A|I|1.3]\nVAR J = [J|A|J|1.3]\nVAR S = [S|A|S|1.0]\n";
const char* const kMoves =
    "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\nbegin FIRST_FEED_MOVE\n\"G1[X][Y][Z][F]\"\n"
    "begin FEED_MOVE\n\"G1[X][Y][Z]\"\nbegin FIRST_CW_ARC_MOVE\n\"G2[X][Y][I][J][F]\"\n"
    "begin CW_ARC_MOVE\n\"G2[X][Y][I][J]\"\nbegin FIRST_CCW_ARC_MOVE\n\"G3[X][Y][I][J][F]\"\n"
    "begin CCW_ARC_MOVE\n\"G3[X][Y][I][J]\"\n";

std::string post(const std::string& blocks) { return std::string(kFormats) + kMoves + blocks; }

// Posts that stop the spindle to change the tool and start it again only in
// NEW_SEGMENT: the next toolpath gets NEW_SEGMENT after TOOLCHANGE.
TEST(VectricMachineState, ToolChangeIsFollowedByNewSegment) {
  const std::string p = post("begin HEADER\n\"T[T] M6\"\n\"M3[S]\"\n"
                             "begin TOOLCHANGE\n\"M5\"\n\"M6 T[T]\"\n"
                             "begin NEW_SEGMENT\n\"M3[S]\"\n");
  Toolpath path;
  path.rapid(0, 0, 5).feed(0, 0, -1, 100).rapid(0, 0, 5).tool(12000, 2).feed(0, 0, -1, 100);
  const Job out = run(p, path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(joined(out.text),
            "T1 M6|M3S18000|G0X0.000Y0.000Z5.000|G1Z-1.000F100|G0Z5.000|M5|M6 T2|M3S12000|"
            "G1X0.000Y0.000Z-1.000F100");
}

// A change of tool or speed that no block written for it can give the
// spindle is refused where the post writes speeds at all.
TEST(VectricMachineState, SpeedThePostCannotWriteIsRefused) {
  struct Case {
    const char* name;
    std::string post;
    Toolpath path;
    int32_t result;
  };
  Toolpath other_tool;
  other_tool.rapid(0, 0, 5).feed(0, 0, -1, 100).tool(18000, 2).feed(1, 0, -1, 100);
  Toolpath other_speed;
  other_speed.rapid(0, 0, 5).feed(0, 0, -1, 100).tool(9000, 1).feed(1, 0, -1, 100);
  const Case cases[] = {
      {"another tool, no block writes [S]",
       post("begin HEADER\n\"M3[S]\"\nbegin TOOLCHANGE\n\"M6 T[T]\"\n"), other_tool,
       MT_ETOOLCHANGE},
      {"another speed, NEW_SEGMENT without [S]",
       post("begin HEADER\n\"M3[S]\"\nbegin NEW_SEGMENT\n\"(next)\"\n"), other_speed,
       MT_ETOOLCHANGE},
      {"another tool, NEW_SEGMENT writes [S]",
       post("begin HEADER\n\"M3[S]\"\nbegin TOOLCHANGE\n\"M6 T[T]\"\nbegin NEW_SEGMENT\n\"M3[S]\"\n"),
       other_tool, 0},
      {"another tool, SPINDLE_ON writes [S]",
       post("begin TOOLCHANGE\n\"M6 T[T]\"\nbegin SPINDLE_ON\n\"M3[S]\"\n"), other_tool, 0},
      {"a post that writes no speed sets it on the machine",
       post("begin HEADER\n\"M3 S100\"\nbegin TOOLCHANGE\n\"M6 T[T]\"\n"), other_tool, 0},
  };
  for (const Case& c : cases) {
    const Job out = run(c.post, c.path);
    if (c.result == 0) {
      EXPECT_GE(out.result, 0) << c.name;
    } else {
      EXPECT_EQ(out.result, c.result) << c.name;
    }
  }
}

// Without TOOLCHANGE the header is the only place to load a tool: it loads
// the one of the tool change records before the first cut.
TEST(VectricMachineState, HeaderLoadsTheToolOfALeadingToolChange) {
  const std::string p = post("begin HEADER\n\"T[T] M6\"\n\"M3[S]\"\n");
  Toolpath path;
  path.tool(12000, 2).rapid(0, 0, 5).feed(0, 0, -1, 100);
  const Job out = run(p, path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(joined(out.text), "T2 M6|M3S12000|G0X0.000Y0.000Z5.000|G1Z-1.000F100");
  // With TOOLCHANGE the header keeps the arguments and the block changes.
  const Job changed = run(p + "begin TOOLCHANGE\n\"M6 T[T]\"\n\"M3[S]\"\n", path);
  ASSERT_GE(changed.result, 0);
  EXPECT_EQ(joined(changed.text),
            "T1 M6|M3S18000|M6 T2|M3S12000|G0X0.000Y0.000Z5.000|G1Z-1.000F100");
}

// The toolpath's unit (job information UNITS) against the post's UNITS:
// lengths and feeds are converted; unknown, they go out as they stand.
TEST(VectricMachineState, ToolpathUnitsAreConvertedToThePostsUnits) {
  struct Case {
    const char* name;
    const char* units;
    const char* info;
    const char* lines;
  };
  Toolpath path;
  path.rapid(25.4, 0, 5).feed(25.4, 0, -18, 254).arc(50.8, 25.4, -18, 0, 25.4, 508, 0);
  const Case cases[] = {
      {"mm into an inch post", "INCHES", "UNITS=mm",
       "Z0.197|G0X1.000Y0.000Z0.197|G1Z-0.709F10|G3X2.000Y1.000I0.000J1.000F20"},
      {"inches into a mm post", "MM", "units = Inches",
       "Z127.000|G0X645.160Y0.000Z127.000|G1Z-457.200F6452|"
       "G3X1290.320Y645.160I0.000J645.160F12903"},
      {"the same unit", "mm", "UNITS=MM",
       "Z5.000|G0X25.400Y0.000Z5.000|G1Z-18.000F254|G3X50.800Y25.400I0.000J25.400F508"},
      {"unknown: as given", "INCHES", nullptr,
       "Z5.000|G0X25.400Y0.000Z5.000|G1Z-18.000F254|G3X50.800Y25.400I0.000J25.400F508"},
      {"a post without UNITS: as given", nullptr, "UNITS=mm",
       "Z5.000|G0X25.400Y0.000Z5.000|G1Z-18.000F254|G3X50.800Y25.400I0.000J25.400F508"},
  };
  for (const Case& c : cases) {
    std::string p = c.units != nullptr ? std::string("UNITS = \"") + c.units + "\"\n" : "";
    p += post("begin HEADER\n\"[SAFEZ]\"\n") + "VAR SAFEZ = [SAFEZ|A|Z|1.3]\n";
    const Job out = run(p, path, c.info);
    ASSERT_GE(out.result, 0) << c.name;
    EXPECT_EQ(joined(out.text), c.lines) << c.name;
  }
  EXPECT_EQ(run(post(""), path, "UNITS=furlongs").result, MT_EBADARGS);
}

// A UNITS value that names no unit (a quoted one too: job information is not
// post text) is a bad argument, refused before the kinds and the post are
// looked at, with nothing written; a good UNITS given last replaces it.
TEST(VectricMachineState, BadToolpathUnitsAreRefusedBeforeTheToolpathAndThePost) {
  struct Case {
    const char* name;
    std::string post;
    const char* base;
    int32_t kind;
    int32_t with_good_units;  // the answer when UNITS=MM follows
  };
  const Case cases[] = {
      {"a usable post", post(""), nullptr, 2, MT_EBUFS},
      {"an unknown kind", post(""), nullptr, 7, MT_EKIND},
      {"no post", "begin HEADER\n\"%\"\n", nullptr, 2, MT_EPOST},
      {"a missing base", "POST_BASE = \"base.pp\"\n", nullptr, 2, MT_ENOBASE},
      {"a rotary post", "ROTARY_WRAP_X = \"A\"\n" + post(""), nullptr, 2, MT_EROTARY},
  };
  for (const char* info : {"UNITS = \"MM\"", "UNITS=furlongs", "DATE=today\nunits=\n"}) {
    for (const Case& c : cases) {
      Toolpath path;
      path.rapid(0, 0, 5).add(c.kind, {0, 0, -1, 100});
      std::vector<char> buf(64, '#');
      int32_t len = -7, lines = -7;
      EXPECT_EQ(mt_gcode_vectric_job(c.post.c_str(), c.base, info, path.kinds.data(),
                                     path.moves.data(), path.count(), 18000, 1, 5, buf.data(),
                                     static_cast<int32_t>(buf.size()), &len, &lines),
                MT_EBADARGS)
          << c.name << " / " << info;
      EXPECT_TRUE(len == -7 && lines == -7) << c.name << " / " << info;
      EXPECT_EQ(std::string(buf.begin(), buf.end()), std::string(64, '#')) << c.name;
      const std::string mended = std::string(info) + "\nUNITS=MM";
      EXPECT_EQ(mt_gcode_vectric_job(c.post.c_str(), c.base, mended.c_str(), path.kinds.data(),
                                     path.moves.data(), path.count(), 18000, 1, 5, nullptr, 0,
                                     &len, &lines),
                c.with_good_units)
          << c.name << " / " << info;
    }
  }
}

// Moves and dwells the post has no block for are refused, never dropped.
TEST(VectricMachineState, DwellsNeedDwellMove) {
  Toolpath path;
  path.rapid(0, 0, 5).feed(0, 0, -1, 100).add(4, {1.5}).feed(5, 0, -1, 100);
  EXPECT_EQ(run(post(""), path).result, MT_EDWELL);
  const Job out = run(post("VAR DWELL = [DWELL|A|S|1.1]\nbegin DWELL_MOVE\n\"G4 [DWELL]\"\n"),
                      path);
  ASSERT_GE(out.result, 0);
  EXPECT_EQ(joined(out.text), "G0X0.000Y0.000Z5.000|G1Z-1.000F100|G4 S1.5|G1X5.000");
}

// A full circle keeps its end point words under mode C (controllers want
// an axis word on an arc); an arc whose radius or sweep is below what the
// post's words can say goes out as a feed move.
TEST(VectricMachineState, FullAndTinyArcs) {
  struct Case {
    const char* name;
    Toolpath path;
    const char* last;
  };
  const Case cases[] = {
      {"full circle", Toolpath().rapid(10, 0, 5).feed(10, 0, -1, 100).arc(10, 0, -1, -5, 0, 100, 1),
       "G2X10.000Y0.000I-5.000J0.000"},
      {"radius below five steps of I and J",
       Toolpath().rapid(10, 0, 5).feed(10, 0, -1, 100).arc(10.008, 0, -1, 0.004, 0, 100, 1),
       "G1X10.008"},
      {"ends that round together on a short sweep",
       Toolpath().rapid(10, 0, 5).feed(10, 0, -1, 100).arc(10.0001, 0.0001, -1, -5, 0, 100, 0),
       "G1"},
      {"a near full turn whose ends round together",
       Toolpath().rapid(10, 0, 5).feed(10, 0, -1, 100).arc(10.0001, -0.0001, -1, -5, 0, 100, 0),
       "G3X10.000Y0.000I-5.000J0.000"},
  };
  for (const Case& c : cases) {
    const Job out = run(post(""), c.path);
    ASSERT_GE(out.result, 0) << c.name;
    const std::string lines = joined(out.text);
    EXPECT_EQ(lines.substr(lines.rfind('|') + 1), c.last) << c.name << ": " << lines;
  }
}

// Texts that are no Vectric post, and rotary posts, are refused.
TEST(VectricMachineState, NoPostAndRotaryPostsAreRefused) {
  struct Case {
    const char* name;
    std::string post;
    int32_t result;
  };
  std::ifstream own(std::string(MT_SOURCE_DIR) + "/examples/gcode/router.post", std::ios::binary);
  std::ostringstream own_text;
  own_text << own.rdbuf();
  ASSERT_FALSE(own_text.str().empty());
  const std::string whole = post("begin HEADER\n\"G21\"\n");
  const Case cases[] = {
      {"cut inside a template line", whole.substr(0, whole.find("[Y][I]")), MT_EPOST},
      {"only a header", std::string(kFormats) + "begin HEADER\n\"G21\"\n", MT_EPOST},
      {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\xff\xfe", 9), MT_EPOST},
      {"an own-language post", own_text.str(), MT_EPOST},
      {"ROTARY_WRAP_Y", "ROTARY_WRAP_Y = \"-A\"\n" + whole, MT_EROTARY},
      {"ROTARY_WRAP_X", "rotary_wrap_x = \"-A\"\n" + whole, MT_EROTARY},
  };
  Toolpath path;
  path.rapid(0, 0, 5).feed(0, 0, -1, 100);
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.post, path).result, c.result) << c.name;
    EXPECT_EQ(run(c.post, Toolpath()).result, c.result) << c.name;
  }
  EXPECT_GE(run(whole, path).result, 0);
}

}  // namespace
