// The sample router post and toolpath under examples/gcode give the
// program kept beside them, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "moltracore.h"
#include "support/toolpath_csv.h"

namespace {

using test_support::read_file;
using test_support::read_toolpath_csv;
using test_support::Toolpath;

TEST(GcodeExample, ToolpathReaderReadsTheFormat) {
  // One input mixes what the reader has to accept: CRLF and LF line ends, a blank line, a comment,
  // spaces after commas, names in different letter case, a bare type number, and a last line
  // without a line end.
  const Toolpath p = read_toolpath_csv(
      "#settings 5,1,-10,2,3,12000,900,250\r\n"
      "\n# comment\nrapid, 1, 2\r\nDRILLHOLE,1,2,3,4,5,6,7,8\n4,1,2,3,4,5,6,7,8,9,10,11,-1");
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.has_settings);
  EXPECT_EQ(p.settings, (std::array<double, 8>{5, 1, -10, 2, 3, 12000, 900, 250}));
  // Names become record numbers, rapid 1 and DRILLHOLE 6, while the plain 4 is taken as it stands.
  EXPECT_EQ(p.types, (std::vector<int32_t>{1, 6, 4}));
  // A record takes twelve doubles however few its row gives, so three rows make 36; the rapid's
  // missing third value reads back as 0.
  ASSERT_EQ(p.data.size(), 36u);
  EXPECT_EQ(p.data[0], 1);
  EXPECT_EQ(p.data[2], 0);
  // The second record starts at index 12, so its eighth value is at 19.
  EXPECT_EQ(p.data[12 + 7], 8);
  EXPECT_EQ(p.data[35], -1);
  EXPECT_NE(read_toolpath_csv("Spiral,1,2").error, "");
  // Thirteen values after the type are one more than a record holds.
  EXPECT_NE(read_toolpath_csv("1,1,2,3,4,5,6,7,8,9,10,11,12,13").error, "");
  EXPECT_NE(read_toolpath_csv("1,1,x").error, "");
}

void expect_kept_program(const std::string& post_name, const std::string& program_name,
                         const std::string& expected_messages) {
  SCOPED_TRACE(post_name);
  const std::string dir = std::string(MT_SOURCE_DIR) + "/examples/gcode/";
  const std::string post = read_file(dir + post_name);
  const std::string expected = read_file(dir + program_name);
  const Toolpath path = read_toolpath_csv(read_file(dir + "router.csv"));
  ASSERT_FALSE(post.empty());
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(path.error, "");
  ASSERT_TRUE(path.has_settings);

  // Every record type occurs in the sample.
  for (int32_t type = 0; type <= 6; ++type)
    EXPECT_NE(std::find(path.types.begin(), path.types.end(), type), path.types.end()) << type;

  const auto count = static_cast<int32_t>(path.types.size());
  int32_t len = 0, lines = 0, msg_len = 0;
  std::vector<char> buf(1 << 16), msg(1 << 12);
  const int32_t r = mt_cam_gcode_legacy(
      post.c_str(), path.types.data(), path.data.data(), count, path.settings.data(), 8,
      buf.data(), static_cast<int32_t>(buf.size()), &len, &lines, msg.data(),
      static_cast<int32_t>(msg.size()), &msg_len);
  ASSERT_GE(r, 0);
  const std::string program(buf.data(), static_cast<size_t>(len));
  EXPECT_EQ(program, expected);
  EXPECT_EQ(lines, static_cast<int32_t>(std::count(expected.begin(), expected.end(), '\n')));
  EXPECT_EQ(std::string(msg.data(), static_cast<size_t>(msg_len)), expected_messages);
}

TEST(GcodeExample, RouterSampleGivesTheKeptProgram) {
  expect_kept_program("router.post", "router.nc", "");
}

// The compact post has no drill cycles: the sample's holes are plunged.
TEST(GcodeExample, CompactSampleGivesTheKeptProgram) {
  expect_kept_program("compact.post", "compact.nc",
                      "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.");
}

}  // namespace
