// Pathological but legal inputs through the public header: very long texts,
// many labels, deep nesting, endless loops, coordinates beyond the polygon
// library's range. Each must give a defined answer without crashing, and in
// time that grows no faster than the input (a quadratic scan over a megabyte
// runs for hours, which CTest's timeout reports).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "moltracore.h"

namespace {

constexpr size_t kMegabyte = 1 << 20;

// --------------------------------------------------------------- helpers

bool eval_ready() {
  double out = 0.0;
  return mt_cam_eval("1", nullptr, nullptr, 0, &out) != MT_EINTERNAL;
}

bool probe_ready() {
  double probe[25];
  int32_t len = 0;
  return mt_cam_parse_probe("", probe, 25, nullptr, 0, &len) != MT_EINTERNAL;
}

bool runsection_ready() {
  int32_t len = 0;
  int32_t lines = 0;
  return mt_cam_runsection("", nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0,
                           &len, &lines) != MT_EINTERNAL;
}

const double kSettings[8] = {5, 0, -10, 2, 1, 18000, 1000, 300};

bool legacy_ready() {
  int32_t len = 0;
  int32_t lines = 0;
  int32_t msg_len = 0;
  return mt_cam_gcode_legacy("", nullptr, nullptr, 0, kSettings, 8, nullptr, 0, &len, &lines,
                             nullptr, 0, &msg_len) != MT_EINTERNAL;
}

bool vectric_ready() {
  int32_t len = 0;
  int32_t lines = 0;
  return mt_gcode_vectric("", nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, &len, &lines) !=
         MT_EINTERNAL;
}

// Each test first makes a trivial call of the export it stretches, so that
// a broken export fails there rather than somewhere in a megabyte of input.
#define REQUIRE_WORKING(ready) ASSERT_TRUE(ready) << "a trivial call answered MT_EINTERNAL"

struct Outcome {
  int32_t result = 0;
  int32_t lines = 0;
  std::string text;
};

// Runs sections of a post with number variables, asking for the size
// first, as a caller does.
Outcome run_sections(const std::string& post, const std::vector<int32_t>& sections,
                     const char* names = nullptr, const std::vector<double>& values = {}) {
  Outcome r;
  int32_t len = -1;
  const auto count = static_cast<int32_t>(values.size());
  const double* vp = values.empty() ? nullptr : values.data();
  r.result = mt_cam_runsection(post.c_str(), sections.data(), static_cast<int32_t>(sections.size()),
                               names, vp, count, nullptr, nullptr, 0, nullptr, 0, &len, &r.lines);
  if (r.result != MT_EBUFS) return r;
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  r.result =
      mt_cam_runsection(post.c_str(), sections.data(), static_cast<int32_t>(sections.size()), names,
                        vp, count, nullptr, nullptr, 0, buf.data(), len + 1, &len, &r.lines);
  if (r.result >= 0) r.text.assign(buf.data(), static_cast<size_t>(len));
  return r;
}

Outcome vectric(const std::string& pp, const std::vector<int32_t>& kinds,
                const std::vector<double>& moves) {
  Outcome r;
  int32_t len = -1;
  const auto count = static_cast<int32_t>(kinds.size());
  const int32_t* kp = kinds.empty() ? nullptr : kinds.data();
  const double* mp = moves.empty() ? nullptr : moves.data();
  r.result = mt_gcode_vectric(pp.c_str(), kp, mp, count, 18000, 1, 5, nullptr, 0, &len, &r.lines);
  if (r.result != MT_EBUFS) return r;
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  r.result =
      mt_gcode_vectric(pp.c_str(), kp, mp, count, 18000, 1, 5, buf.data(), len + 1, &len, &r.lines);
  if (r.result >= 0) r.text.assign(buf.data(), static_cast<size_t>(len));
  return r;
}

std::string repeat(const std::string& piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// ------------------------------------------------------------ expressions

// Nesting depth is not limited by the machine stack: a megabyte of opening
// parentheses or of signs is still one number.
TEST(Limits, ExpressionOfAMegabyteOfNesting) {
  REQUIRE_WORKING(eval_ready());
  struct Case {
    const char* name;
    std::string expr;
    double value;
  };
  const Case cases[] = {
      {"parentheses", std::string(kMegabyte, '(') + "7", 7.0},
      {"closed parentheses",
       std::string(kMegabyte / 2, '(') + "7" + std::string(kMegabyte / 2, ')'), 7.0},
      {"minus signs", std::string(kMegabyte, '-') + "7", 7.0},  // an even count
      {"plus signs", std::string(kMegabyte - 1, '+') + "7", 7.0},
      {"long sum", repeat("1+", kMegabyte / 2) + "1", static_cast<double>(kMegabyte / 2 + 1)},
  };
  for (const Case& c : cases) {
    double out = -1.0;
    EXPECT_EQ(mt_cam_eval(c.expr.c_str(), nullptr, nullptr, 0, &out), 0) << c.name;
    EXPECT_EQ(out, c.value) << c.name;
  }
  // A number token of a megabyte of digits is read in one pass, whatever
  // value it is given.
  double out = 0.0;
  EXPECT_EQ(mt_cam_eval(std::string(kMegabyte, '9').c_str(), nullptr, nullptr, 0, &out), 0);
}

// --------------------------------------------------------- post language

// One section of a megabyte: every line comes out, the summary lists one
// section.
TEST(Limits, PostOfOneMegabyteSection) {
  REQUIRE_WORKING(runsection_ready());
  const std::string line = "G1 X[AX] Y[AY] Z1 F1000 (one line of a long section)\n";
  const size_t count = kMegabyte / line.size();
  const std::string post = "$10\n" + repeat(line, count);
  const Outcome r = run_sections(post, {10}, "AX\nAY", {1.0, 2.0});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, static_cast<int32_t>(count));
  EXPECT_EQ(r.text.substr(0, 55), "G1 X1.000 Y2.000 Z1 F1000 (one line of a long section)\n");

  ASSERT_TRUE(probe_ready());
  double probe[25] = {};
  std::vector<char> buf(256);
  int32_t len = -1;
  EXPECT_EQ(mt_cam_parse_probe(post.c_str(), probe, 25, buf.data(), 256, &len), 25);
  EXPECT_EQ(probe[0], 1.0);
  EXPECT_EQ(std::string(buf.data(), 7), "SEC=10\n");
}

// Many sections, each opened once, and a header repeated many times.
TEST(Limits, PostOfManySections) {
  REQUIRE_WORKING(probe_ready());
  std::string post;
  for (int i = 0; i < 100000; ++i) post += "$" + std::to_string(i) + "\nX\n";
  post += repeat("$7\nY\n", 100000);
  double probe[25] = {};
  int32_t len = -1;
  EXPECT_EQ(mt_cam_parse_probe(post.c_str(), probe, 25, nullptr, 0, &len), MT_EBUFS);
  EXPECT_EQ(probe[0], 100000.0);
  EXPECT_GT(len, 100000 * 2);
}

// 100 000 labels: defining them and jumping to one is one pass each.
TEST(Limits, HundredThousandLabels) {
  REQUIRE_WORKING(runsection_ready());
  std::string post = "$10\n$GOTO 99999\n";
  for (int i = 1; i <= 100000; ++i) post += "$LL " + std::to_string(i) + "\n";
  post += "X[AX]\n";
  const Outcome r = run_sections(post, {10}, "AX", {1.5});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.text.substr(0, 6), "X1.500");
}

// Conditions nested 45 000 deep (within the step limit), matched by ENDIF
// lines or by none; finding the end of each must not rescan the section.
TEST(Limits, DeeplyNestedConditions) {
  REQUIRE_WORKING(runsection_ready());
  constexpr size_t kDepth = 45000;
  struct Case {
    const char* name;
    std::string post;
    int32_t lines;
  };
  const Case cases[] = {
      {"matched, all true",
       "$10\n" + repeat("$IF 1\n", kDepth) + "X[AX]\n" + repeat("$ENDIF\n", kDepth), 1},
      {"matched, outermost false",
       "$10\n$IF 0\n" + repeat("$IF 1\n", kDepth - 1) + "X[AX]\n" + repeat("$ENDIF\n", kDepth), 0},
      {"unmatched, all true", "$10\n" + repeat("$IF 1\n", kDepth) + "X[AX]\n", 1},
      {"unmatched, closed by a label", "$10\n" + repeat("$IF 1\n", kDepth) + "X[AX]\n$LL 1\nY\n",
       2},
      {"else chains",
       "$10\n" + repeat("$IF 0\n$ELSEIF 0\n$ELSE\n", kDepth / 3) + "X[AX]\n" +
           repeat("$ENDIF\n", kDepth / 3),
       1},
  };
  for (const Case& c : cases) {
    const Outcome r = run_sections(c.post, {10}, "AX", {1.0});
    ASSERT_GE(r.result, 0) << c.name;
    EXPECT_EQ(r.lines, c.lines) << c.name;
  }
}

// A template line of a megabyte of "[" has no closing bracket and is
// output as it stands; with one "]" at its end it is one bracket.
TEST(Limits, TemplateLineOfAMegabyteOfBrackets) {
  REQUIRE_WORKING(runsection_ready());
  const std::string open(kMegabyte, '[');
  Outcome r = run_sections("$10\n" + open + "\n", {10});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.text.substr(0, kMegabyte), open);

  // The first "[" pairs with the one "]": an expression without a name or a
  // number, written as the integer 0.
  r = run_sections("$10\nA" + open + "]B\n", {10});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.text.substr(0, 3), "A0B");

  r = run_sections("$10\n" + repeat("[AX]", kMegabyte / 4) + "\n", {10}, "AX", {1.0});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.text.substr(0, 10), "1.0001.000");
}

// A section that jumps back forever ends at the step limit (100 000 steps
// per section run), with the lines made until then.
TEST(Limits, EndlessLoopEndsAtTheStepLimit) {
  REQUIRE_WORKING(runsection_ready());
  const Outcome r = run_sections("$10\n$LL 1\nX\n$GOTO 1\n", {10});
  ASSERT_GE(r.result, 0);
  // Three steps per round, one line each: a third of the step limit.
  EXPECT_GE(r.lines, 33000);
  EXPECT_LE(r.lines, 33334);

  const Outcome silent = run_sections("$10\n$LL 1\n$IF 1 GOTO 1\n$20\nY\n", {10, 20, 10});
  ASSERT_GE(silent.result, 0);
  EXPECT_EQ(silent.lines, 1);
}

// Every record of a toolpath runs the looping section to the step limit;
// the program is still made and its line count matches.
TEST(Limits, EndlessLoopInEveryRecord) {
  REQUIRE_WORKING(legacy_ready());
  const std::string post =
      "$10\n(START)\n$20\nG0 X[AX]\n$LL 5\n$GOTO 5\n$25\nG0 Z[ZS]\n$17\nM30\n";
  constexpr int32_t kRecords = 20;
  std::vector<int32_t> types(kRecords, 1);
  std::vector<double> data(kRecords * 12, 0.0);
  for (int32_t i = 0; i < kRecords; ++i) data[static_cast<size_t>(12 * i)] = i;
  int32_t len = -1;
  int32_t lines = -1;
  int32_t msg_len = -1;
  ASSERT_EQ(mt_cam_gcode_legacy(post.c_str(), types.data(), data.data(), kRecords, kSettings, 8,
                                nullptr, 0, &len, &lines, nullptr, 0, &msg_len),
            MT_EBUFS);
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  ASSERT_EQ(mt_cam_gcode_legacy(post.c_str(), types.data(), data.data(), kRecords, kSettings, 8,
                                buf.data(), len + 1, &len, &lines, nullptr, 0, &msg_len),
            len);
  const std::string text(buf.data(), static_cast<size_t>(len));
  EXPECT_EQ(text.substr(0, 8), "(START)\n");
  int32_t feeds = 0;
  for (char c : text) feeds += c == '\n';
  EXPECT_EQ(feeds, lines);
}

// A megabyte section through the whole G-code generation, with line
// numbers and the modal filter at work on every line.
TEST(Limits, ProgramFromAMegabyteHeader) {
  REQUIRE_WORKING(legacy_ready());
  const std::string line = "[N] G1 X1 Y2 F100 (one line of a long header)\n";
  const size_t count = kMegabyte / line.size();
  const std::string post = "$10\n" + repeat(line, count) + "$500\nG0 G1\n$710\n1\n";
  int32_t len = -1;
  int32_t lines = -1;
  int32_t msg_len = -1;
  ASSERT_EQ(mt_cam_gcode_legacy(post.c_str(), nullptr, nullptr, 0, kSettings, 8, nullptr, 0, &len,
                                &lines, nullptr, 0, &msg_len),
            MT_EBUFS);
  EXPECT_GE(lines, static_cast<int32_t>(count));
  EXPECT_GT(len, static_cast<int32_t>(kMegabyte / 2));
}

// ---------------------------------------------------------------- Vectric

// A block that makes a header-only text a post; these toolpaths have no
// rapid, so it writes nothing.
const char* const kRapidBlock = "begin RAPID_MOVE\n\"G0\"\n";

TEST(Limits, VectricLineOfAMegabyteOfBrackets) {
  REQUIRE_WORKING(vectric_ready());
  const std::string open(kMegabyte, '[');
  Outcome r = vectric("begin HEADER\n\"" + open + "\"\n" + kRapidBlock, {}, {});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.text, open + "\r\n");

  // The first "[" pairs with the one "]": a single unknown variable.
  r = vectric("begin HEADER\n\"" + open + "]x\"\n" + kRapidBlock, {}, {});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.text, "x\r\n");

  r = vectric("VAR X = [X|A|X|1.3]\nbegin HEADER\n\"" + repeat("[T]", kMegabyte / 3) + "\"\n" + kRapidBlock, {},
              {});
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.text.size(), kMegabyte / 3 + 2);
}

// Many template lines with line numbers (written without a format, as
// plain integers), many moves.
TEST(Limits, VectricManyLinesAndMoves) {
  REQUIRE_WORKING(vectric_ready());
  const std::string pp =
      "LINE_ENDING = \"[10]\"\nVAR X = [X|C|X|1.3]\nVAR F = [F|C|F|1.0]\nbegin HEADER\n" +
      repeat("\"[N] G21\"\n", 100000) + "begin FEED_MOVE\n\"[N] G1 [X] [F]\"\n" +
      "begin FIRST_FEED_MOVE\n\"[N] G1 [X] [F]\"\n";
  constexpr size_t kMoves = 200000;
  std::vector<int32_t> kinds(kMoves, 2);
  std::vector<double> moves(kMoves * 8, 0.0);
  for (size_t i = 0; i < kMoves; ++i) {
    moves[8 * i] = static_cast<double>(i % 1000);
    moves[8 * i + 3] = 100.0;
  }
  const Outcome r = vectric(pp, kinds, moves);
  ASSERT_GE(r.result, 0);
  EXPECT_EQ(r.lines, static_cast<int32_t>(100000 + kMoves));
  EXPECT_EQ(r.text.substr(0, 13), "0 G21\n10 G21\n");
}

// ---------------------------------------------------------------- nesting

// Outline coordinates far beyond the range of exact polygon operations
// (here 2^62) make the call that needs them answer MT_EINTERNAL; the context
// stays usable for its other parts.
TEST(Limits, NestCoordinatesBeyondThePolygonRange) {
  mt_nest* probe = mt_nest_create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 10, 10);
  REQUIRE_WORKING(probe != nullptr);
  mt_nest_destroy(probe);

  constexpr int64_t kFar = INT64_C(0x4000000000000000);  // 2^62
  const int64_t points[] = {
      0,    0,    10,        0,    10,        10,        0,    10,  // part 0: small
      kFar, kFar, kFar + 10, kFar, kFar + 10, kFar + 10, kFar, kFar + 10};
  const int32_t offsets[] = {0, 4};
  const int32_t counts[] = {4, 4};
  const int64_t widths[] = {10, 10};
  const int64_t heights[] = {10, 10};
  mt_nest* nest = mt_nest_create(points, offsets, counts, widths, heights, 2, 100, 100);
  ASSERT_NE(nest, nullptr);  // creation does no geometry

  int32_t paths = -1;
  EXPECT_EQ(mt_nest_nfp(nest, 0, 0, nullptr, 0, nullptr, 0, &paths), 4);
  EXPECT_EQ(mt_nest_nfp(nest, 1, 0, nullptr, 0, nullptr, 0, &paths), MT_EINTERNAL);
  EXPECT_EQ(mt_nest_nfp(nest, 0, 1, nullptr, 0, nullptr, 0, &paths), MT_EINTERNAL);

  // The far part after the small one needs their no-fit polygon.
  const int32_t cands[] = {0, 1};
  const int32_t starts[] = {0, 1};
  const int32_t alts[] = {1, 1};
  int32_t part[2], sheet[2];
  int64_t x[2], y[2];
  int32_t placed = -1;
  int32_t sheets = -1;
  EXPECT_EQ(mt_nest_pack(nest, cands, starts, alts, 2, 0, part, sheet, x, y, &placed, &sheets),
            MT_EINTERNAL);

  // The small part still works on the same context.
  EXPECT_GT(mt_nest_nfp(nest, 0, 0, nullptr, 0, nullptr, 0, &paths), 0);
  EXPECT_EQ(paths, 1);
  mt_nest_destroy(nest);
}

}  // namespace
