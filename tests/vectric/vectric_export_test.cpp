// mt_gcode_vectric as a host calls it: bad arguments, unknown kinds and the
// output-buffer protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moltracore.h"
#include "vectric_test_support.h"

namespace {

using vectric_test::kExamplePost;
using vectric_test::Toolpath;

// Arguments both program exports refuse with MT_EBADARGS, writing nothing.
struct BadArguments {
  const char* name;
  const char* post;
  const int32_t* kinds;
  const double* moves;
  // 7 is the length of the example path, so a row that keeps it differs from a valid call only in
  // the argument it spoils.
  int32_t count;
  // False makes the test pass NULL for that output pointer instead of the address of its variable.
  bool len;
  bool lines;
};

// The rows borrow the arrays of path, so it has to outlive them; the tests keep it in a local for
// that reason. A temporary would leave the pointers dangling.
std::vector<BadArguments> bad_arguments(const Toolpath& path) {
  const int32_t* kinds = path.kinds.data();
  const double* moves = path.moves.data();
  return {
      {"post NULL", nullptr, kinds, moves, 7, true, true},
      {"out_len NULL", kExamplePost, kinds, moves, 7, false, true},
      {"out_lines NULL", kExamplePost, kinds, moves, 7, true, false},
      {"count negative", kExamplePost, kinds, moves, -1, true, true},
      {"kinds NULL", kExamplePost, nullptr, moves, 7, true, true},
      {"moves NULL", kExamplePost, kinds, nullptr, 7, true, true},
      {"kinds NULL, count negative", kExamplePost, nullptr, nullptr, -3, true, true},
  };
}

TEST(VectricExport, BadArgumentsWriteNothing) {
  const Toolpath path = vectric_test::example_toolpath();
  for (const BadArguments& c : bad_arguments(path)) {
    // Markers that show whether the call wrote to its outputs. They prove something only in rows
    // that pass the pointer.
    int32_t len = 55;
    int32_t lines = 66;
    // Large enough for the whole example program of 259 bytes, so lack of room cannot be the cause
    // of a refusal.
    char buf[512];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mt_gcode_vectric(c.post, c.kinds, c.moves, c.count, 1, 1, 1, buf, sizeof buf,
                               c.len ? &len : nullptr, c.lines ? &lines : nullptr),
              MT_EBADARGS)
        << c.name;
    EXPECT_EQ(len, 55) << c.name;
    EXPECT_EQ(lines, 66) << c.name;
    EXPECT_EQ(buf[0], '#') << c.name;
  }
}

// Runs the same table through the job export. The base post is NULL and the job information valid
// in each row, so the refusal comes from the shared arguments.
TEST(VectricExport, JobExportChecksTheSameArguments) {
  const Toolpath path = vectric_test::example_toolpath();
  const int32_t* kinds = path.kinds.data();
  const double* moves = path.moves.data();
  for (const BadArguments& c : bad_arguments(path)) {
    int32_t len = 55;
    int32_t lines = 66;
    char buf[512];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mt_gcode_vectric_job(c.post, nullptr, "DATE=today", c.kinds, c.moves, c.count, 1, 1,
                                   1, buf, sizeof buf, c.len ? &len : nullptr,
                                   c.lines ? &lines : nullptr),
              MT_EBADARGS)
        << c.name;
    EXPECT_EQ(len, 55) << c.name;
    EXPECT_EQ(lines, 66) << c.name;
    EXPECT_EQ(buf[0], '#') << c.name;
  }
  // NULL base post and job information are no bad arguments; with them the
  // example post writes what the plain export writes.
  const auto plain = vectric_test::generate(kExamplePost, path);
  int32_t len = -1;
  int32_t lines = -1;
  // One byte more than the text, for the NUL; the call below is given exactly this capacity.
  std::vector<char> buf(static_cast<size_t>(plain.result) + 1);
  EXPECT_EQ(mt_gcode_vectric_job(kExamplePost, nullptr, nullptr, kinds, moves, 7, 18000, 1, 5,
                                 buf.data(), plain.result + 1, &len, &lines),
            plain.result);
  EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(len)), plain.text);
  EXPECT_EQ(lines, plain.lines);
}

// With count 0 both arrays may be NULL, while the same pointers are refused when count is 7. The
// seven lines are four from the header and three from the footer, and the numbering runs on from
// N40 to N50 between them.
TEST(VectricExport, NoMovesGiveHeaderAndFooter) {
  int32_t len = -1;
  int32_t lines = -1;
  char buf[256];
  const int32_t result =
      mt_gcode_vectric(kExamplePost, nullptr, nullptr, 0, 18000, 1, 5, buf, sizeof buf, &len, &lines);
  ASSERT_EQ(result, len);
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(len)),
            vectric_test::crlf({"N10 G21 G90", "N20 T1 M6", "N30 G0 Z5.000", "N40 S18000 M3",
                                "N50 G0 Z5.000", "N60 M5", "M30"}));
}

TEST(VectricExport, UnknownKindWritesNothing) {
  for (int32_t bad : {4, -1, 100, INT32_MIN}) {
    Toolpath path = vectric_test::example_toolpath();
    // Spoils a move in the middle, after three valid ones that must not reach the buffer either.
    path.kinds[3] = bad;
    int32_t len = 55;
    int32_t lines = 66;
    char buf[512];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mt_gcode_vectric(kExamplePost, path.kinds.data(), path.moves.data(), path.count(),
                               18000, 1, 5, buf, sizeof buf, &len, &lines),
              MT_EKIND)
        << "kind " << bad;
    EXPECT_EQ(len, 55) << "kind " << bad;
    EXPECT_EQ(lines, 66) << "kind " << bad;
    EXPECT_EQ(buf[0], '#') << "kind " << bad;
  }
}

TEST(VectricExport, FollowsTheBufferProtocol) {
  const Toolpath path = vectric_test::example_toolpath();
  auto call = [&](char* buf, int32_t cap, int32_t* len, int32_t* lines) {
    return mt_gcode_vectric(kExamplePost, path.kinds.data(), path.moves.data(), path.count(),
                            18000, 1, 5, buf, cap, len, lines);
  };
  int32_t len = -1;
  int32_t lines = -1;
  // A NULL buffer is a question about the size, whatever capacity is stated: the answer is
  // MT_EBUFS, with the length and line count filled in.
  EXPECT_EQ(call(nullptr, 1000, &len, &lines), MT_EBUFS);
  EXPECT_EQ(len, 259);
  EXPECT_EQ(lines, 14);

  // Longer than the text and its NUL, so that a write past the stated capacity can be seen.
  std::vector<char> buf(300, '#');
  // Reset so that the values checked below must come from this call and not from the one before.
  len = lines = -1;
  EXPECT_EQ(call(buf.data(), 259, &len, &lines), MT_EBUFS);  // no room for the NUL
  EXPECT_EQ(len, 259);
  EXPECT_EQ(lines, 14);
  EXPECT_EQ(buf[0], '#');
  // A capacity of zero or less is treated as no room, not as a bad argument.
  EXPECT_EQ(call(buf.data(), 0, &len, &lines), MT_EBUFS);
  EXPECT_EQ(call(buf.data(), -5, &len, &lines), MT_EBUFS);

  // 259 bytes of text and the NUL fit exactly. The NUL lands at index 259, and index 260 must keep
  // its '#'.
  EXPECT_EQ(call(buf.data(), 260, &len, &lines), 259);
  EXPECT_EQ(buf[259], '\0');
  EXPECT_EQ(buf[260], '#');
  EXPECT_EQ(std::strncmp(buf.data(), "N10 G21 G90\r\n", 13), 0);
}

// A text without motion blocks is no post (an empty or truncated file, a
// post of another kind): refused, nothing written.
TEST(VectricExport, DefinitionWithoutMotionBlocksIsNoPost) {
  for (const char* post : {"", "LINE_ENDING = \"[10]\"\n", "garbage\n\x01\x02\xff",
                           "begin HEADER\n\"G21\"\nbegin FOOTER\n\"M30\"\n",
                           "begin RAPID_MOVE\nbegin FEED_MOVE\n"}) {
    Toolpath path = vectric_test::example_toolpath();
    for (int32_t count : {path.count(), 0}) {
      int32_t len = -1;
      int32_t lines = -1;
      char buf[2] = {'#', '#'};
      EXPECT_EQ(mt_gcode_vectric(post, path.kinds.data(), path.moves.data(), count, 1, 1, 1, buf,
                                 2, &len, &lines),
                MT_EPOST);
      EXPECT_EQ(len, -1);
      EXPECT_EQ(lines, -1);
      EXPECT_EQ(buf[0], '#');
    }
  }
}

// A post whose blocks write nothing for a toolpath gives an empty text.
TEST(VectricExport, EmptyProgramIsAnEmptyText) {
  const char* const post = "begin RAPID_MOVE\n\"G0\"\n";
  int32_t len = -1;
  int32_t lines = -1;
  char buf[2] = {'#', '#'};
  EXPECT_EQ(mt_gcode_vectric(post, nullptr, nullptr, 0, 1, 1, 1, buf, 1, &len, &lines), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '#');
  EXPECT_EQ(mt_gcode_vectric(post, nullptr, nullptr, 0, 1, 1, 1, nullptr, 0, &len, &lines),
            MT_EBUFS);
}

// Line numbers and remembered variable texts must start anew in each call; anything carried over
// would make the second program differ.
TEST(VectricExport, SameArgumentsSameText) {
  const Toolpath path = vectric_test::example_toolpath();
  const auto a = vectric_test::generate(kExamplePost, path);
  const auto b = vectric_test::generate(kExamplePost, path);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.lines, b.lines);
}

}  // namespace
