// The generation as a whole: program start and end, the header check, the
// two-text buffer protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gcode_test_support.h"
#include "moltracore.h"

namespace {

using namespace gcode_test;

// Runs the generation from start to end, mostly through generate(), and checks which lines
// surround the moves, which header lines survive, and what the caller's buffers hold. The start
// sections come first, then the retract to safe height, the records, and the end sections. Header
// lines are compared with the safe Z before they reach the program. The buffer tests call
// mt_cam_gcode_legacy directly, since its return value, three output lengths and two text buffers
// have to agree on success and on failure. This post marks each start and end section with its own
// text, so a wrong order shows at once.
const std::string kStartEndPost =
    "$10\n(START)\n"
    "$12\n(HEADER)\n"
    "$80\n(SPINDLE)\n"
    "$25\nG0 Z[ZS]\n"
    "$15\n(END)\n"
    "$17\nM30\n";

// On success the result is the program's length in bytes, without the terminating zero. The one
// retract serves start and end: with no moves the tool is still at safe height, so none is added
// before (END).
TEST(GcodeDriver, EmptyToolpathWritesStartRetractAndEnd) {
  const Generated g = generate(kStartEndPost);
  EXPECT_EQ(g.result, static_cast<int32_t>(g.program.size()));
  EXPECT_EQ(g.program, program({"(START)", "(HEADER)", "(SPINDLE)", "G0 Z5.000", "(END)", "M30"}));
  EXPECT_EQ(g.lines, 6);
  EXPECT_EQ(g.messages, "");
}

TEST(GcodeDriver, EmptyPostGivesEmptyProgramWithInsertedRetract) {
  // No section 25: the start retract is a line of the rapid word.
  const Generated g = generate("");
  EXPECT_EQ(g.program, "G0 Z5.000\n");
  EXPECT_EQ(g.lines, 1);
  EXPECT_EQ(g.messages, kRetractInserted);
}

TEST(GcodeDriver, UnknownRecordTypeDoesNothingButEndACycle) {
  const std::string post = kStartEndPost +
                           "$20\nG0 X[AX] Y[AY]\n"
                           "$90\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n"
                           "$200\nG80\n";
  const Record hole{6, {1, 2, 0.5, 1, 2, -3, 100, 0}};
  const Generated plain = generate(post, {{1, {1, 1}}, {1, {2, 2}}});
  // The unknown record carries data of its own, so equal programs also show that its 7s are not
  // taken for a position.
  const Generated with_unknown = generate(post, {{1, {1, 1}}, {9, {7, 7, 7}}, {1, {2, 2}}});
  EXPECT_EQ(with_unknown.program, plain.program);

  // Between two holes it ends the cycle: section 200, the retract from the
  // R plane, and the next hole starts the cycle again.
  const Generated g = generate(post, {hole, {9, {}}, hole});
  EXPECT_EQ(g.program, program({"(START)", "(HEADER)", "(SPINDLE)", "G0 Z5.000",
                                "G99 G81 X1.000 Y2.000 Z-3.000 R0.500", "G80", "G0 Z5.000",
                                "G99 G81 X1.000 Y2.000 Z-3.000 R0.500", "G80", "G0 Z5.000",
                                "(END)", "M30"}));
}

// One header line in section 10, safe Z 5: whether it stays and what it says.
struct HeaderCase {
  const char* line;
  bool kept;
  const std::string* message;  // nullptr: none
};

// A line is low when its first Z word with a number lies below the safe Z of 5, less a small
// tolerance: 4.9999995 passes and 4 does not. Low lines are removed, or kept with a warning when
// they also move X or Y. G28, G30, G53 and G91 exempt a line because its Z is then not a plain
// work height. Codes are matched as whole numbers, so G280 is not G28, while text in parentheses
// is read like the rest.
TEST(GcodeDriver, HeaderLinesBelowSafeZ) {
  const HeaderCase cases[] = {
      {"G0 Z-1.5", false, &kHeaderLowRemoved},
      {"G0 X0 Y0 Z-1.5", true, &kHeaderLowWithXY},
      {"G0 Z-1 y5", true, &kHeaderLowWithXY},
      {"G0 Z-1 (X)", false, &kHeaderLowRemoved},  // an X without a value is no XY
      {"G0 Z-1 X-", true, &kHeaderLowWithXY},    // a sign is enough
      {"G53 Z-1.5", true, nullptr},
      {"G28 Z-1", true, nullptr},
      {"G91 G0 Z-1", true, nullptr},
      {"G30Z-1", true, nullptr},
      {"G0 X1Z-3", true, nullptr},  // a Z right after a digit is no Z word
      {"G280 Z-1", false, &kHeaderLowRemoved},
      {"G0 Z4.9999995", true, nullptr},
      {"G0 Z4,9999995", true, nullptr},  // decimal comma
      {"G0 z 4", false, &kHeaderLowRemoved},
      {"G0 Z.5", false, &kHeaderLowRemoved},
      {"G0 Z5.", true, nullptr},
      {"G0 Z Z-2", false, &kHeaderLowRemoved},  // the first Z has no number
      {"XZ5", true, nullptr},
      {"X1.Z-3", true, nullptr},  // Z after a point is no word
      {"(SAFE Z 3)", false, &kHeaderLowRemoved},
      {"G0 Z6", true, nullptr},
      {"M3 S1000", true, nullptr},
  };
  for (const HeaderCase& c : cases) {
    const std::string post = std::string("$10\n") + c.line + "\n$25\nG0 Z[ZS]\n";
    const Generated g = generate(post);
    // The retract from section 25 follows in both cases, so removing a header line never takes the
    // start retract with it.
    const std::string expected =
        c.kept ? program({c.line, "G0 Z5.000"}) : program({"G0 Z5.000"});
    EXPECT_EQ(g.program, expected) << c.line;
    EXPECT_EQ(g.messages, c.message ? *c.message : "") << c.line;
  }
}

// These messages are not merged: two removed lines give two equal messages, with the warning for
// the kept line between them. The order runs on from section 10 into section 12.
TEST(GcodeDriver, HeaderMessagesComeOncePerLineInLineOrder) {
  const std::string post =
      "$10\nG0 Z-1\nG0 X1 Z-2\n(OK)\n"
      "$12\nG0 Z-3\n"
      "$25\nG0 Z[ZS]\n";
  const Generated g = generate(post);
  EXPECT_EQ(g.program, program({"G0 X1 Z-2", "(OK)", "G0 Z5.000"}));
  EXPECT_EQ(g.messages, messages({kHeaderLowRemoved, kHeaderLowWithXY, kHeaderLowRemoved}));
}

// Header lines over sections 10 and 12, safe Z 5: the low lines without XY
// go wherever they stand, every other line stays in its place.
struct HeaderRemovalCase {
  const char* name;
  std::vector<std::string> section10;
  std::vector<std::string> section12;
  std::vector<std::string> kept;
  std::vector<const std::string*> messages;
};

// Removal has to close the gaps without moving or losing a neighbour, so the cases put low lines
// first, last, in a row and across the border of the two sections. The long lines go beyond the
// inline storage of common string implementations, so that strings with heap memory are shifted
// too.
TEST(GcodeDriver, HeaderLinesAroundARemovedLineStay) {
  const HeaderRemovalCase cases[] = {
      {"removed first", {"G0 Z-1", "(P)", "M3"}, {}, {"(P)", "M3"}, {&kHeaderLowRemoved}},
      {"removed in the middle", {"(P)", "G0 Z-1", "M3"}, {}, {"(P)", "M3"}, {&kHeaderLowRemoved}},
      {"removed last", {"(P)", "G0 Z-1"}, {}, {"(P)"}, {&kHeaderLowRemoved}},
      {"removed last of section 12", {"(P)"}, {"(Q)", "G0 Z-1"}, {"(P)", "(Q)"},
       {&kHeaderLowRemoved}},
      {"high line before a low one", {"G0 Z10", "G0 Z2"}, {}, {"G0 Z10"}, {&kHeaderLowRemoved}},
      {"several, apart",
       {"(A)", "G0 Z-1", "(B)", "G0 Z-2"},
       {"(C)", "G0 Z-3", "(D)"},
       {"(A)", "(B)", "(C)", "(D)"},
       {&kHeaderLowRemoved, &kHeaderLowRemoved, &kHeaderLowRemoved}},
      {"several in a row", {"(A)", "G0 Z-1", "G0 Z-2"}, {"G0 Z-3", "(B)"}, {"(A)", "(B)"},
       {&kHeaderLowRemoved, &kHeaderLowRemoved, &kHeaderLowRemoved}},
      {"low with XY kept before a removed one",
       {"G0 X1 Z-2", "G0 Z-3"},
       {"Y2 Z-4", "(OK)"},
       {"G0 X1 Z-2", "Y2 Z-4", "(OK)"},
       {&kHeaderLowWithXY, &kHeaderLowRemoved, &kHeaderLowWithXY}},
      {"every line removed", {"G0 Z-1"}, {"G0 Z-2"}, {}, {&kHeaderLowRemoved, &kHeaderLowRemoved}},
      {"long lines around a removed one",
       {"(A LINE LONGER THAN ANY SHORT STRING BUFFER)", "G0 Z-1",
        "(ANOTHER LINE LONGER THAN ANY SHORT STRING BUFFER)"},
       {},
       {"(A LINE LONGER THAN ANY SHORT STRING BUFFER)",
        "(ANOTHER LINE LONGER THAN ANY SHORT STRING BUFFER)"},
       {&kHeaderLowRemoved}},
  };
  for (const HeaderRemovalCase& c : cases) {
    std::string post = "$10\n";
    for (const std::string& line : c.section10) post += line + "\n";
    // The section 12 heading is written even when the case gives it no lines, so an empty section
    // is covered as well.
    post += "$12\n";
    for (const std::string& line : c.section12) post += line + "\n";
    post += "$25\nG0 Z[ZS]\n";
    std::vector<std::string> expected = c.kept;
    // Stands last in each case, even when every header line is removed.
    expected.emplace_back("G0 Z5.000");
    std::vector<std::string> expected_messages;
    for (const std::string* m : c.messages) expected_messages.push_back(*m);

    const Generated g = generate(post);
    EXPECT_EQ(g.program, program(expected)) << c.name;
    EXPECT_EQ(g.messages, messages(expected_messages)) << c.name;
  }
}

// The mark is the three UTF-8 bytes in front of "$10". The second check is needed because two
// programs that both lacked their first section would still compare equal; the eight characters
// are "(START)" and its line ending.
TEST(GcodeDriver, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  const Generated g = generate("\xEF\xBB\xBF" + kStartEndPost);
  EXPECT_EQ(g.program, generate(kStartEndPost).program);
  EXPECT_EQ(g.program.substr(0, 8), "(START)\n");
}

TEST(GcodeDriver, JobVariablesOverridePostVariables) {
  // F is declared here as 123 but also comes from the settings, and the settings win with 900.
  // NOTE, TC and KEEP have no counterpart there and keep the post's values, the quoted ones
  // without their quotes.
  const std::string post =
      "$1000\nF = 123\nNOTE = \"post\" (\"text\")\nTC = \"mine\" (\"text\")\nKEEP = 7\n"
      "$10\n(F[F] S[S] T[T] OFS[OFS] H[H] ZR[ZR] ZM[ZM] ZB[ZB] ZP[ZP] G83F[G83_F])\n"
      "(ZS[ZS] SAFE[SAFE_Z] C[CHANGE] N[COUNT25] P[PROGNUM] KEEP[KEEP] [NOTE] TC[TC])\n";
  // In order: safe Z 5, R plane 1.5, bottom -10, peck depth 2, tool 3, spindle speed 12000, feed
  // 900 and G83 feed 250. Some feed several variables: the tool number gives T, OFS and H, and the
  // safe Z gives both ZS as 5.000 and SAFE_Z as 5.
  const Settings settings = {5, 1.5, -10, 2, 3, 12000, 900, 250};
  const Generated g = generate(post, {}, settings);
  EXPECT_EQ(g.program,
            program({"(F900 S12000 T3 OFS3 H3 ZR1.500 ZM1.500 ZB-10.000 ZP2.000 G83F250)",
                     "(ZS5.000 SAFE5 C0 N1 P1 KEEP7 post TCmine)", "G0 Z5.000"}));
}

// The inserted retract copies the post's own spelling of the rapid word, zeros included, and falls
// back to G0. Lower case, text after an apostrophe, and a G preceded by another letter are passed
// over. Zeros alone make a rapid: G000 is copied, G001 is not. In the last case section 25 exists
// but writes no height, so a retract is still inserted.
TEST(GcodeDriver, RapidWordComesFromTheRetractOrRapidSections) {
  struct Case {
    const char* sections;
    const char* inserted;
  } cases[] = {
      {"$20\nG00 X[AX]\n", "G00 Z5.000"},
      {"$21\nG000 X[AX]\n", "G000 Z5.000"},
      {"$20\ng00 X[AX]\nG01 X[AX]\n", "G0 Z5.000"},
      {"$20\n' G00 in a comment\nG1 X[AX]\n", "G0 Z5.000"},
      {"$20\nXG00 G00 X[AX]\n", "G00 Z5.000"},
      {"$20\nG001 X[AX]\n", "G0 Z5.000"},
      {"$25\nM5 ' no height G00\n$20\nG00\n", "G00 Z5.000"},
  };
  for (const Case& c : cases) {
    const Generated g = generate(c.sections);
    // Searches for the line instead of comparing the whole program, because a post may write other
    // lines too, such as the M5 of the last case.
    EXPECT_NE(g.program.find(std::string(c.inserted) + "\n"), std::string::npos)
        << c.sections << "\n" << g.program;
  }
}

// --- buffer protocol ---

struct Call {
  // The inserted retract brings a message with it, so the default call has text for both output
  // buffers.
  std::string post = "$10\n(START)\n";  // no section 25: one message
  std::vector<int32_t> types;
  std::vector<double> data;
  std::vector<double> settings = {5, 1, -10, 2, 1, 10000, 1000, 200};
  int32_t count = 0;
  int32_t settings_count = 8;
  // Start values that tell an output left alone from one set to 0.
  int32_t len = 77, lines = 77, msg_len = 77;
};

// Eight bytes for the first line and ten for the second: 18 in all, so a buffer needs 19 with the
// terminating zero.
constexpr const char* kStartProgram = "(START)\nG0 Z5.000\n";

// Each case breaks one argument and leaves the others valid, so a refusal can come only from that
// one. Checking has to finish before the first output is written, or a refused call would leave
// some of them changed.
TEST(GcodeDriverBuffers, BadArgumentsWriteNothing) {
  struct Case {
    const char* name;
    int32_t settings_count;
    int32_t count;
    bool null_post, null_settings, null_types, null_data, null_len, null_lines, null_msg_len;
  } cases[] = {
      {"settings count 7", 7, 0, false, false, false, false, false, false, false},
      {"settings count -1", -1, 0, false, false, false, false, false, false, false},
      {"null post", 8, 0, true, false, false, false, false, false, false},
      {"null settings", 8, 0, false, true, false, false, false, false, false},
      {"negative count", 8, -1, false, false, false, false, false, false, false},
      {"null types", 8, 1, false, false, true, false, false, false, false},
      {"null data", 8, 1, false, false, false, true, false, false, false},
      {"null out_len", 8, 0, false, false, false, false, true, false, false},
      {"null out_lines", 8, 0, false, false, false, false, false, true, false},
      {"null msg_len", 8, 0, false, false, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    Call call;
    // One record for the cases with count 1, where the null array must be the only thing wrong.
    int32_t type = 1;
    double data[12] = {};
    char buf[64];
    char msg[256];
    std::memset(buf, 'x', sizeof buf);
    std::memset(msg, 'x', sizeof msg);
    const int32_t r = mt_cam_gcode_legacy(
        c.null_post ? nullptr : call.post.c_str(), c.null_types ? nullptr : &type,
        c.null_data ? nullptr : data, c.count, c.null_settings ? nullptr : call.settings.data(),
        c.settings_count, buf, static_cast<int32_t>(sizeof buf), c.null_len ? nullptr : &call.len,
        c.null_lines ? nullptr : &call.lines, msg, static_cast<int32_t>(sizeof msg),
        c.null_msg_len ? nullptr : &call.msg_len);
    EXPECT_EQ(r, MT_EBADARGS) << c.name;
    EXPECT_EQ(call.len, 77) << c.name;
    EXPECT_EQ(call.lines, 77) << c.name;
    EXPECT_EQ(call.msg_len, 77) << c.name;
    EXPECT_EQ(buf[0], 'x') << c.name;
    EXPECT_EQ(msg[0], 'x') << c.name;
  }
}

// The null messages buffer is accepted too: the call succeeds although there is a message, and
// msg_len still tells its length.
TEST(GcodeDriverBuffers, NullRecordArraysAreFineForCountZero) {
  Call call;
  char buf[64];
  const int32_t r = mt_cam_gcode_legacy(call.post.c_str(), nullptr, nullptr, 0,
                                        call.settings.data(), 8, buf, static_cast<int32_t>(sizeof buf), &call.len,
                                        &call.lines, nullptr, 0, &call.msg_len);
  EXPECT_EQ(r, static_cast<int32_t>(std::strlen(kStartProgram)));
  EXPECT_STREQ(buf, kStartProgram);
  EXPECT_EQ(call.lines, 2);
  EXPECT_EQ(call.msg_len, static_cast<int32_t>(kRetractInserted.size()));
}

// Lets a caller ask for the sizes first and call again with buffers that fit. Capacities include
// the terminating zero, so the 18-byte program fits in 19 and fails in 18. A null messages buffer
// means the messages are not wanted, while a real one of capacity 0 is too small and fails the
// call.
TEST(GcodeDriverBuffers, EveryLengthIsWrittenWhenNothingFits) {
  const auto program_len = static_cast<int32_t>(std::strlen(kStartProgram));
  const auto msg_len = static_cast<int32_t>(kRetractInserted.size());
  struct Case {
    const char* name;
    bool null_buf;
    int32_t cap;
    bool null_msg;
    int32_t msg_cap;
    int32_t result;
  } cases[] = {
      {"both fit", false, program_len + 1, false, msg_len + 1, program_len},
      {"program fits, no messages buffer", false, program_len + 1, true, 0, program_len},
      {"null program buffer", true, 0, false, msg_len + 1, MT_EBUFS},
      {"program one byte short", false, program_len, false, msg_len + 1, MT_EBUFS},
      {"messages one byte short", false, program_len + 1, false, msg_len, MT_EBUFS},
      {"messages capacity 0", false, program_len + 1, false, 0, MT_EBUFS},
  };
  for (const auto& c : cases) {
    Call call;
    // Both buffers are larger than the capacities passed, so a write beyond a capacity lands on an
    // x and can be seen.
    std::vector<char> buf(200, 'x'), msg(300, 'x');
    const int32_t r = mt_cam_gcode_legacy(
        call.post.c_str(), nullptr, nullptr, 0, call.settings.data(), 8,
        c.null_buf ? nullptr : buf.data(), c.cap, &call.len, &call.lines,
        c.null_msg ? nullptr : msg.data(), c.msg_cap, &call.msg_len);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(call.len, program_len) << c.name;
    EXPECT_EQ(call.lines, 2) << c.name;
    EXPECT_EQ(call.msg_len, msg_len) << c.name;
    if (r >= 0) {
      EXPECT_EQ(std::string(buf.data()), kStartProgram) << c.name;
      // The terminating zero is at program_len; the byte after it is the first one outside the
      // capacity.
      EXPECT_EQ(buf[static_cast<size_t>(program_len) + 1], 'x') << c.name;
      if (!c.null_msg) {
        EXPECT_EQ(std::string(msg.data()), kRetractInserted) << c.name;
        EXPECT_EQ(msg[static_cast<size_t>(msg_len) + 1], 'x') << c.name;
      }
    } else {
      // Failure is all or nothing: when only the messages are too long, the program buffer stays
      // untouched although the program would have fitted.
      EXPECT_EQ(buf[0], 'x') << c.name;
      EXPECT_EQ(msg[0], 'x') << c.name;
    }
  }
}

// The count is a minimum: 7 is refused elsewhere, 9 is accepted, and the extra 99 leaves the
// program as it was.
TEST(GcodeDriverBuffers, SettingsBeyondTheEighthAreIgnored) {
  Call call;
  call.settings.push_back(99);
  char buf[64];
  const int32_t r = mt_cam_gcode_legacy(call.post.c_str(), nullptr, nullptr, 0,
                                        call.settings.data(), 9, buf, static_cast<int32_t>(sizeof buf), &call.len,
                                        &call.lines, nullptr, 0, &call.msg_len);
  EXPECT_EQ(r, static_cast<int32_t>(std::strlen(kStartProgram)));
  EXPECT_STREQ(buf, kStartProgram);
}

}  // namespace

namespace {

using namespace gcode_test;

TEST(GcodeDriver, OddNumbersNeverFailTheCall) {
  // Huge and tiny values in every field of every record type, and as
  // settings: the call still answers with a program. Not-a-number and
  // infinite ones are refused as bad arguments.
  const std::string post =
      "$10\n(START)\n$20\nG0 X[AX] Y[AY]\n$25\nG0 Z[ZS]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
      "$50\nG2 X[AX] I[I] J[J]\n$60\nG3 X[AX] R[R]\n$70\nT[T] S[S]\n"
      "$100\nG99 G81 X[AX] Y[AY] Z[ZB] R[ZR]\n$101\nX[AX] Y[AY]\n$200\nG80\n"
      "$710\n1\n$711\n2147483647\n";
  const double inf = std::numeric_limits<double>::infinity();
  // 5e-324 is the smallest positive double, the opposite extreme to 1e300.
  for (double v : {kNaN, inf, -inf, 1e300, -1e300, 5e-324}) {
    std::vector<Record> records;
    // Runs one step past the known types at both ends, so huge values also pass through records of
    // unknown type.
    for (int32_t type = -1; type <= 7; ++type)
      records.push_back({type, std::vector<double>(12, v)});
    const Settings settings = {v, v, v, v, v, v, v, v};
    const Generated g = generate(post, records, settings);
    if (!std::isfinite(v)) {
      // Records and settings both carry the value here, so this shows that the call is refused,
      // not which of the two caused it.
      EXPECT_EQ(g.result, MT_EBADARGS) << v;
      continue;
    }
    EXPECT_GE(g.result, 0) << v;
    EXPECT_GT(g.lines, 0) << v;
  }
}

}  // namespace
