// The section interpreter: statements, conditions, jumps, messages and the
// step limit, observed through the lines and messages of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cam/run_context.h"
#include "cam/section_interpreter.h"
#include "post/post_definition.h"

namespace {

using Lines = std::vector<std::string>;
using Numbers = std::vector<std::pair<std::string, double>>;

// Both outputs are held by value, because the context that collects the messages is local to run()
// and is gone when it returns.
struct RunResult {
  Lines lines;
  Lines messages;
};

// Runs the lines as section 1 of a fresh definition with a fresh context, so no variable, message
// or reported word carries over from one call to the next. Tests that need state kept between
// sections build their own context instead.
RunResult run(const Lines& section, const Numbers& numbers = {}) {
  mt::PostDefinition def;
  def.sections[1] = section;
  mt::RunContext ctx;
  // The values go straight into the map without passing through $LET, so nothing here folds the
  // case of a name. The tables therefore spell names in upper case, the form in which a lower case
  // name is stored and looked up.
  for (const auto& [name, value] : numbers) ctx.numbers[name] = value;
  RunResult result;
  mt::run_section(def, 1, ctx, result.lines);
  result.messages = ctx.messages;
  return result;
}

// An empty list of lines or messages is an expectation too: the row fails if the run produces
// anything there.
struct Case {
  const char* name;
  Lines section;
  Numbers numbers;
  Lines lines;
  Lines messages;
};

// Takes a pointer and a count so that tables of different length share one loop. The EXPECT macros
// do not stop the loop, so a failing row does not hide the later ones, and the streamed name tells
// which row failed.
void check(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    const RunResult result = run(c.section, c.numbers);
    EXPECT_EQ(result.lines, c.lines) << "case " << c.name;
    EXPECT_EQ(result.messages, c.messages) << "case " << c.name;
  }
}

TEST(RunSection, TemplateLines) {
  // An unknown word expands to nothing and is reported by its upper-cased name, so [FOO], [foo]
  // and [Foo*2] together give one message. A line that ends up empty is dropped, while X[FOO]
  // Y[FOO] still leaves "X Y". The comment is cut before expansion, which is why the [FOO] behind
  // the apostrophe is not reported.
  const Case cases[] = {
      {"template", {"G0 X[AX]"}, {{"AX", 1.23456}}, {"G0 X1.235"}, {}},
      {"comment cut", {"G0 X[AX] ' rapid [FOO]"}, {{"AX", 1.0}}, {"G0 X1.000"}, {}},
      {"trimmed", {"  G1  \t"}, {}, {"G1"}, {}},
      {"blank and comment lines", {"", "   ", "' only a comment", "A"}, {}, {"A"}, {}},
      {"empty expansion not output",
       {"[FOO]", "[ ]", "B"},
       {},
       {"B"},
       {"Post dung [FOO] chua ho tro."}},
      {"trailing space of expansion removed", {"X[FOO] Y[FOO]"}, {}, {"X Y"},
       {"Post dung [FOO] chua ho tro."}},
      {"reported once per run", {"[FOO]", "[foo]", "[Foo*2]"}, {}, {},
       {"Post dung [FOO] chua ho tro."}},
      {"unknown statements ignored", {"$FOO", "$10", "$", "$ IF 0", "A"}, {}, {"A"}, {}},
  };
  check(cases, std::size(cases));
}

// A frame remembers whether one of its branches was taken; after that, each further $ELSEIF or
// $ELSE in it stays inactive, even with a true condition. A branch inside an inactive outer frame
// never becomes active, whatever its own condition says.
TEST(RunSection, BlockConditions) {
  // A value counts as true when its magnitude exceeds 1e-9: 2e-9 and -1 are true, 1e-9 itself is
  // false, and NaN is false. In the row that evaluates nothing, the skipped $LET leaves A
  // undefined, so the last line reports [A], and the skipped [BAR] is not reported at all.
  const Case cases[] = {
      {"true", {"$IF A > 1", "yes", "$ENDIF", "after"}, {{"A", 2}}, {"yes", "after"}, {}},
      {"false", {"$IF A > 1", "yes", "$ENDIF", "after"}, {{"A", 0}}, {"after"}, {}},
      {"lower case keywords", {"$if 0", "a", "$else", "b", "$endif"}, {}, {"b"}, {}},
      {"else taken", {"$IF 0", "a", "$ELSE", "b", "$ENDIF"}, {}, {"b"}, {}},
      {"else skipped", {"$IF 1", "a", "$ELSE", "b", "$ENDIF"}, {}, {"a"}, {}},
      {"elseif chain first",
       {"$IF A=1", "one", "$ELSEIF A=2", "two", "$ELSE", "other", "$ENDIF"},
       {{"A", 1}},
       {"one"},
       {}},
      {"elseif chain second",
       {"$IF A=1", "one", "$ELSEIF A=2", "two", "$ELSE", "other", "$ENDIF"},
       {{"A", 2}},
       {"two"},
       {}},
      {"elseif chain else",
       {"$IF A=1", "one", "$ELSEIF A=2", "two", "$ELSE", "other", "$ENDIF"},
       {{"A", 3}},
       {"other"},
       {}},
      {"elseif after a taken branch is not chosen",
       {"$IF 1", "a", "$ELSEIF 1", "b", "$ELSE", "c", "$ENDIF"},
       {},
       {"a"},
       {}},
      {"second true elseif not chosen",
       {"$IF 0", "a", "$ELSEIF 1", "b", "$ELSEIF 1", "c", "$ENDIF"},
       {},
       {"b"},
       {}},
      {"second else is inactive", {"$IF 0", "a", "$ELSE", "b", "$ELSE", "c", "$ENDIF"}, {},
       {"b"}, {}},
      {"elseif without condition is false", {"$IF 0", "a", "$ELSEIF", "b", "$ENDIF"}, {}, {},
       {}},
      {"block if inside a false branch",
       {"$IF 0", "$IF 1", "x", "$ELSE", "y", "$ENDIF", "z", "$ENDIF", "after"},
       {},
       {"after"},
       {}},
      {"inner endif closes only its own frame",
       {"$IF 1", "$IF 0", "x", "$ENDIF", "y", "$ENDIF", "after"},
       {},
       {"y", "after"},
       {}},
      {"false branch evaluates nothing",
       {"$IF 0", "$IF FOO", "$LET A = 5", "[BAR]", "$ENDIF", "$ENDIF", "[A]"},
       {},
       {},
       {"Post dung [A] chua ho tro."}},
      {"else, elseif and endif with no frame",
       {"$ELSE", "a", "$ELSEIF 0", "b", "$ENDIF", "c"},
       {},
       {"a", "b", "c"},
       {}},
      {"unmatched endif before an if", {"$ENDIF", "$IF 0", "a", "$ENDIF", "b"}, {}, {"b"}, {}},
      {"condition tolerance", {"$IF A", "big", "$ENDIF", "$IF B", "tiny", "$ENDIF"},
       {{"A", 2e-9}, {"B", 1e-9}}, {"big"}, {}},
      {"negative is true", {"$IF A", "neg", "$ENDIF"}, {{"A", -1}}, {"neg"}, {}},
      {"nan is false", {"$IF A", "nan", "$ELSE", "else", "$ENDIF"}, {{"A", std::nan("")}},
       {"else"}, {}},
      {"IFX is no IF", {"$IFX 0", "a", "$ENDIF", "b"}, {}, {"a", "b"}, {}},
  };
  check(cases, std::size(cases));
}

// An $IF without an $ENDIF of its own is bounded by position instead. It ends at the next LL line
// or at the $ENDIF of an inner block; if neither follows, a false condition skips just one line.
TEST(RunSection, LineBoundedConditions) {
  // With two $IF and one $ENDIF, the $ENDIF belongs to the inner $IF and also ends the outer one,
  // so "y" is output for B = 0 and B = 1 alike. The one-line skip passes over blank and comment
  // lines first and then drops the next line, even a statement: the skipped $EXIT does not end the
  // section.
  const Case cases[] = {
      {"ended by LL, false", {"$IF A>1", "a", "$LL 5", "b"}, {{"A", 0}}, {"b"}, {}},
      {"ended by LL, true", {"$IF A>1", "a", "$LL 5", "b"}, {{"A", 2}}, {"a", "b"}, {}},
      {"LL keyword without label form ends it too", {"$IF 0", "a", "$LL5", "b"}, {}, {"b"},
       {}},
      {"ended by an inner endif, false",
       {"$IF B", "$IF 1", "x", "$ENDIF", "y"},
       {{"B", 0}},
       {"y"},
       {}},
      {"ended by an inner endif, true",
       {"$IF B", "$IF 1", "x", "$ENDIF", "y"},
       {{"B", 1}},
       {"x", "y"},
       {}},
      {"else inside a line-bounded frame", {"$IF 0", "a", "$ELSE", "b", "$LL 1", "c"}, {},
       {"b", "c"}, {}},
      {"nothing ends it, false: one line skipped",
       {"$IF 0", "", "' note", "skipped", "kept"},
       {},
       {"kept"},
       {}},
      {"nothing ends it, true", {"$IF 1", "a", "b"}, {}, {"a", "b"}, {}},
      {"skipped line may be a statement", {"$IF 0", "$EXIT", "kept"}, {}, {"kept"}, {}},
      {"skip at the end of the section", {"a", "$IF 0", "b"}, {}, {"a"}, {}},
      {"skip with nothing after it", {"a", "$IF 0", "", "  "}, {}, {"a"}, {}},
      {"block if inside a false line-bounded frame",
       {"$IF 0", "$IF 1", "x", "y", "$ENDIF", "z"},
       {},
       {"z"},
       {}},
  };
  check(cases, std::size(cases));
}

// Labels are known before the first line runs, so a jump can go forward, and the last definition
// of a number wins. A jump to an undefined label is reported and the run goes on with the next
// line.
TEST(RunSection, Jumps) {
  // In the row that keeps open frames, the jump lands behind $ELSE while the frame of $IF 1 is
  // still open and active, so "y" is output. The next $ELSE then turns the frame off and drops
  // "z". A condition ending in GOTO and a number opens no frame, so in the last but one row the
  // first $ENDIF closes $IF 0 and the second one matches nothing.
  const Case cases[] = {
      {"goto", {"$GOTO 3", "skipped", "$LL 2", "$LL 3", "b"}, {}, {"b"}, {}},
      {"goto case-insensitive", {"$goto 3", "skipped", "$ll 3", "b"}, {}, {"b"}, {}},
      {"goto backwards once",
       {"$LET C = 0", "$LL 1", "n[C]", "$LET C = C + 1", "$IF C < 3 GOTO 1", "end"},
       {},
       {"n0", "n1", "n2", "end"},
       {}},
      {"text after the digits ignored", {"$GOTO 3abc", "skipped", "$LL 3 more", "b"}, {},
       {"b"}, {}},
      {"leading zeros", {"$GOTO 007", "skipped", "$LL 7", "b"}, {}, {"b"}, {}},
      {"goto without white space does nothing", {"$GOTO10", "a", "$LL 10", "b"}, {},
       {"a", "b"}, {}},
      {"goto without digits does nothing", {"$GOTO x", "a"}, {}, {"a"}, {}},
      {"LL without white space defines no label", {"$GOTO 5", "a", "$LL5", "b"}, {}, {"a", "b"},
       {"GOTO nhan 5 khong ton tai."}},
      {"later label definition wins",
       {"$GOTO 1", "$LL 1", "first", "$EXIT", "$LL 1", "second"},
       {},
       {"second"},
       {}},
      {"undefined label", {"$GOTO 9", "a", "$GOTO 9", "b"}, {}, {"a", "b"},
       {"GOTO nhan 9 khong ton tai.", "GOTO nhan 9 khong ton tai."}},
      {"undefined label written without leading zeros", {"$GOTO 0042"}, {}, {},
       {"GOTO nhan 42 khong ton tai."}},
      {"goto in an inactive branch", {"$IF 0", "$GOTO 9", "$ENDIF", "a"}, {}, {"a"}, {}},
      {"jump keeps open frames",
       {"$IF 1", "$GOTO 1", "$ELSE", "x", "$LL 1", "y", "$ELSE", "z", "$ENDIF", "w"},
       {},
       {"y", "w"},
       {}},
      {"jump condition true", {"$IF A>1 GOTO 5", "x", "$LL 5", "y"}, {{"A", 2}}, {"y"}, {}},
      {"jump condition false", {"$IF A>1 GOTO 5", "x", "$LL 5", "y"}, {{"A", 0}}, {"x", "y"},
       {}},
      {"jump condition lower case", {"$if a>1 goto  5  ", "x", "$LL 5", "y"}, {{"A", 2}},
       {"y"}, {}},
      {"jump condition opens no frame", {"$IF 0 GOTO 5", "x", "$ENDIF", "y", "$LL 5"}, {},
       {"x", "y"}, {}},
      {"jump condition to an undefined label", {"$IF A>1 GOTO 5", "x"}, {{"A", 2}}, {"x"},
       {"GOTO nhan 5 khong ton tai."}},
      {"jump condition inactive", {"$IF 0", "$IF 1 GOTO 5", "$ENDIF", "x"}, {}, {"x"}, {}},
      {"GOTO inside a name is no jump condition",
       {"$IF XGOTO 5", "a", "$ENDIF", "b", "$LL 5"},
       {{"XGOTO", 1}, {"X", 1}},
       {"a", "b"},
       {}},
      {"text after the label: block condition",
       {"$IF 1 GOTO 5 X", "a", "$ENDIF", "$LL 5", "b"},
       {},
       {"a", "b"},
       {}},
      {"jump condition is not counted when matching endifs",
       {"$IF 0", "$IF 1 GOTO 7", "$ENDIF", "a", "$ENDIF", "b"},
       {},
       {"a", "b"},
       {}},
      {"empty jump condition is false", {"$IF GOTO 3", "a", "$LL 3"}, {}, {"a"}, {}},
  };
  check(cases, std::size(cases));
}

// Label numbers beyond the int32 range name no label: defining one has no
// effect and jumping to one reports an undefined label with its digits.
TEST(RunSection, LabelNumbersBeyondInt32) {
  // Leading zeros do not count towards the range, so a long run of zeros before 5 still reaches
  // label 5. Clamping 99999999999 to the int32 maximum would hit the label 2147483647, which that
  // row rules out. The last but one number does not fit a signed 64-bit integer either, yet its
  // digits appear in full in the message.
  const Case cases[] = {
      {"largest int32 label", {"$GOTO 2147483647", "a", "$LL 2147483647", "b"}, {}, {"b"}, {}},
      {"one above", {"$GOTO 2147483648", "a", "$LL 2147483648", "b"}, {}, {"a", "b"},
       {"GOTO nhan 2147483648 khong ton tai."}},
      {"does not alias a smaller label",
       {"$GOTO 99999999999", "a", "$LL 2147483647", "b"},
       {},
       {"a", "b"},
       {"GOTO nhan 99999999999 khong ton tai."}},
      {"jump condition", {"$IF 1 GOTO 000099999999999999999999", "a"}, {}, {"a"},
       {"GOTO nhan 99999999999999999999 khong ton tai."}},
      {"many leading zeros still in range", {"$GOTO 00000000000000000005", "a", "$LL 5", "b"},
       {}, {"b"}, {}},
  };
  check(cases, std::size(cases));
}

TEST(RunSection, Let) {
  // The rows with a malformed or inactive $LET preset A to 5, so a statement that assigned anyway
  // would show up as another number. The old value is read before the new one is stored, so A = A
  // + 1 turns 1 into 2. [AX] prints as a coordinate with three decimals, 1.500, where [A] prints
  // as an integer.
  const Case cases[] = {
      {"assign", {"$LET A = 2*B", "[A]"}, {{"B", 3}}, {"6"}, {}},
      {"unknown operand is 0, no message", {"$LET A = 2*B", "[A]"}, {}, {"0"}, {}},
      {"lower case name stored upper-cased", {"$let ax=1.5", "[AX]"}, {}, {"1.500"}, {}},
      {"overwrites", {"$LET A = 1", "$LET A = A + 1", "[A]"}, {}, {"2"}, {}},
      {"inactive", {"$IF 0", "$LET A = 1", "$ENDIF", "[A]"}, {{"A", 5}}, {"5"}, {}},
      {"no white space after LET", {"$LETA = 1", "[A]"}, {{"A", 5}}, {"5"}, {}},
      {"no expression", {"$LET A =", "[A]"}, {{"A", 5}}, {"5"}, {}},
      {"no equal sign", {"$LET A 1", "[A]"}, {{"A", 5}}, {"5"}, {}},
      {"name starts with a digit", {"$LET 1A = 1", "[A]"}, {{"A", 5}}, {"5"}, {}},
      {"comment cut", {"$LET A = 1 ' = 2", "[A]"}, {}, {"1"}, {}},
      {"underscore name", {"$LET _x1 = 4", "[_X1]"}, {}, {"4"}, {}},
  };
  check(cases, std::size(cases));
}

// A message block takes its lines as text up to a line starting with $EXIT in any case. The lines
// are trimmed, blank ones are dropped and the rest are joined with single spaces; apostrophes
// stay, since no comment is cut there.
TEST(RunSection, MessagesAndExit) {
  // Plain $EXIT closes the block and also ends the section, while $EXITNOW or $EXITX only closes
  // it. An inactive block still swallows its lines, so its $EXIT ends nothing, but when it is
  // unclosed even the $ENDIF is taken as text and "after" is never reached. Messages are not
  // merged: the loop runs for N = 1 and 2 and raises the same text twice.
  const Case cases[] = {
      {"message block",
       {"$MSG anything", "  hello 'world'  ", "", "two", "$EXIT", "after"},
       {},
       {},
       {"Post bao: hello 'world' two"}},
      {"closing line in any case with a comment", {"$MSG", "a", "  $exit ' done", "after"}, {},
       {}, {"Post bao: a"}},
      {"EXITNOW closes but does not end", {"$MSG", "a", "$EXITNOW", "after"}, {}, {"after"},
       {"Post bao: a"}},
      {"empty block raises nothing", {"$MSG", "", "   ", "$EXITNOW", "after"}, {}, {"after"},
       {}},
      {"unclosed block ends the section", {"$MSG", "a", "b"}, {}, {}, {"Post bao: a b"}},
      {"statements inside are text", {"$MSG", "$IF 0", "[AX]", "$EXITX", "after"}, {},
       {"after"}, {"Post bao: $IF 0 [AX]"}},
      {"inactive block", {"$IF 0", "$MSG", "x", "$EXIT", "$ENDIF", "after"}, {}, {"after"}, {}},
      {"inactive unclosed block still ends the section",
       {"$IF 0", "$MSG", "x", "$ENDIF", "after"},
       {},
       {},
       {}},
      {"exit", {"a", "$exit", "b"}, {}, {"a"}, {}},
      {"exit with text after it", {"a", "$EXIT now", "b"}, {}, {"a"}, {}},
      {"inactive exit", {"$IF 0", "$EXIT", "$ENDIF", "b"}, {}, {"b"}, {}},
      {"EXITNOW alone is ignored", {"a", "$EXITNOW", "b"}, {}, {"a", "b"}, {}},
      {"message in a loop", {"$LET N = 0", "$LL 1", "$LET N = N + 1", "$MSG", "m", "$EXITNOW",
                             "$IF N < 2 GOTO 1"},
       {}, {}, {"Post bao: m", "Post bao: m"}},
  };
  check(cases, std::size(cases));
}

TEST(RunSection, UndefinedOrEmptySectionProducesNothing) {
  mt::PostDefinition def;
  // Section 2 exists but has no lines, while section 1 has no entry at all. Both must leave the
  // output as it was, including the line already in it.
  def.sections[2] = {};
  mt::RunContext ctx;
  Lines out = {"kept"};
  mt::run_section(def, 1, ctx, out);
  mt::run_section(def, 2, ctx, out);
  EXPECT_EQ(out, Lines{"kept"});
  EXPECT_TRUE(ctx.messages.empty());
}

TEST(RunSection, AppendsAndSharesVariablesAcrossRuns) {
  mt::PostDefinition def;
  def.sections[10] = {"$LET A = 4", "first"};
  def.sections[12] = {"A[A]"};
  mt::RunContext ctx;
  Lines out = {"kept"};
  mt::run_section(def, 10, ctx, out);
  mt::run_section(def, 12, ctx, out);
  mt::run_section(def, 12, ctx, out);
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces. A4 appears twice because the value set by section 10 stays in the context for
  // both runs of section 12.
  EXPECT_EQ(out, (Lines{"kept", "first", "A4", "A4"}));
}

// The unsupported-word report is kept for the context, not per section run.
TEST(RunSection, ReportedWordsLastForTheContext) {
  mt::PostDefinition def;
  def.sections[1] = {"[FOO]"};
  mt::RunContext ctx;
  Lines out;
  mt::run_section(def, 1, ctx, out);
  mt::run_section(def, 1, ctx, out);
  EXPECT_EQ(ctx.messages, Lines{"Post dung [FOO] chua ho tro."});
}

TEST(RunSection, EndlessLoopStopsAtTheStepLimit) {
  // Steps go LL, a, GOTO, LL, ...: 100000 steps output "a" 33333 times.
  const RunResult result = run({"$LL 1", "a", "$GOTO 1"});
  // 33333 full rounds take 99999 steps, and the last step only visits the label again.
  EXPECT_EQ(result.lines.size(), 33333u);
  // Reaching the limit ends the run silently, and the lines output so far are kept.
  EXPECT_TRUE(result.messages.empty());
}

TEST(RunSection, StepLimitCountsBlankAndInactiveLines) {
  // Six steps per round, "a" at steps 4, 10, ..., 99994: 16666 lines.
  const RunResult result = run({"$LL 1", "", "$IF 0", "$ENDIF", "a", "$GOTO 1"});
  // The full rounds use 99996 steps, and the remaining four end at $ENDIF, just before the next
  // "a". If blank lines were free, a round would take five steps and give 20000 lines.
  EXPECT_EQ(result.lines.size(), 16666u);
  // A message block is one step: MSG, EXITNOW, GOTO, LL per round.
  const RunResult messages = run({"$LL 1", "$MSG", "x", "y", "$EXITNOW", "$GOTO 1"});
  // 100000 steps for 25000 messages means four steps per round, so the text lines "x" and "y" cost
  // nothing and the closing line is visited as a statement of its own.
  EXPECT_EQ(messages.messages.size(), 25000u);
}

TEST(RunSection, UndefinedLabelInALoopIsReportedEveryTime) {
  const RunResult result = run({"$LL 1", "$GOTO 2", "$GOTO 1"});
  // Unlike unsupported words, undefined labels are not remembered, so each of the 33333 full
  // rounds adds its own message.
  EXPECT_EQ(result.messages.size(), 33333u);
}

TEST(RunSection, ManyLabelsAndDeepNesting) {
  // The jump needs only three steps to reach "end". Without it, the $GOTO line and the labels
  // would use up the 100000 steps before "end" was visited.
  Lines section = {"$GOTO 99999"};
  for (int i = 0; i < 100000; ++i) section.push_back("$LL " + std::to_string(i));
  section.push_back("end");
  EXPECT_EQ(run(section).lines, Lines{"end"});

  Lines nested;
  // The second $IF is already false, so "inner" stays inactive although every other condition
  // below it is true. The whole section takes 40002 steps and so stays under the limit.
  for (int i = 0; i < 20000; ++i) nested.push_back(i % 2 == 0 ? "$IF 1" : "$IF 0");
  nested.push_back("inner");
  for (int i = 0; i < 20000; ++i) nested.push_back("$ENDIF");
  nested.push_back("after");
  EXPECT_EQ(run(nested).lines, Lines{"after"});
}

}  // namespace
