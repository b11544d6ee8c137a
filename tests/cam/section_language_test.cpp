// The section language as a post author writes it: statement spelling
// (case, spacing, prefixes), template lines, conditions, jumps and the step
// limit of the interpreter and the runner, and the word formatters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cam/line_expansion.h"
#include "cam/run_context.h"
#include "cam/section_interpreter.h"
#include "cam/word_format.h"
#include "moltracore.h"
#include "post/post_definition.h"

namespace {

using Lines = std::vector<std::string>;
using Numbers = std::vector<std::pair<std::string, double>>;

// The names in numbers are upper case because they are written to the context as they stand, and
// an empty messages list demands that nothing was reported.
struct Row {
  const char* name;
  Lines section;
  Numbers numbers;
  Lines lines;
  Lines messages;
};

// Each row works on its own copy of the base definition with section 1 replaced. Settings such as
// plus_sign therefore apply to all rows, while sections, variables and reported words do not leak
// from one row to the next.
void check_rows(const mt::PostDefinition& base, const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    mt::PostDefinition def = base;
    def.sections[1] = row.section;
    mt::RunContext ctx;
    for (const auto& [name, value] : row.numbers) ctx.numbers[name] = value;
    Lines out;
    mt::run_section(def, 1, ctx, out);
    EXPECT_EQ(out, row.lines) << "row " << row.name;
    EXPECT_EQ(ctx.messages, row.messages) << "row " << row.name;
  }
}

// Keywords are the letters after "$", compared without regard to case; a
// digit or other non-letter ends the keyword, a letter lengthens it.
TEST(StatementSpelling, KeywordsAndPrefixes) {
  // A line whose keyword is unknown is ignored, not output. With $ENDIFS the $IF 0 therefore has
  // no end, so it skips only "a" and "b" follows. $ELSEIFX opens no branch, so "a" and "b" are
  // both dropped. $LL_2 still ends a condition by its keyword, but without white space and digits
  // after it there is no label, so $GOTO 2 reports one missing. In the last row A is 0: had the
  // comment made it a jump condition, no frame would open and "a" would be output.
  const Row rows[] = {
      {"mixed case IF", {"$iF 0", "a", "$EnDiF", "b"}, {}, {"b"}, {}},
      {"leading white space", {" \t$IF 0", "a", "  $ENDIF", "b"}, {}, {"b"}, {}},
      {"IF directly followed by its condition", {"$IF0", "a", "$ENDIF", "b"}, {}, {"b"}, {}},
      {"IF with a parenthesised condition", {"$IF(A>1)", "a", "$ENDIF"}, {{"A", 2}}, {"a"}, {}},
      {"space after the dollar is no statement", {"$ IF 0", "a", "$ ENDIF", "b"}, {}, {"a", "b"},
       {}},
      {"ENDIF followed by a digit is ENDIF", {"$IF 0", "a", "$ENDIF2", "b"}, {}, {"b"}, {}},
      {"ENDIFS is no ENDIF: line-bounded by nothing",
       {"$IF 0", "a", "$ENDIFS", "b"},
       {},
       {"b"},
       {}},
      {"ELSE IF is an ELSE", {"$IF 0", "a", "$ELSE IF 0", "b", "$ENDIF"}, {}, {"b"}, {}},
      {"ELSEIFX is ignored", {"$IF 0", "a", "$ELSEIFX 1", "b", "$ENDIF", "c"}, {}, {"c"}, {}},
      {"elseif in lower case", {"$if 0", "a", "$elseif 1", "b", "$endif"}, {}, {"b"}, {}},
      {"ELSEIF condition right after the keyword", {"$IF 0", "a", "$ELSEIF1", "b", "$ENDIF"}, {},
       {"b"}, {}},
      {"LET with a tab", {"$LET\tA\t=\t3", "[A]"}, {}, {"3"}, {}},
      {"LET in lower case", {"$let a = 3", "[A]"}, {}, {"3"}, {}},
      {"LETA is no LET", {"$LETA = 3", "[A]"}, {{"A", 1}}, {"1"}, {}},
      {"LET1 is no LET", {"$LET1 = 3", "[A]"}, {{"A", 1}}, {"1"}, {}},
      {"LET without a name", {"$LET = 3", "[A]"}, {{"A", 1}}, {"1"}, {}},
      {"LET with two names", {"$LET A B = 3", "[A]"}, {{"A", 1}}, {"1"}, {}},
      {"LET value with comparison", {"$LET A = 2 > 1", "[A]"}, {}, {"1"}, {}},
      {"LET in a false line-bounded frame", {"$IF 0", "$LET A = 3", "$LL 1", "[A]"}, {{"A", 1}},
       {"1"}, {}},
      {"GOTO with a tab", {"$GOTO\t2", "a", "$LL\t2", "b"}, {}, {"b"}, {}},
      {"GOTOX is ignored", {"$GOTOX 2", "a", "$LL 2", "b"}, {}, {"a", "b"}, {}},
      {"GOTO with a sign does nothing", {"$GOTO -2", "a", "$LL 2", "b"}, {}, {"a", "b"}, {}},
      {"LLX is no label", {"$GOTO 2", "a", "$LLX 2", "b"}, {}, {"a", "b"},
       {"GOTO nhan 2 khong ton tai."}},
      {"label in mixed case", {"$GOTO 2", "a", "$lL 2", "b"}, {}, {"b"}, {}},
      {"label with a comment", {"$GOTO 2", "a", "$LL 2 ' here", "b"}, {}, {"b"}, {}},
      {"EXIT in mixed case", {"a", "$ExIt", "b"}, {}, {"a"}, {}},
      {"EXIT followed by a digit", {"a", "$EXIT1", "b"}, {}, {"a"}, {}},
      {"EXITS is ignored", {"a", "$EXITS", "b"}, {}, {"a", "b"}, {}},
      {"MSG in lower case with text", {"$msg note", "hi", "$exit", "b"}, {}, {},
       {"Post bao: hi"}},
      {"MSGX is ignored", {"$MSGX", "hi", "$EXITNOW", "b"}, {}, {"hi", "b"}, {}},
      {"comment before the dollar", {"' $EXIT", "a"}, {}, {"a"}, {}},
      {"dollar after text is a template", {"a $EXIT"}, {}, {"a $EXIT"}, {}},
      // An underscore ends a keyword like any other non-letter.
      {"IF_ is IF with the condition _A", {"$IF_A", "a", "$ENDIF", "b"}, {{"_A", 1}}, {"a", "b"},
       {}},
      {"ENDIF_ is ENDIF", {"$IF 0", "a", "$ENDIF_X", "b"}, {}, {"b"}, {}},
      {"EXIT_ is EXIT", {"a", "$EXIT_1", "b"}, {}, {"a"}, {}},
      {"LET_ is a malformed LET", {"$LET_A = 1", "[_A]"}, {{"_A", 2}}, {"2"}, {}},
      {"GOTO_ does nothing", {"$GOTO_2", "a", "$LL 2", "b"}, {}, {"a", "b"}, {}},
      {"LL_ bounds a condition but defines no label",
       {"$IF 0", "a", "$LL_2", "b", "$GOTO 2"},
       {},
       {"b"},
       {"GOTO nhan 2 khong ton tai."}},
      {"GOTO in a comment does not make a jump condition",
       {"$IF A ' GOTO 2", "a", "$ENDIF", "$LL 2", "b"},
       {{"A", 0}},
       {"b"},
       {}},
  };
  // The default definition writes coordinates with three decimals, a point and no plus sign, which
  // the expected texts rely on.
  check_rows(mt::PostDefinition{}, rows, std::size(rows));
}

// Template lines and statements of one section, one row each.
TEST(SectionLanguage, Table) {
  // Integer words round ties to even, so 2.5 gives 2 and 3.5 gives 4. A coordinate of -0.0001
  // rounds to zero and loses its minus sign. [N] in either case leaves the mark ~LN~ in the line
  // instead of a number, and a bracket that is never closed is copied as plain text.
  const Row rows[] = {
      {"coordinate word", {"X[AX]"}, {{"AX", 1.23456}}, {"X1.235"}, {}},
      {"tiny negative coordinate", {"X[AX]"}, {{"AX", -0.0001}}, {"X0.000"}, {}},
      {"placeholder", {"[N]", "[n]"}, {}, {"~LN~", "~LN~"}, {}},
      {"blank bracket", {"[ ]"}, {}, {}, {}},
      {"integer words", {"[1+2]", "[2.5]", "[3.5]"}, {}, {"3", "2", "4"}, {}},
      {"unsupported once",
       {"[FOO]", "X[FOO]", "$LL 1", "[foo]"},
       {},
       {"X"},
       {"Post dung [FOO] chua ho tro."}},
      {"open bracket without close", {"X[AX"}, {{"AX", 1}}, {"X[AX"}, {}},
      {"jump condition taken", {"$IF A>1 GOTO 5", "x", "$LL 5", "y"}, {{"A", 2}}, {"y"}, {}},
      {"jump condition to a missing label", {"$IF A>1 GOTO 5", "x"}, {{"A", 2}}, {"x"},
       {"GOTO nhan 5 khong ton tai."}},
      {"if without endif, true", {"$IF A", "t", "$LL 1", "u"}, {{"A", 1}}, {"t", "u"}, {}},
      {"if without endif, false", {"$IF A", "t", "$LL 1", "u"}, {{"A", 0}}, {"u"}, {}},
      {"if without endif or label skips one line", {"$IF A", "", "t", "u"}, {{"A", 0}}, {"u"},
       {}},
      {"block if in a false branch",
       {"$IF 0", "$IF 1", "x", "$ENDIF", "y", "$ENDIF", "z"},
       {},
       {"z"},
       {}},
      {"elseif after a taken branch", {"$IF 1", "a", "$ELSEIF 1", "b", "$ENDIF"}, {}, {"a"}, {}},
      {"message keeps apostrophe text", {"$MSG", "it's here", "$EXIT"}, {}, {},
       {"Post bao: it's here"}},
      {"inactive message block", {"$IF 0", "$MSG", "m", "$EXIT", "$ENDIF", "after"}, {},
       {"after"}, {}},
      {"lower case exit", {"a", "$exit", "b"}, {}, {"a"}, {}},
      {"EXITNOW closes a block only", {"$MSG", "m", "$EXITNOW", "b"}, {}, {"b"},
       {"Post bao: m"}},
      {"GOTO10 does nothing", {"$GOTO10", "a", "$LL 10", "b"}, {}, {"a", "b"}, {}},
      {"LET with an unknown operand", {"$LET A = 2*B", "[A]"}, {}, {"0"}, {}},
  };
  check_rows(mt::PostDefinition{}, rows, std::size(rows));

  mt::PostDefinition plus;
  // Set on the base definition, so check_rows copies it into the definition of each row.
  plus.plus_sign = true;
  const Row plus_rows[] = {
      {"plus sign", {"X[AX]"}, {{"AX", 2}}, {"X+2.000"}, {}},
  };
  check_rows(plus, plus_rows, std::size(plus_rows));
}

TEST(SectionLanguage, EndlessBackwardJump) {
  mt::PostDefinition def;
  // "first" stands before the label and is output once. The loop itself outputs nothing, so only
  // the step limit can end this run, and it does so without a message.
  def.sections[1] = {"first", "$LL 1", "$GOTO 1"};
  mt::RunContext ctx;
  Lines out;
  mt::run_section(def, 1, ctx, out);
  EXPECT_EQ(out, Lines{"first"});
  EXPECT_TRUE(ctx.messages.empty());
}

// The limit counts every visited line, so it also cuts a long straight run.
TEST(SectionLanguage, StepLimitWithoutJumps) {
  mt::PostDefinition def;
  Lines& section = def.sections[1];
  // One line more than the limit allows: L0 to L99999 use up the 100000 steps, and L100000 is
  // never visited.
  for (int i = 0; i < 100001; ++i) section.push_back("L" + std::to_string(i));
  mt::RunContext ctx;
  Lines out;
  mt::run_section(def, 1, ctx, out);
  // ASSERT rather than EXPECT, because back() on an empty vector in the next check would be
  // undefined behaviour.
  ASSERT_EQ(out.size(), 100000u);
  EXPECT_EQ(out.back(), "L99999");
  EXPECT_TRUE(ctx.messages.empty());
}

// The word formatters through their exports.
TEST(SectionLanguage, WordFormatterExports) {
  char buf[32];
  // At three decimals -0.0004 becomes zero and drops its minus sign, and only then gets the plus
  // sign. The return value is the length of the text without the closing zero byte, here 6.
  EXPECT_EQ(mt_cam_fmtcoord(-0.0004, 3, 1, ',', buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "+0,000");
  // A step of 10 snaps 1234.4 to 1230, which is above the maximum of 1000, so the maximum is
  // written.
  EXPECT_EQ(mt_cam_fmtfeed(1234.4, 0, 10.0, 1000.0, '.', buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "1000");
  // A maximum of 0 means no maximum, so the snapped value 1230 remains.
  EXPECT_EQ(mt_cam_fmtfeed(1234.4, 0, 10.0, 0.0, '.', buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "1230");
  const struct {
    double value;
    const char* text;
  } ints[] = {{2.5, "2"}, {-2.5, "-2"}, {3.5, "4"}};
  for (const auto& c : ints) {
    // The cast gives strlen's unsigned result the signed type of the export, so the comparison
    // does not mix signedness.
    EXPECT_EQ(mt_cam_fmtint(c.value, buf, sizeof buf), static_cast<int32_t>(std::strlen(c.text)))
        << c.value;
    EXPECT_STREQ(buf, c.text) << c.value;
  }
  // A null buffer gives the buffer error even though the stated size of 10 would hold the text.
  EXPECT_EQ(mt_cam_fmtint(1.0, nullptr, 10), MT_EBUFS);
}

}  // namespace
