// The post language as a post author meets it: numbered settings, sections,
// expressions, the summary and probe, variables, drill cycles and the
// tool-length word; checked through the exports where they show the result
// and through the parsed definition where only it does.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "moltracore.h"
#include "post/post_definition.h"

namespace {

using namespace std::string_literals;

// The length starts at -1, which no valid summary can have, so a call that leaves it alone can be
// noticed.
struct Probed {
  int32_t rc = 0;
  int32_t len = -1;
  std::array<double, 25> probe{};
  std::string summary;
};

Probed probe_post(const std::string& text) {
  Probed p;
  std::vector<char> buf(4096, '#');
  p.rc = mt_cam_parse_probe(text.c_str(), p.probe.data(), 25, buf.data(),
                            static_cast<int32_t>(buf.size()), &p.len);
  // The summary is copied only after the call returns 25, the number of slots. On a failure the
  // length may still be -1, which would become a huge size in the cast. The length does not count
  // the terminating zero.
  if (p.rc == 25) p.summary.assign(buf.data(), static_cast<size_t>(p.len));
  return p;
}

// Line `index` (0 = SEC=, ..., 6 = DRILL=) of a summary.
std::string summary_line(const std::string& summary, int index) {
  size_t begin = 0;
  // The index must name a line that exists. A failed find returns npos, and adding 1 wraps that to
  // 0, which would start again at the first line.
  for (int i = 0; i < index; ++i) begin = summary.find('\n', begin) + 1;
  const size_t end = summary.find('\n', begin);
  // The last line, DRILL=, has no line feed after it, so the rest of the text is taken.
  return summary.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// One probe slot of a post text.
struct SlotRow {
  const char* name;
  std::string text;
  int slot;
  double value;
};

TEST(PostLanguage, SettingsThroughTheProbe) {
  // Slot 1 holds the coordinate decimals and slot 5 the decimal separator as a character code, 44
  // for a comma and 46 for a point. Slot 19 counts distinct motion words, so "G0 g1 G0" gives 2.
  const SlotRow rows[] = {
      {"722 with a trailing comment", "$722\n  4 ' four decimals\n", 1, 4},
      {"722 first content line holds no digit", "$722\nabc\n2\n", 1, 3},
      {"722 after a comment-only and an empty line", "$722\n'only a comment\n\n5\n", 1, 5},
      {"515 with 0", "$515\n0\n", 5, 44},
      {"515 with 1", "$515\n1\n", 5, 46},
      {"515 missing", "$10\nA\n", 5, 46},
      {"753 with X-.25", "$753\nX-.25\n", 7, -0.25},
      {"753 with 1.5e3", "$753\n1.5e3\n", 7, 1.5},
      {"500 with a tab before the last word", "$500\nG0 g1\tG0\n", 19, 2},
      {"500 with three words", "$500\nG1 G0 G2\n", 19, 3},
  };
  for (const auto& row : rows) {
    const Probed p = probe_post(row.text);
    ASSERT_EQ(p.rc, 25) << row.name;
    EXPECT_EQ(p.probe[static_cast<size_t>(row.slot)], row.value) << row.name;
  }
}

TEST(PostLanguage, EmptyTextGivesEveryDefault) {
  const auto def = mt::parse_post_definition("");
  EXPECT_TRUE(def.sections.empty());
  // Both lists are matched by position, so a new setting must be added at the same place in each.
  // The single -1 belongs to line_numbering.
  const std::vector<double> got = {
      double(def.coord_decimals), double(def.int_721),       double(def.feed_decimals),
      double(def.spindle_decimals), def.feed_max,            def.spindle_max,
      def.feed_step,               def.spindle_step,          double(def.line_numbering),
      double(def.line_number_digits), double(def.line_number_start),
      double(def.line_number_step), def.real_532};
  const std::vector<double> want = {3, 0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 1, 0};
  EXPECT_EQ(got, want);
  EXPECT_EQ(def.decimal_separator, '.');
  EXPECT_FALSE(def.plus_sign);
  EXPECT_FALSE(def.flag_530);
  EXPECT_FALSE(def.flag_525);
  EXPECT_FALSE(def.has_50_and_60);
}

TEST(PostLanguage, Sections) {
  using Sections = std::map<int32_t, std::vector<std::string>>;
  struct Row {
    const char* name;
    std::string text;
    Sections sections;
  };
  // The three line-end rows describe the same sections, and their last line C counts although
  // nothing ends it.
  const Row rows[] = {
      {"$12 start opens section 12", "$12 start\nA\n", {{12, {"A"}}}},
      {"$12abc opens nothing", "$10\n$12abc\nA\n", {{10, {"$12abc", "A"}}}},
      {"two blocks headed $20", "$20\nA\n$30\nB\n$20\nC\n", {{20, {"A", "C"}}, {30, {"B"}}}},
      {"lines after $----- and before the first header are dropped",
       "before\n$10\nA\n$-----\nlost\n$11\nB\n", {{10, {"A"}}, {11, {"B"}}}},
      {"line feeds", "$10\nA\n\nB\n$11\nC", {{10, {"A", "", "B"}}, {11, {"C"}}}},
      {"carriage returns", "$10\rA\r\rB\r$11\rC", {{10, {"A", "", "B"}}, {11, {"C"}}}},
      {"mixed line ends", "$10\r\nA\n\r\nB\r$11\nC", {{10, {"A", "", "B"}}, {11, {"C"}}}},
      {"a header beyond int32", "$99999999999\nA\n", {{2147483647, {"A"}}}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mt::parse_post_definition(row.text).sections, row.sections) << row.name;
  }
  EXPECT_EQ(mt::parse_post_definition("$500\nG0 g1\tG0\n").motion_words,
            (std::set<std::string>{"G0", "G1"}));
}

// Names are separated by line feeds and paired with the values by position; count says how many
// values are passed.
struct EvalRow {
  const char* expr;
  const char* names;  // nullptr: no names
  std::vector<double> values;
  int32_t count;
  double result;
};

TEST(PostLanguage, ExpressionsThroughTheExport) {
  // Names match without regard to case, and one with no value counts as 0: with count 2,
  // "a+b*10+c*100" is 1 + 20 + 0 = 21. The name "X\r" does not match x, so the carriage return is
  // part of it. Equality has a tolerance: 0.1+0.2 equals 0.3 and a difference of 1e-10 is ignored,
  // but 1e-7 is not. Dividing by zero or by 1e-13 gives 0. "1 < 2 < 0" gives 1 from its first
  // comparison alone, as chaining from either side would give 0.
  const EvalRow rows[] = {
      {"", nullptr, {}, 0, 0.0},
      {"  \t ", nullptr, {}, 0, 0.0},
      {"2+3*4", nullptr, {}, 0, 14.0},
      {"(2+3)*4", nullptr, {}, 0, 20.0},
      {"2*(3", nullptr, {}, 0, 6.0},
      {"10/0", nullptr, {}, 0, 0.0},
      {"10/0.0000000000001", nullptr, {}, 0, 0.0},
      {"10/0.001", nullptr, {}, 0, 10000.0},
      {"0.1+0.2 = 0.3", nullptr, {}, 0, 1.0},
      {"1 = 1.0000001", nullptr, {}, 0, 0.0},
      {"1 <> 1.0000000001", nullptr, {}, 0, 0.0},
      {"1 < 2 < 0", nullptr, {}, 0, 1.0},
      {"x*2", "x", {4}, 1, 8.0},
      {"x*2", "X\r", {4}, 1, 0.0},
      {"a+b*10+c*100", "A\nB\nC", {1, 2, 3}, 2, 21.0},
      {"a+b*10+c*100", "A", {1, 2, 3}, 3, 1.0},
      {"a == 1", "A", {1}, 1, 0.0},
      {"3 # 4", nullptr, {}, 0, 3.0},
      {"1.2.3", nullptr, {}, 0, 0.0},
      {"nan = nan", nullptr, {}, 0, 0.0},
      {"sqrt(4)", nullptr, {}, 0, 0.0},
      {"1e3", nullptr, {}, 0, 1.0},
      {"-2*3", nullptr, {}, 0, -6.0},
      {"2*-3", nullptr, {}, 0, -6.0},
      {"--2", nullptr, {}, 0, 2.0},
  };
  for (const auto& row : rows) {
    // No row expects -99, so a call that reports success without writing a result fails the check.
    double out = -99.0;
    const std::string label = "expression '"s + row.expr + "'";
    // Rows without values pass a null pointer together with a count of 0.
    EXPECT_EQ(mt_cam_eval(row.expr, row.names, row.values.empty() ? nullptr : row.values.data(),
                          row.count, &out),
              0)
        << label;
    EXPECT_EQ(out, row.result) << label;
  }
}

TEST(PostLanguage, SummaryAndProbe) {
  struct Row {
    const char* name;
    std::string text;
    int line;  // summary line checked
    const char* expected;
  };
  // Sections are listed by number, since sorting as text would put 1000 before 20. Variables come
  // upper-cased and sorted by name, numbers with six decimals. A drill entry reads section,
  // following section, code and retract mode, where G98 gives 0 and a dash means that neither G98
  // nor G99 was found.
  const Row rows[] = {
      {"sections 1000, 20 and 10", "$1000\n$20\n$10\n", 0, "SEC=10,20,1000"},
      {"motion words", "$500\nG1 G0 G2\n", 1, "MOTION=G0,G1,G2"},
      {"number variables", "$1000\nB = 2\na = 1.5\n", 5, "NVAR=A=1.500000;B=2.000000"},
      {"string variables", "$1000\nzeta (\"Z\") = \"x\"\nAlpha (\"A\") = \"y\"\n", 4,
       "SVAR=ALPHA=y;ZETA=x"},
      {"drill cycle with G98", "$70\nG83 X[x] Z[z] G98\n$71\nX[x] Y[y]\n", 6,
       "DRILL=70:71:G83:0"},
      {"drill cycle without G98 and G99", "$70\nG83 X[x] Z[z]\n$71\nX[x] Y[y]\n", 6,
       "DRILL=70:71:G83:-"},
  };
  for (const auto& row : rows) {
    const Probed p = probe_post(row.text);
    ASSERT_EQ(p.rc, 25) << row.name;
    EXPECT_EQ(summary_line(p.summary, row.line), row.expected) << row.name;
  }

  // The values other than 0 are 3 in slot 1, 46 (the point) in slot 5, -1 in slot 11 and 1 in
  // slots 13 and 14.
  const std::array<double, 25> defaults = {0, 3, 0, 0, 0, 46, 0, 0, 0, 0, 0, -1, 0,
                                           1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  double probe[25];
  char buf[64];
  int32_t len = -1;
  // The summary has 42 characters, so 43 is the smallest buffer that also holds the terminating
  // zero.
  EXPECT_EQ(mt_cam_parse_probe("", probe, 25, buf, 43, &len), 25);
  EXPECT_EQ(len, 42);
  EXPECT_EQ(std::string(buf), "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL=");
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(probe[i], defaults[i]) << "slot " << i;
  len = -1;
  // One byte too few fails, but the length is still reported, so a caller can allocate that length
  // plus one and call again.
  EXPECT_EQ(mt_cam_parse_probe("", probe, 25, buf, 42, &len), MT_EBUFS);
  EXPECT_EQ(len, 42);
  len = -1;
  // With fewer than 25 slots the call is refused before the length is written.
  EXPECT_EQ(mt_cam_parse_probe("", probe, 24, buf, 64, &len), MT_EBADARGS);
  EXPECT_EQ(len, -1);
}

TEST(PostLanguage, VariablesDrillCyclesAndToolLength) {
  // The later value wins while the first spelling of the name stays.
  const auto feed = mt::parse_post_definition("$1000\nfeed = 1200\nFEED = 900\n");
  ASSERT_EQ(feed.number_vars.size(), 1u);
  EXPECT_EQ(feed.number_vars[0].name, "feed");
  EXPECT_EQ(feed.number_vars[0].value, 900.0);

  // A name cannot begin with a digit, and a "$LET" line is a statement, not a declaration.
  const auto none = mt::parse_post_definition("$1000\n1x = 1\n$LET y = 2\n");
  EXPECT_TRUE(none.number_vars.empty());
  EXPECT_TRUE(none.string_vars.empty());

  struct CycleRow {
    const char* name;
    std::string text;
    bool cycle;
    const char* code;
    // 1 stands for G99, 0 for G98 and -1 for neither.
    int32_t retract_mode;
    int32_t next_section;
  };
  // G99 may stand on a later line of the same section. The search for the section with X[ passes
  // over a missing 71 and reaches 72, but a 71 that has other text ends it, and next_section is
  // then 0.
  const CycleRow cycles[] = {
      {"G81 with G99", "$70\nG81 X[...] Y[...] Z[...]\nG99\n", true, "G81", 1, 0},
      {"G810 is no cycle", "$70\nG810 X[...] Y[...] Z[...]\nG99\n", false, "", 0, 0},
      {"71 missing, 72 holds X[", "$70\nG81 X[...] Z[...]\n$72\nX[...] Y[...]\n", true, "G81",
       -1, 72},
      {"71 has text without X[", "$70\nG81 X[...] Z[...]\n$71\nM9\n$72\nX[...] Y[...]\n", true,
       "G81", -1, 0},
  };
  for (const auto& row : cycles) {
    const auto def = mt::parse_post_definition(row.text);
    ASSERT_EQ(def.drill_cycles.size(), row.cycle ? 1u : 0u) << row.name;
    // There is no first cycle to look at in these rows.
    if (!row.cycle) continue;
    EXPECT_EQ(def.drill_cycles[0].section, 70) << row.name;
    EXPECT_EQ(def.drill_cycles[0].code, row.code) << row.name;
    EXPECT_EQ(def.drill_cycles[0].retract_mode, row.retract_mode) << row.name;
    EXPECT_EQ(def.drill_cycles[0].next_section, row.next_section) << row.name;
  }

  struct FlagRow {
    const char* text;
    bool flag;
  };
  // G43 must be a whole word, so neither a further digit nor a letter in front of it may count.
  const FlagRow flags[] = {
      {"$21\nG43\n", true}, {"$21\nG430\n", false}, {"$21\nXG43\n", false}, {"", false}};
  for (const auto& row : flags) {
    EXPECT_EQ(mt::parse_post_definition(row.text).tool_length_in_20_21, row.flag) << row.text;
  }
  const auto empty = mt::parse_post_definition("");
  EXPECT_TRUE(empty.string_vars.empty());
  EXPECT_TRUE(empty.number_vars.empty());
  EXPECT_TRUE(empty.drill_cycles.empty());
}

}  // namespace
