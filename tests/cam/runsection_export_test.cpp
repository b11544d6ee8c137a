// mt_cam_runsection through the public header, as the host calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moltracore.h"

namespace {

// The counts start at -1, so a call that leaves them unwritten can be told from one that reports
// 0.
struct Output {
  int32_t result = 0;
  int32_t length = -1;
  int32_t lines = -1;
  std::string text;
};

// Names and text values are single strings with one entry per line, and the counts limit how many
// entries are used. The struct only points at these strings, so they must stay alive until run
// returns.
struct Variables {
  const char* num_names = nullptr;
  std::vector<double> num_values;
  int32_t num_count = 0;
  const char* text_names = nullptr;
  const char* text_values = nullptr;
  int32_t text_count = 0;
};

// The x fill makes a missing terminator visible: the text is read up to the first zero byte, so
// stray x characters would follow the output. An empty num_values is passed as NULL, which lets a
// test leave the values out.
Output run(const char* post, const std::vector<int32_t>& sections, const Variables& vars = {}) {
  Output out;
  std::vector<char> buf(1 << 16, 'x');
  out.result = mt_cam_runsection(
      post, sections.data(), static_cast<int32_t>(sections.size()), vars.num_names,
      vars.num_values.empty() ? nullptr : vars.num_values.data(), vars.num_count,
      vars.text_names, vars.text_values, vars.text_count, buf.data(),
      static_cast<int32_t>(buf.size()), &out.length, &out.lines);
  // A negative result is an error code, and text then stays empty.
  if (out.result >= 0) out.text.assign(buf.data());
  return out;
}

constexpr const char* kPost =
    "$10\n"
    "X[AX] Y[AY]\n"
    "$12\n"
    "G0 Z[AZ]\n"
    "M30\n";

// Lines are joined by line feeds with none after the last, unlike a generated program, where each
// line ends with one. Result and length both count bytes without the terminator: 13 + 1 + 4 + 1 +
// 3 = 22.
TEST(RunSectionExport, RunsSectionsInOrderWithNumbers) {
  Variables vars;
  vars.num_names = "AX\nAY";
  vars.num_values = {1.0, 2.0};
  vars.num_count = 2;
  const Output out = run(kPost, {10, 12}, vars);
  // AZ was not passed: reported (and the report dropped), the bracket empty.
  EXPECT_EQ(out.text, "X1.000 Y2.000\nG0 Z\nM30");
  EXPECT_EQ(out.result, static_cast<int32_t>(out.text.size()));
  EXPECT_EQ(out.length, out.result);
  EXPECT_EQ(out.lines, 3);
}

// The three mark bytes stand in front of the $ of the first header; if they counted as text, that
// line would no longer begin with $10.
TEST(RunSectionExport, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  const Output out = run("\xEF\xBB\xBF$10\n%\n$12\nM30\n", {10, 12});
  EXPECT_EQ(out.text, "%\nM30");
  EXPECT_EQ(out.lines, 2);
}

// One set of variables serves the whole call, and $LET changes it: section 1 raises A from 10 to
// 11, section 2 prints it, and two more runs of section 1 give 13. The $LET line itself leaves no
// output.
TEST(RunSectionExport, RepeatedSectionsAndSharedVariables) {
  const char* post =
      "$1\n"
      "$LET A = A + 1\n"
      "$2\n"
      "A[A]\n";
  Variables vars;
  vars.num_names = "A";
  vars.num_values = {10.0};
  vars.num_count = 1;
  EXPECT_EQ(run(post, {1, 2, 1, 1, 2}, vars).text, "A11\nA13");
}

// The smaller of the count and the number of names decides. With two names and a count of 1, B
// stays unset; with one name and a count of 2, the second value goes unused. Lower-case a still
// sets A.
TEST(RunSectionExport, NumberCountLimitsTheNames) {
  const char* post = "$1\nA[A] B[B]\n";
  Variables vars;
  vars.num_names = "A\nB";
  vars.num_values = {1.0, 2.0};
  vars.num_count = 1;
  EXPECT_EQ(run(post, {1}, vars).text, "A1 B");  // B unset, reported, empty
  vars.num_names = "a";  // one name, count above it: only A
  vars.num_count = 2;
  EXPECT_EQ(run(post, {1}, vars).text, "A1 B");
  vars.num_names = nullptr;
  EXPECT_EQ(run(post, {1}, vars).text, "A B");
}

// Names without a value array set nothing: the call still succeeds and A stays unset.
TEST(RunSectionExport, NumbersNeedValues) {
  const char* post = "$1\nA[A]\n";
  Variables vars;
  vars.num_names = "A";
  vars.num_count = 1;  // values left NULL
  EXPECT_EQ(run(post, {1}, vars).text, "A");
}

// The first name is A plus a carriage return, so [A] finds no value. Callers have to separate
// names with a bare line feed.
TEST(RunSectionExport, NamesAreNotTrimmed) {
  const char* post = "$1\nA[A]\n";
  Variables vars;
  vars.num_names = "A\r\nB";
  vars.num_values = {1.0, 2.0};
  vars.num_count = 2;
  EXPECT_EQ(run(post, {1}, vars).text, "A");
}

// Values are paired with names by position, and a name without a value expands to nothing. The
// blank before [NAME] would then end the line; the expected T12 shows that trailing blanks are
// cut.
TEST(RunSectionExport, TextVariables) {
  const char* post = "$1\nT[TOOL] [NAME]\n";
  Variables vars;
  vars.text_names = "tool\nname";
  vars.text_values = "12\nEnd mill";
  vars.text_count = 2;
  EXPECT_EQ(run(post, {1}, vars).text, "T12 End mill");
  vars.text_count = 1;
  EXPECT_EQ(run(post, {1}, vars).text, "T12");
  vars.text_values = "12";  // fewer values than names
  vars.text_count = 2;
  EXPECT_EQ(run(post, {1}, vars).text, "T12");
  vars.text_values = nullptr;
  EXPECT_EQ(run(post, {1}, vars).text, "T");
}

// The names split into A, B and an empty third one, which takes the value 3, so A and B keep their
// own.
TEST(RunSectionExport, TrailingLineFeedGivesAnEmptyName) {
  const char* post = "$1\nA[A] B[B]\n";
  Variables vars;
  vars.text_names = "A\nB\n";
  vars.text_values = "1\n2\n3";
  vars.text_count = 3;
  EXPECT_EQ(run(post, {1}, vars).text, "A1 B2");
}

// A value follows the position of its name, even of an empty one: with an empty first line B is
// second and reads 2. A count of 0 or below passes no numbers and is no error, unlike a negative
// section count.
TEST(RunSectionExport, NumberNamesAreTheFirstLinesOfTheNameText) {
  const char* post = "$1\nA[A] B[B] C[C]\n";
  const struct {
    const char* names;
    int32_t count;
    const char* text;
  } cases[] = {
      {"A\nB\nC", 2, "A1 B2 C"},
      {"A", 3, "A1 B C"},
      {"\nB", 2, "A B2 C"},  // an empty first name
      {"A\r\nB", 2, "A B2 C"},  // the carriage return stays in the first name
      {"A\nB", 0, "A B C"},
      {"A\nB", -1, "A B C"},
      {nullptr, 3, "A B C"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Variables vars;
    vars.num_names = cases[i].names;
    vars.num_values = {1.0, 2.0, 3.0};
    vars.num_count = cases[i].count;
    const Output out = run(post, {1}, vars);
    EXPECT_EQ(out.result, static_cast<int32_t>(out.text.size())) << "row " << i;
    EXPECT_EQ(out.text, cases[i].text) << "row " << i;
  }
}

// The brackets can read the string variables of section 1000 but not FEED, so the F word loses its
// value. A caller that needs such a number has to pass it as a variable.
TEST(RunSectionExport, PostStringVariablesButNotNumberVariables) {
  const char* post =
      "$1000\n"
      "NAME (\"text\") = \"Router\"\n"
      "FEED = 1200\n"
      "$1\n"
      "([NAME]) F[FEED]\n";
  EXPECT_EQ(run(post, {1}).text, "(Router) F");
}

// The mark ~LN~ remains because this call does no numbering. The $ lines, the message text and the
// bracket with the unset FOO add no line, so the count is 1.
TEST(RunSectionExport, PlaceholderAndMessagesStayOut) {
  const char* post =
      "$1\n"
      "N[N] G0\n"
      "$MSG\n"
      "hello\n"
      "$EXITNOW\n"
      "$GOTO 9\n"
      "[FOO]\n";
  const Output out = run(post, {1});
  EXPECT_EQ(out.text, "N~LN~ G0");
  EXPECT_EQ(out.lines, 1);
}

// NULL is accepted for the sections when their count is 0. An empty text still needs a byte for
// its terminator, so a size of 1 is enough and buf[1] must stay untouched.
TEST(RunSectionExport, NoSectionsGiveAnEmptyText) {
  char buf[4];
  std::memset(buf, 'x', sizeof buf);
  int32_t length = -1;
  int32_t lines = -1;
  EXPECT_EQ(mt_cam_runsection(kPost, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, buf,
                              1, &length, &lines),
            0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], 'x');

  // Section numbers that the post does not have add nothing and raise no error.
  const int32_t missing[] = {99, 12345};
  EXPECT_EQ(mt_cam_runsection(kPost, missing, 2, nullptr, nullptr, 0, nullptr, nullptr, 0, buf,
                              sizeof buf, &length, &lines),
            0);
  EXPECT_EQ(lines, 0);
}

TEST(RunSectionExport, BufferProtocol) {
  const int32_t sections[] = {12};  // "G0 Z\nM30": 8 bytes, 2 lines
  int32_t length = -1;
  int32_t lines = -1;
  // A NULL buffer asks for the sizes, whatever size is passed with it: both counts are filled in
  // although the result is MT_EBUFS.
  EXPECT_EQ(mt_cam_runsection(kPost, sections, 1, nullptr, nullptr, 0, nullptr, nullptr, 0,
                              nullptr, 100, &length, &lines),
            MT_EBUFS);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(lines, 2);

  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  // Reset, so that the values checked next can come only from the following call.
  length = lines = -1;
  // A size of 8 holds the text but not its terminator. The buffer must then stay as it was,
  // without even a cut-off part of the text.
  EXPECT_EQ(mt_cam_runsection(kPost, sections, 1, nullptr, nullptr, 0, nullptr, nullptr, 0, buf,
                              8, &length, &lines),
            MT_EBUFS);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'x'));

  // The smallest size that fits is 9: 8 bytes of text and the terminator in buf[8].
  EXPECT_EQ(mt_cam_runsection(kPost, sections, 1, nullptr, nullptr, 0, nullptr, nullptr, 0, buf,
                              9, &length, &lines),
            8);
  EXPECT_STREQ(buf, "G0 Z\nM30");
  EXPECT_EQ(buf[9], 'x');
}

// Bad arguments are refused before anything is written, so the counts keep -7 and the buffer keeps
// its fill. The null sections row fails because its count is 1.
TEST(RunSectionExport, BadArguments) {
  const int32_t sections[] = {10};
  char buf[64];
  int32_t length = -7;
  int32_t lines = -7;
  const struct {
    const char* name;
    const char* post;
    const int32_t* sections;
    int32_t count;
    int32_t* length;
    int32_t* lines;
  } cases[] = {
      {"null post", nullptr, sections, 1, &length, &lines},
      {"null length", kPost, sections, 1, nullptr, &lines},
      {"null line count", kPost, sections, 1, &length, nullptr},
      {"negative count", kPost, sections, -1, &length, &lines},
      {"null sections", kPost, nullptr, 1, &length, &lines},
  };
  for (const auto& c : cases) {
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(mt_cam_runsection(c.post, c.sections, c.count, nullptr, nullptr, 0, nullptr,
                                nullptr, 0, buf, sizeof buf, c.length, c.lines),
              MT_EBADARGS)
        << c.name;
    EXPECT_EQ(length, -7) << c.name;
    EXPECT_EQ(lines, -7) << c.name;
    EXPECT_EQ(buf[0], 'x') << c.name;
  }
}

// The word settings of the post reach the brackets of its sections.
TEST(RunSectionExport, PostWordSettings) {
  // The double nearest to 1.005 lies slightly below it, yet the result is 1,01, so the rounding
  // follows the decimal reading of the value. F is capped from 4500 to 3000 by $753 and gets its
  // one decimal from $752. S is 123.5 steps of 100 and goes to the even 124, and T goes from 2.5
  // to the even 2.
  const char* post =
      "$510\n1\n"
      "$515\n0\n"
      "$722\n2\n"
      "$752\n1\n$753\n3000\n"
      "$745\n100\n"
      "$20\n"
      "G1 X[AX] Y[AY] F[F] S[S] T[T]\n";
  Variables vars;
  vars.num_names = "AX\nAY\nF\nS\nT";
  vars.num_values = {1.005, -0.004, 4500.0, 12350.0, 2.5};
  vars.num_count = 5;
  EXPECT_EQ(run(post, {20}, vars).text, "G1 X+1,01 Y+0,00 F3000,0 S12400 T2");
}

}  // namespace
