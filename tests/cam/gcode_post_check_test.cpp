// Texts that are no usable post, and moves a post writes nothing for: the
// call fails with a code and a message naming the cause, never a program
// that leaves something out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode_test_support.h"
#include "support/toolpath_csv.h"

namespace {

using namespace gcode_test;

std::string example(const std::string& name) {
  return test_support::read_file(std::string(MT_SOURCE_DIR) + "/examples/" + name);
}

const std::vector<Record> kMoves = {{1, {1, 1}}, {3, {1, 1, -1, 100}}, {3, {2, 1, -1, 100}}};

const std::string kNoMotion =
    "Post khong co muc chuyen dong nao ($20, $40, $50, $60) - khong phai post cua ngon ngu nay.";
const std::string kVectric =
    "Post la dinh nghia kieu Vectric (dong begin ...), khong phai post theo muc $ - khong dung "
    "duoc o day.";

const std::string kMarkedBlock = "\xEF\xBB\xBF" "begin FEED_MOVE\n\"G1 [X] [Y] [Z]\"\n";

TEST(GcodePostCheck, TextsThatAreNoPostAreRefused) {
  const std::string router = example("gcode/router.post");
  ASSERT_FALSE(router.empty());
  const std::string vectric = example("vectric/example.pp");
  ASSERT_FALSE(vectric.empty());
  // Cut inside the feed section's line, as a truncated download is.
  const size_t feed = router.find("G1 X[AX] Y[AY]");
  ASSERT_NE(feed, std::string::npos);
  std::string binary = "\x89PNG\r\n\x1a\n";
  binary += router;

  struct Case {
    const char* name;
    std::string post;
    std::vector<Record> records;
    std::string message;
  } cases[] = {
      {"a Vectric post", vectric, kMoves, kVectric},
      {"a Vectric post, no records", vectric, {}, kVectric},
      // Saved by an editor that puts a byte order mark before its only
      // "begin" line.
      {"a one-block Vectric post with a byte order mark", kMarkedBlock, kMoves, kVectric},
      {"a one-block Vectric post with a byte order mark, no records", kMarkedBlock, {},
       kVectric},
      {"a binary file", binary, kMoves,
       "Post khong phai van ban (byte ma 26 o vi tri 6) - khong doc duoc."},
      {"a binary file, no records", binary, {},
       "Post khong phai van ban (byte ma 26 o vi tri 6) - khong doc duoc."},
      {"any text", "G0 X1 Y1\nG1 Z-1\n", kMoves, kNoMotion},
      {"start and end sections only", "$10\n(START)\n$25\nG0 Z[ZS]\n$17\nM30\n", kMoves,
       kNoMotion},
      {"motion sections of statements only", "$20\n$LET A = 1\n$40\n' feed\n", kMoves,
       kNoMotion},
      {"cut inside a line", router.substr(0, feed + 12), kMoves,
       "Post bi cat hoac hong: mot dong o $40 mo [ ma khong dong: N[N] G1 X[AX] Y[A"},
      {"unclosed bracket in a cycle section",
       "$20\nG0 X[AX] Y[AY]\n$90\nG81 X[AX] Y[AY] Z[ZB] R[ZR\n", kMoves,
       "Post bi cat hoac hong: mot dong o $90 mo [ ma khong dong: G81 X[AX] Y[AY] Z[ZB] R[ZR"},
  };
  for (const Case& c : cases) {
    const Generated g = generate(c.post, c.records);
    EXPECT_EQ(g.result, MT_EPOST) << c.name;
    EXPECT_EQ(g.messages, c.message) << c.name;
    EXPECT_EQ(g.program, "") << c.name;
    EXPECT_EQ(g.lines, 0) << c.name;
  }
}

TEST(GcodePostCheck, PostsThatStayUsable) {
  struct Case {
    const char* name;
    std::string post;
    std::vector<Record> records;
  } cases[] = {
      {"start and end sections for tool changes and positions",
       "$10\n(START)\n$25\nG0 Z[ZS]\n$17\nM30\n", {{0, {2, 1000, 100}}, {5, {1, 1}}}},
      {"an unclosed bracket in a comment", "$20\nG0 X[AX] Y[AY] ' [AZ\n$40\nG1 X[AX]\n", kMoves},
      {"an unclosed bracket in a section the generator never runs",
       "$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX]\n$300\nX[\n", kMoves},
      {"a DOS end-of-file mark at the end", "$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX]\n\x1a", kMoves},
      {"bytes above 127", "$20\nG0 X[AX] Y[AY] (\xe4)\n$40\nG1 X[AX]\n", kMoves},
      {"a word begin in a section", "$20\nbegin G0 X[AX] Y[AY]\n$40\nG1 X[AX]\n", kMoves},
  };
  for (const Case& c : cases) {
    const Generated g = generate(c.post, c.records);
    EXPECT_GE(g.result, 0) << c.name << "\n" << g.messages;
  }
}

TEST(GcodePostCheck, MoveThatItsSectionWritesNothingForRefusesTheJob) {
  const std::string retract = "$25\nG0 Z[ZS]\n";
  const std::string rapid = "$20\nG0 X[AX] Y[AY]\n";
  const std::string feed = "$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n";
  struct Case {
    const char* name;
    std::string post;
    std::vector<Record> records;
    std::string message;
  } cases[] = {
      // The rapid left out, the feed would cut from (1, 1) to (300, 300).
      {"no rapid section", retract + feed,
       {{3, {1, 1, -3, 100}}, {1, {300, 300}}, {3, {300, 300, -3, 100}}},
       "Post khong viet duoc chuyen dong cua ban ghi 1 o $20 - khong tao chuong trinh."},
      {"rapid section writing nothing", retract + "$20\n$IF AX > 100\nG0 X[AX]\n$ENDIF\n" + feed,
       {{1, {200, 10}}, {3, {200, 10, -3, 100}}, {1, {20, 10}}, {3, {20, 10, -3, 100}}},
       "Post khong viet duoc chuyen dong cua ban ghi 2 o $20 - khong tao chuong trinh."},
      {"no feed section", retract + rapid + "$50\nG2 X[AX] Y[AY] I[I] J[J]\n",
       {{1, {1, 1}}, {3, {1, 1, -3, 100}}},
       "Post khong viet duoc chuyen dong cua ban ghi 1 o $40 - khong tao chuong trinh."},
      {"no feed section, a linear from", retract + rapid, {{2, {1, 1, 2, 2, -3, 100}}},
       "Post khong viet duoc chuyen dong cua ban ghi 0 o $40 - khong tao chuong trinh."},
      {"no feed section, a plunged hole", retract + rapid,
       {{6, {1, 1, 0.5, 1, 1, -3, 100, 0}}},
       "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.\n"
       "Post khong viet duoc chuyen dong cua ban ghi 0 o $40 - khong tao chuong trinh."},
      {"no arc nor feed section", retract + rapid,
       {{1, {10, 0}}, {4, {0, 10, 5, -10, 0, 10, 0, 0, 0, 0, 100, 0}}},
       "Post khong viet duoc cung tron o $60 - da thay bang cac doan thang o $40.\n"
       "Post khong viet duoc chuyen dong cua ban ghi 1 o $40 - khong tao chuong trinh."},
      {"arc after a tool change, no arc section", retract + rapid + feed,
       {{0, {2, 1000, 100}}, {4, {0, 10, 5, -10, 0, 10, 0, 0, 0, 0, 100, 0}}},
       "Post khong viet duoc chuyen dong cua ban ghi 1 o $60 - khong tao chuong trinh."},
  };
  for (const Case& c : cases) {
    const Generated g = generate(c.post, c.records);
    EXPECT_EQ(g.result, MT_EMOVE) << c.name;
    EXPECT_EQ(g.messages, c.message) << c.name;
    EXPECT_EQ(g.lines, 0) << c.name;
  }
}

// A refused call writes no program, gives the messages' length and copies
// them only into a buffer that holds them.
TEST(GcodePostCheck, RefusalHandsBackOnlyTheMessages) {
  const std::string post = "$40\nG1 X[AX] Y[AY]\n";
  const int32_t type = 1;
  const double data[12] = {1, 2};
  const Settings& s = kSettings;
  std::string program(64, '#');
  std::string messages(128, '#');
  int32_t len = -1, lines = -1, msg_len = -1;
  EXPECT_EQ(mt_cam_gcode_legacy(post.c_str(), &type, data, 1, s.data(), 8, program.data(), 64,
                                &len, &lines, nullptr, 0, &msg_len),
            MT_EMOVE);
  const std::string expected =
      "Post khong viet duoc chuyen dong cua ban ghi 0 o $20 - khong tao chuong trinh.";
  EXPECT_EQ(len, 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(msg_len, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(mt_cam_gcode_legacy(post.c_str(), &type, data, 1, s.data(), 8, program.data(), 64,
                                &len, &lines, messages.data(), msg_len, &msg_len),
            MT_EMOVE);
  EXPECT_EQ(messages, std::string(128, '#'));
  EXPECT_EQ(mt_cam_gcode_legacy(post.c_str(), &type, data, 1, s.data(), 8, program.data(), 64,
                                &len, &lines, messages.data(), msg_len + 1, &msg_len),
            MT_EMOVE);
  EXPECT_EQ(messages.substr(0, expected.size() + 2), expected + '\0' + '#');
  EXPECT_EQ(program, std::string(64, '#'));
}

}  // namespace
