/*
 * Looks for G words in post texts and checks the drill cycles that parsing derives from them. The
 * two word finders are called directly on short strings; the other tests pass a whole text with $
 * section headers through parse_post_definition. For cycles, expect_cycles compares the parsed
 * list with the expected one, field by field and in order. The tables share no state, so rows can
 * be added or moved freely.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "post/drill_cycles.h"
#include "post/post_definition.h"

namespace {

using namespace std::string_literals;

// A word counts when no letter or digit stands before it and no digit follows. An underscore, a
// bracket or a byte above 127 may stand in front, and a point ends the word, so "G81.5" gives G81.
// The first valid word wins: "G810 G82" passes over G810 and gives G82.
TEST(DrillCycles, CycleWordTable) {
  struct Row {
    const char* text;
    std::optional<std::string> code;
  };
  const Row rows[] = {
      {"G81 X[x]", "G81"},     {"G73", "G73"},       {"G74", "G74"},        {"G76", "G76"},
      {"G82", "G82"},          {"G83", "G83"},       {"G84", "G84"},        {"G85", "G85"},
      {"G86", "G86"},          {"G87", "G87"},       {"G88", "G88"},        {"G89", "G89"},
      {"G80", std::nullopt},   {"G75", std::nullopt}, {"G90", std::nullopt}, {"G810", std::nullopt},
      {"XG81", std::nullopt},  {"1G81", std::nullopt}, {"g81", std::nullopt}, {"G8", std::nullopt},
      {"G81.5", "G81"},        {"(G81)", "G81"},     {"G0 G1 G83 G81", "G83"}, {"G810 G82", "G82"},
      {"_G85", "G85"},         {"\xe9G86", "G86"},   {"", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mt::find_cycle_word(row.text), row.code) << "text '" << row.text << "'";
  }
}

// The same word boundaries apply, with G43 and G44 as the accepted words. A blank does not join
// digits: "G4 3" is not G43.
TEST(DrillCycles, ToolLengthWordTable) {
  struct Row {
    const char* text;
    bool found;
  };
  const Row rows[] = {
      {"G43", true},      {"G44 H1", true},  {"T1 M6\nG43 H[t]", true}, {"G430", false},
      {"XG43", false},    {"G42", false},    {"G4", false},             {"g43", false},
      {"G45", false},     {"", false},       {"(G44)", true},           {"G4 3", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mt::has_tool_length_word(row.text), row.found) << "text '" << row.text << "'";
  }
}

TEST(DrillCycles, ToolLengthFlagReadsSection20OrElse21) {
  EXPECT_TRUE(mt::parse_post_definition("$21\nG43 H1\n").tool_length_in_20_21);
  EXPECT_TRUE(mt::parse_post_definition("$20\nG44\n$21\nG0\n").tool_length_in_20_21);
  EXPECT_FALSE(mt::parse_post_definition("$21\nG430\n").tool_length_in_20_21);
  // Two reasons for false in one text: the G43 in section 21 sits behind an apostrophe, which
  // starts a comment, and the one in section 22 is in a section the flag does not read.
  EXPECT_FALSE(mt::parse_post_definition("$21\n' G43\n$22\nG43\n").tool_length_in_20_21);
  EXPECT_FALSE(mt::parse_post_definition("").tool_length_in_20_21);
}

// Expected cycles are written as section, next section, cycle word and retract mode; an empty list
// means that the text defines no cycle.
struct CycleRow {
  const char* name;
  std::string text;
  std::vector<mt::DrillCycle> cycles;
};

void expect_cycles(const CycleRow& row) {
  const auto def = mt::parse_post_definition(row.text);
  // Must be an ASSERT, because the loop indexes the parsed list by the expected size. It leaves
  // just this function, so the remaining rows of the table still run.
  ASSERT_EQ(def.drill_cycles.size(), row.cycles.size()) << row.name;
  for (size_t i = 0; i < row.cycles.size(); ++i) {
    const auto& got = def.drill_cycles[i];
    const auto& want = row.cycles[i];
    EXPECT_EQ(got.section, want.section) << row.name << ", cycle " << i;
    EXPECT_EQ(got.next_section, want.next_section) << row.name << ", cycle " << i;
    EXPECT_EQ(got.code, want.code) << row.name << ", cycle " << i;
    EXPECT_EQ(got.retract_mode, want.retract_mode) << row.name << ", cycle " << i;
  }
}

// A section is a cycle when it has both a cycle word and a Z[ with no letter before it. The
// retract mode is 1 with G99, otherwise 0 with G98, otherwise -1.
TEST(DrillCycles, CycleSections) {
  const CycleRow rows[] = {
      {"G81 with Z[ and G99", "$70\nG81 X[x] Y[y] Z[z] R[r] G99\n", {{70, 0, "G81", 1}}},
      {"G810 is no cycle", "$70\nG810 X[x] Z[z]\n", {}},
      {"no Z[ means no cycle", "$70\nG81 X[x] Y[y]\n", {}},
      {"Z[ must be free", "$70\nG81 XZ[z]\n", {}},
      {"lower case is not recognised", "$70\ng81 Z[z]\n$71\nG81 z[z]\n", {}},
      {"G98 gives 0", "$70\nG98 G83 Z[z] Q[q]\n", {{70, 0, "G83", 0}}},
      {"G99 beats G98", "$70\nG98\nG83 Z[z]\nG99\n", {{70, 0, "G83", 1}}},
      {"G990 and XG99 are no words", "$70\nG83 Z[z] G990 XG99 G98\n", {{70, 0, "G83", 0}}},
      {"neither gives -1", "$70\nG83 Z[z]\n", {{70, 0, "G83", -1}}},
      {"comments do not count", "$70\nG81 Z[z] ' G99\n", {{70, 0, "G81", -1}}},
      {"the cycle word and Z[ may sit on different lines", "$70\nG82 P[p]\nZ[z]\n",
       {{70, 0, "G82", -1}}},
  };
  for (const auto& row : rows) expect_cycles(row);
}

// The search covers sections N+1 to N+5 and passes over those that are absent, empty or hold
// comments alone. The first one with text decides: its number is taken if it has a free X[ and is
// no cycle itself, otherwise the result is 0. From 70 the search reaches 75 but not 76. Near the
// int32 limit, N+5 would overflow, yet 2147483647 must still be found.
TEST(DrillCycles, NextSectionSearch) {
  const CycleRow rows[] = {
      {"71 missing, 72 holds X[", "$70\nG83 Z[z] G98\n$72\nX[x] Y[y]\n", {{70, 72, "G83", 0}}},
      {"71 has text without X[: search stops there",
       "$70\nG83 Z[z] G98\n$71\nG80\n$72\nX[x] Y[y]\n", {{70, 0, "G83", 0}}},
      {"empty and comment-only sections are passed over",
       "$70\nG81 Z[z]\n$71\n$72\n' X[\n\n$73\nX[x]\n", {{70, 73, "G81", -1}}},
      {"N+5 is the last one searched", "$70\nG81 Z[z]\n$75\nX[x]\n", {{70, 75, "G81", -1}}},
      {"N+6 is too far", "$70\nG81 Z[z]\n$76\nX[x]\n", {{70, 0, "G81", -1}}},
      {"a following cycle gives 0 and is a cycle of its own",
       "$70\nG81 Z[z]\n$71\nG82 X[x] Z[z]\n$72\nX[x]\n",
       {{70, 0, "G81", -1}, {71, 72, "G82", -1}}},
      {"X[ must be free", "$70\nG81 Z[z]\n$71\nAX[x]\n", {{70, 0, "G81", -1}}},
      {"a free X[ after a non-free one", "$70\nG81 Z[z]\n$71\nAX[x] (X[y])\n",
       {{70, 71, "G81", -1}}},
      {"no following section", "$70\nG81 Z[z]\n", {{70, 0, "G81", -1}}},
      {"near the int32 limit", "$2147483646\nG81 Z[z]\n$2147483647\nX[x]\n",
       {{2147483646, 2147483647, "G81", -1}}},
      {"ascending order of sections",
       "$90\nG85 Z[z]\n$10\nG73 Z[z]\n$50\nG89 Z[z] G99\n",
       {{10, 0, "G73", -1}, {50, 0, "G89", 1}, {90, 0, "G85", -1}}},
  };
  for (const auto& row : rows) expect_cycles(row);
}

}  // namespace
