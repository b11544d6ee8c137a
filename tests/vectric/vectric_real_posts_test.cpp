// The shared real posts and the committed fixtures: what each writes for one
// job, and whole golden programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "moltracore.h"
#include "support/shared_data.h"
#include "vectric_test_support.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as stored, which the byte comparisons and the counts of line endings
// rely on. A file that can't be opened gives an empty string, not an error, so callers that need
// content must check for it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Matches whole lines only: the ending on both sides keeps "G1X42.345F1200" from matching inside
// "G1X42.345F1200.0" or behind a line number. The first line has no ending before it, so it is
// compared at the start of the text instead.
bool has_line(const std::string& text, const std::string& ending, const std::string& line) {
  const std::string framed = ending + line + ending;
  return text.compare(0, line.size() + ending.size(), line + ending) == 0 ||
         text.find(framed) != std::string::npos;
}

// What a post does with the second tool of job_toolpath().
enum Tools {
  kChangesTools,  // it has a block to change tools
  kOneTool,       // it cannot change tools: the second tool is refused
  kNeedsBase,     // it builds on a base post, which this call does not give
  kRotary,        // it wraps an axis round a rotary one: every job is refused
};

// What each public post must write for job_toolpath() (with one tool where
// the post cannot change tools): its line ending, the line of the long
// cutting move at X 42.345 and the line of the first (counter-clockwise)
// arc; nullptr where the post has no block for it.
struct Expectation {
  // Must equal the file name in the shared folder exactly, extension included, since it is the
  // lookup key.
  const char* file;
  Tools tools;
  const char* ending;
  // Compared as a whole line, so the spacing counts, including blanks at the end of a line.
  const char* feed_line;
  const char* arc_line;
};

const Expectation kExpectations[] = {
      {"c250__Holz-Her_C250_OSAI_ATC_mm_v1.pp", kChangesTools, "\r\n",
       "N32 G01 X42.345 Y6.789 Z-1.500 F1200",
       nullptr},
      {"carvera-profiles__Carvera_ATC_mm.cnc.pp", kChangesTools, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"carvera-profiles__Carvera_Laser_mm.cnc.pp", kOneTool, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"carvera-profiles__Carvera_Wrap_X2A_ATC_mm.cnc.pp", kRotary, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"crossfire-pro__Langmuir_crossfire_arc_inch.pp", kChangesTools, "\r\n",
       "G01 X42.3450  Z-1.5000 F1200.0",
       "G03 X52.3450 Y16.7890 I0.0000 J10.0000 "},
      {"domush-marlin__Marlin_Bit_Change-inch.pp", kChangesTools, "\n",
       "G1 X42.3450 F1200",
       "G3 X52.3450Y16.7890I0.0000J10.0000 "},
      {"domush-marlin__Marlin_in_with_arcs_and_fan_control.pp", kChangesTools, "\r\n",
       "G1 X42.345   F1200.0",
       "G3 X52.345 Y16.789 I0.000 J10.000 F1200.0"},
      {"domush-marlin__Marlin_mm_w_spindle_control.pp", kChangesTools, "\n",
       "G1 X42.345 F1200",
       "G3 X52.345Y16.789I0.000J10.000 "},
      {"eproces-marlin__Marlin_M3_support-mm.pp", kChangesTools, "\r\n",
       "G1 X42.345 F1200.0",
       nullptr},
      {"fabtotum__FabTotum_NC_Inch.pp", kOneTool, "\r\n",
       "G1 X42.3450   F1200.0",
       "G3 X52.3450 Y16.7890 I0.0000 J10.0000 "},
      {"fabtotum__FabTotum_NC_mm.pp", kOneTool, "\r\n",
       "G1 X42.3450   F1200.0",
       "G3 X52.3450 Y16.7890 I0.0000 J10.0000 "},
      {"fau-fraese__BZT-USB_V2.pp", kChangesTools, "\r\n",
       "N65 G01 X42.35 Y6.79 Z-1.50 F1200.0",
       "N70 G03 X52.35 Y16.79 I0.00 J10.00 "},
      {"fcch-cnc__FCCH_LinuxCNC_Arcs_inch.pp", kOneTool, "\r\n",
       "G1X42.3450F1200.0",
       "G3X52.3450Y16.7890I0.0000J10.0000"},
      {"fcch-cnc__LinuxCNC_Arcs_inch.ngc.pp", kOneTool, "\r\n",
       "G1X42.3450F1200.0",
       "G3X52.3450Y16.7890I0.0000J10.0000"},
      {"fcch-cnc__LinuxCNC_Arcs_mm.ngc.pp", kOneTool, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Arc_MM_Spindle_Control.pp", kOneTool, "\r\n",
       "M3,42.345000,6.789000,-1.500000",
       "CG, ,52.345000,16.789000,0.000000,10.000000,T,-1"},
      {"fellesverkstedet-shopbot__ShopBot_AutoHomeXYZ_Material_thickness_Arc_MM_Spindle_Control.pp", kOneTool, "\r\n",
       "M3,42.345000,6.789000,-1.500000",
       "CG, ,52.345000,16.789000,0.000000,10.000000,T,-1"},
      {"g2__G2Core_Arcs_inch.pp", kOneTool, "\r\n",
       "G1X42.3450F1200.0",
       "G3X52.3450Y16.7890I0.0000J10.0000"},
      {"g2__G2Core_Laser_Arcs_mm.pp", kOneTool, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"g2__G2Core_WrapX2A_inch.pp", kRotary, "\r\n",
       "G1X42.3450F1200.0",
       nullptr},
      {"g2__G2Core_mm.pp", kOneTool, "\r\n",
       "G1X42.345F1200.0",
       nullptr},
      {"generator-laguna__Generator_Laguna_SmartShopM.pp", kChangesTools, "\r\n",
       "N90 G01 X42.3450   F1200.0",
       "N100 G03 X52.3450 Y16.7890 R10.0000 "},
      {"generator-laguna__Generator_Laguna_SmartSmopM.pp", kChangesTools, "\r\n",
       "N70 G1 X42.345   F1200.0",
       "N80 G3 X52.345 Y16.789 I0.000 J10.000 "},
      {"mpcnc__MPCNC_mm.pp", kOneTool, "\r\n",
       "G1X42.345F1200",
       "G3X52.345Y16.789I0.000J10.000F1200"},
      {"onefinity__Onefinity_Inch.pp", kChangesTools, "\r\n",
       "G1X42.3450F1200.0",
       "G3X52.3450Y16.7890I0.0000J10.0000"},
      {"onefinity__Onefinity_Laser_MM.pp", kOneTool, "\r\n",
       "G1X42.3450F1200.0",
       "G3X52.3450Y16.7890I0.0000J10.0000"},
      {"openbuilds__OpenBuilds_inch.pp", kNeedsBase, "\r\n",
       nullptr,
       nullptr},
      {"openbuilds__OpenBuilds_mm.pp", kNeedsBase, "\r\n",
       nullptr,
       nullptr},
      {"ouplan__Ouplan_NC_ARCS.pp", kChangesTools, "\r\n",
       "N70G1X42.345F1200.0",
       "N80G3X52.345Y16.789I0.000J10.000"},
      {"ouplan__Ouplan_NC_ARCS_G55.pp", kChangesTools, "\r\n",
       "N90G1X42.345F1200.0",
       "N100G3X52.345Y16.789I0.000J10.000"},
      {"ouplan__Ouplan_PLT.pp", kChangesTools, "\r\n",
       "PD1694,272;",
       nullptr},
      {"superama-grbl__Grbl_CNC_mm.pp", kOneTool, "\r\n",
       "G1 X42.3450   F1200.0",
       "G3 X52.3450 Y16.7890 I0.0000 J10.0000 "},
      {"superama-grbl__Grbl_ESP32_mm.pp", kOneTool, "\r\n",
       "G1X42.345F1200.0",
       "G3X52.345Y16.789I0.000J10.000"},
      {"svenphx-fluidnc__Grbl_mm.pp", kOneTool, "\r\n",
       "G1X42.3450F1200.0",
       nullptr},
};

// Structural checks any post's program must pass.
void check_program(const std::string& name, const vectric_test::Output& out,
                   const std::string& ending) {
  // Comes before the size comparison because the cast there would turn a negative error code into
  // a huge number. An ASSERT in this helper leaves only the helper, so the calling test goes on
  // with its own checks.
  ASSERT_GE(out.result, 0) << name;
  ASSERT_EQ(static_cast<size_t>(out.result), out.text.size()) << name;
  ASSERT_GT(out.lines, 0) << name;
  EXPECT_EQ(out.text.find('\0'), std::string::npos) << name;
  // Guards the subtraction below: with a text shorter than the ending, the unsigned difference
  // would wrap around.
  ASSERT_GE(out.text.size(), ending.size()) << name;
  EXPECT_EQ(out.text.compare(out.text.size() - ending.size(), ending.size(), ending), 0) << name;
  size_t endings = 0;
  // Each search resumes after the whole ending just found, so none is counted twice. As the text
  // must also finish with an ending, the count equals the number of lines, blank ones included.
  for (size_t at = out.text.find(ending); at != std::string::npos;
       at = out.text.find(ending, at + ending.size())) {
    ++endings;
  }
  EXPECT_EQ(endings, static_cast<size_t>(out.lines)) << name;
}

fs::path shared_posts() { return test_support::shared_data() / "vectric-posts"; }

TEST(VectricRealPosts, EverySharedPostWritesAProgram) {
  const fs::path folder = shared_posts();
  MT_NEED_SHARED_FOLDER(folder);
  std::map<std::string, const Expectation*> expected;
  for (const Expectation& e : kExpectations) expected[e.file] = &e;

  size_t seen = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pp") continue;
    ++seen;
    const std::string name = entry.path().filename().string();
    const std::string post = read_file(entry.path());
    auto found = expected.find(name);
    const auto two_tools = vectric_test::generate(post, vectric_test::job_toolpath(), 18000, 1, 5);
    if (found == expected.end()) {
      // A post this table does not know: only the outcome is checked.
      EXPECT_TRUE(two_tools.result >= 0 || two_tools.result == MT_ETOOLCHANGE ||
                  two_tools.result == MT_ENOBASE || two_tools.result == MT_EROTARY)
          << name;
      continue;
    }
    const Expectation& e = *found->second;
    const std::string ending = e.ending;
    if (e.tools == kRotary) {
      EXPECT_EQ(two_tools.result, MT_EROTARY) << name;
      EXPECT_EQ(vectric_test::generate(post, vectric_test::job_toolpath_one_tool()).result,
                MT_EROTARY)
          << name;
      continue;
    }
    if (e.tools == kNeedsBase) {
      EXPECT_EQ(two_tools.result, MT_ENOBASE) << name;
      EXPECT_EQ(two_tools.lines, -1) << name;
      continue;
    }
    if (e.tools == kOneTool) {
      EXPECT_EQ(two_tools.result, MT_ETOOLCHANGE) << name;
      EXPECT_EQ(two_tools.lines, -1) << name;
    }
    const auto out = e.tools == kChangesTools
                         ? two_tools
                         : vectric_test::generate(post, vectric_test::job_toolpath_one_tool(),
                                                  18000, 1, 5);
    check_program(name, out, ending);
    if (e.feed_line != nullptr) {
      EXPECT_TRUE(has_line(out.text, ending, e.feed_line)) << name << ": no line " << e.feed_line;
    }
    if (e.arc_line != nullptr) {
      EXPECT_TRUE(has_line(out.text, ending, e.arc_line)) << name << ": no line " << e.arc_line;
    }
  }
  EXPECT_GT(seen, 0u) << "no .pp files in " << folder;
}

TEST(VectricRealPosts, SharedPostsSurviveTruncation) {
  // A definition cut anywhere (mid-line, mid-block, mid-field) is read, or
  // refused as no post when the cut leaves a quote open or no motion block.
  const fs::path folder = shared_posts();
  MT_NEED_SHARED_FOLDER(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pp") continue;
    const std::string post = read_file(entry.path());
    for (size_t cut = 0; cut < post.size(); cut += 37) {
      const auto out = vectric_test::generate(post.substr(0, cut), vectric_test::job_toolpath());
      // Cut before its tool change block, a post can no longer change tools,
      // cut before its feed fields it cannot write feeds; a post that names a
      // base post needs it; cut before its move blocks it cannot write moves.
      ASSERT_TRUE(out.result >= 0 || out.result == MT_ETOOLCHANGE || out.result == MT_ENOBASE ||
                  out.result == MT_EFEED || out.result == MT_EPOST || out.result == MT_EMOVE ||
                  out.result == MT_EROTARY)
          << entry.path().filename() << " cut at " << cut << ": " << out.result;
    }
  }
}

// The committed fixtures: whole programs, reviewed by hand.
TEST(VectricRealPosts, FixturesMatchTheirGoldenPrograms) {
  // These files belong to the source tree, so there is no skip: a missing one fails the test.
  const fs::path data = fs::path(MT_SOURCE_DIR) / "tests" / "vectric" / "data";
  struct Golden {
    const char* post;
    const char* program;
    // Held apart from the program text so that the line count the call reports is checked against
    // a fixed number too.
    int32_t lines;
  };
  const Golden goldens[] = {
      {"ouplan__Ouplan_NC_ARCS.pp", "ouplan__Ouplan_NC_ARCS.nc", 28},
      {"c250__Holz-Her_C250_OSAI_ATC_mm_v1.pp", "c250__Holz-Her_C250_OSAI_ATC_mm_v1.xpi", 322},
  };
  for (const Golden& g : goldens) {
    const std::string post = read_file(data / g.post);
    const std::string expected = read_file(data / g.program);
    // An unreadable file looks like an empty one, so these two checks show a wrong path as such
    // instead of as a mismatch in the output.
    ASSERT_FALSE(post.empty()) << g.post;
    ASSERT_FALSE(expected.empty()) << g.program;
    const auto out = vectric_test::generate(post, vectric_test::job_toolpath(), 18000, 1, 5);
    check_program(g.post, out, "\r\n");
    EXPECT_EQ(out.lines, g.lines) << g.post;
    // Compares byte for byte, so any change in spacing, number format or line ending means the
    // golden file must be updated on purpose.
    EXPECT_EQ(out.text, expected) << g.post;
  }
}

}  // namespace
