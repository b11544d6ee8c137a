/*
 * Tests the expression evaluator in three layers: splitting text into tokens, evaluating tokens
 * against a table of named numbers, and the exported mt_cam_eval, which builds that table from a
 * name list and an array of values. The local eval() joins the first two layers. Malformed input
 * raises no error in any of them: unknown names count as 0 and leftover tokens are ignored, so the
 * tables pin down the exact value that odd input gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "moltracore.h"
#include "post/expression.h"

namespace {

using namespace std::string_literals;
using Tokens = std::vector<std::string>;

// The operators <>, <= and >= are taken as pairs; "==" and "=>" fall apart into single characters.
// A number is a run of digits and points, so "1.2.3" stays whole while "1e3" splits before the
// letter. Characters outside the syntax vanish but still separate tokens.
TEST(ExpressionTokens, TokenTable) {
  struct Row {
    // A std::string rather than a pointer, since one row contains a NUL byte that would end a C
    // string early.
    std::string text;
    Tokens tokens;
  };
  const Row rows[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"2+3*4", {"2", "+", "3", "*", "4"}},
      {"(a_1-b)/c", {"(", "a_1", "-", "b", ")", "/", "c"}},
      {"a<>b<=c>=d<e>f", {"a", "<>", "b", "<=", "c", ">=", "d", "<", "e", ">", "f"}},
      {"a==b", {"a", "=", "=", "b"}},
      {"a=>b", {"a", "=", ">", "b"}},
      {"a><b", {"a", ">", "<", "b"}},
      {"< >", {"<", ">"}},
      {"1.2.3", {"1.2.3"}},
      {".5x", {".5", "x"}},
      {"1e3", {"1", "e3"}},
      {"_9a", {"_9a"}},
      {"9a", {"9", "a"}},
      {"[x], y ^ #2 \"q\" 'r' \xe9\xff;", {"x", "y", "2", "q", "r"}},
      {"a\0b"s, {"a", "b"}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(mt::tokenize_expression(rows[i].text), rows[i].tokens) << "row " << i;
  }
}

double eval(const std::string& text, const mt::NumberTable& table = {}) {
  return mt::evaluate_expression(mt::tokenize_expression(text), table);
}

struct EvalRow {
  const char* text;
  double value;
};

TEST(ExpressionEval, PrecedenceAndForgivingSyntax) {
  // The keys are upper case and names are folded before the lookup, so x finds X and y_2 finds
  // Y_2.
  const mt::NumberTable table = {{"A", 1.0}, {"X", 4.0}, {"Y_2", -3.0}, {"SQRT", 0.0}};
  const EvalRow rows[] = {
      {"", 0.0},
      {"   ", 0.0},
      {"2+3*4", 14.0},
      {"(2+3)*4", 20.0},
      {"2*(3", 6.0},
      {"10-4-3", 3.0},
      {"64/4/2", 8.0},
      {"2*3/4*2", 3.0},
      {"-2*3", -6.0},
      {"2*-3", -6.0},
      {"--2", 2.0},
      {"+-+2", -2.0},
      {"-(2+3)*2", -10.0},
      {"2-", 2.0},
      {"*5", 0.0},          // ")" or "*" as a primary looks up a name: 0
      {"3 # 4", 3.0},
      {"3 4", 3.0},
      {"(1+2))*10", 3.0},
      {"((((7", 7.0},
      {"1.2.3", 0.0},
      {".5+1.", 1.5},
      {"1e3", 1.0},
      {"sqrt(4)", 0.0},
      {"x*2", 8.0},
      {"X*y_2", -12.0},
      {"unknown+1", 1.0},
      {"a == 1", 0.0},
      {"x > 3 = 1", 1.0},   // only one comparison; the rest is ignored
      {"1 < 2 < 0", 1.0},
      {"1+1 = 2", 1.0},
      {"2*(1 = 1)", 2.0},
  };
  // Evaluation stops at the first token that cannot continue the expression: "(1+2))*10" ends at
  // the stray bracket with 3, and "sqrt(4)" is the variable SQRT, 0, followed by ignored tokens. A
  // bracket still open at the end counts as closed, so "2*(3" is 6.
  for (const auto& row : rows) {
    EXPECT_EQ(eval(row.text, table), row.value) << "expression '" << row.text << "'";
  }
}

TEST(ExpressionEval, ComparisonsAndTolerance) {
  const EvalRow rows[] = {
      {"0.1+0.2 = 0.3", 1.0},
      {"1 = 1.0000001", 0.0},
      {"1 = 1.0000000001", 1.0},
      {"1 <> 1.0000000001", 0.0},
      {"1 <> 1.0000001", 1.0},
      {"0.1+0.2 < 0.3", 0.0},  // the ordering operators are exact
      {"0.1+0.2 > 0.3", 1.0},
      {"1 <= 1", 1.0},
      {"2 <= 1", 0.0},
      {"1 >= 1", 1.0},
      {"1 >= 2", 0.0},
      {"1 < 1", 0.0},
      {"1 > 1", 0.0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(eval(row.text), row.value) << "expression '" << row.text << "'";
  }
}

// A divisor smaller than 1e-12 in size, of either sign, gives 0 instead of a huge quotient, and
// the calculation goes on from there: 10/0*5+1 is 0*5+1 = 1.
TEST(ExpressionEval, DivisionNearZero) {
  const EvalRow rows[] = {
      {"10/0", 0.0},
      {"10/0.0000000000001", 0.0},
      {"10/-0.0000000000001", 0.0},
      {"10/0.000000000001", 1e13},  // 1e-12 itself is divided by
      {"10/0.001", 10000.0},
      {"10/0*5+1", 1.0},
  };
  for (const auto& row : rows) {
    // Compares within a few units in the last place, because a divisor such as 1e-12 has no exact
    // double.
    EXPECT_DOUBLE_EQ(eval(row.text), row.value) << "expression '" << row.text << "'";
  }
}

TEST(ExpressionEval, InfinityAndNanAreNumbersNotNames) {
  // The table offers values for INF and NAN to show that they are not used; INFX, which merely
  // begins like one, is an ordinary name.
  const mt::NumberTable table = {{"INF", 5.0}, {"NAN", 5.0}, {"INFX", 5.0}};
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(eval("inf", table), inf);
  EXPECT_EQ(eval("-Infinity", table), -inf);
  EXPECT_EQ(eval("INFX", table), 5.0);
  EXPECT_TRUE(std::isnan(eval("NaN", table)));
  EXPECT_TRUE(std::isnan(eval("nan+1", table)));
  // A comparison with NaN gives 0 for each operator listed, even <>, unlike the C++ operator !=.
  const EvalRow rows[] = {
      {"nan = nan", 0.0}, {"nan <> nan", 0.0}, {"nan <> 1", 0.0}, {"nan < 1", 0.0},
      {"nan >= 1", 0.0},  {"1 = nan", 0.0},    {"inf > 1e300", 1.0}, {"10/nan = 0", 0.0},
      // An infinity equals itself: inf - inf is NaN, which the tolerance test
      // alone would read as neither equal nor unequal.
      {"inf = inf", 1.0}, {"inf <> inf", 0.0}, {"-inf = -inf", 1.0}, {"-inf <> -inf", 0.0},
      {"inf = -inf", 0.0}, {"inf <> -inf", 1.0}, {"inf = 1e308", 0.0}, {"inf <> 1e308", 1.0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(eval(row.text, table), row.value) << "expression '" << row.text << "'";
  }
}

// 400 nines exceed the largest double, about 1.8e308, and become infinity; 1e-401 lies below the
// smallest and becomes 0.
TEST(ExpressionEval, LongNumbersSaturateToInfinity) {
  EXPECT_EQ(eval(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(eval("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(ExpressionEval, DeepNestingAndLongSignRunsDoNotExhaustTheStack) {
  // 262144 levels, far more than one recursive call per bracket or sign could be expected to
  // survive. This depth is even, so that many minus signs cancel out and one more makes the result
  // negative.
  const size_t depth = 1 << 18;
  EXPECT_EQ(eval(std::string(depth, '(') + "2" + std::string(depth, ')') + "*3"), 6.0);
  EXPECT_EQ(eval(std::string(depth, '(') + "2"), 2.0);
  EXPECT_EQ(eval(std::string(depth, '-') + "2"), 2.0);
  EXPECT_EQ(eval(std::string(depth + 1, '-') + "2"), -2.0);
  std::string chain = "1";
  // Leaves 100000 brackets open, with a pending addition in front of each: 1 + 100000 = 100001.
  for (int i = 0; i < 100000; ++i) chain += "+(1";
  EXPECT_EQ(eval(chain), 100001.0);
}

// The export binds its variables from a line-feed separated name list.
struct BindRow {
  const char* name;
  const char* expr;
  const char* names;  // nullptr: no names
  std::vector<double> values;
  int32_t count;
  double result;
};

// Names and values pair up by position until either the names or the count runs out. An empty line
// in the list uses up its value: in "a\n\nb" the 2 goes to the empty name and b gets 3. Unbound
// names count as 0, so two of three names give 1 + 20 + 0 = 21.
TEST(CamEval, BindsNamesAndEvaluates) {
  const BindRow rows[] = {
      {"bound name", "x*2", "x", {4.0}, 1, 8.0},
      {"carriage return stays in the name", "x*2", "X\r", {4.0}, 1, 0.0},
      {"blank stays in the name", "x*2", "x ", {4.0}, 1, 0.0},
      {"count limits the names", "a+b*10+c*100", "A\nB\nC", {1, 2, 3}, 2, 21.0},
      {"names limit the count", "a+b", "A", {1, 2, 3}, 3, 1.0},
      {"later equal name wins", "a", "a\nA", {1, 2}, 2, 2.0},
      {"count 0 binds nothing", "a", "a", {1}, 0, 0.0},
      {"negative count binds nothing", "a", "a", {1}, -5, 0.0},
      {"no names", "a+1", nullptr, {1}, 1, 1.0},
      {"empty segment binds the empty name only", "b", "a\n\nb", {1, 2, 3}, 3, 3.0},
      {"inf cannot be a variable", "inf", "inf", {1}, 1, std::numeric_limits<double>::infinity()},
  };
  for (const auto& row : rows) {
    // No row expects -99, so a call that fails to write its result cannot pass.
    double out = -99.0;
    EXPECT_EQ(mt_cam_eval(row.expr, row.names, row.values.data(), row.count, &out), 0) << row.name;
    EXPECT_EQ(out, row.result) << row.name;
  }
  double out = -99.0;
  // Without a value array nothing is bound, even with a count of 1: a is 0 and the sum is 2.
  EXPECT_EQ(mt_cam_eval("a+2", "a", nullptr, 1, &out), 0);
  EXPECT_EQ(out, 2.0);
  EXPECT_EQ(mt_cam_eval("", nullptr, nullptr, 0, &out), 0);
  EXPECT_EQ(out, 0.0);
}

TEST(CamEval, NullExpressionOrOutIsABadArgument) {
  double out = -99.0;
  // A null expression is an error and leaves the output as it was, whereas the empty text above
  // evaluates to 0.
  EXPECT_EQ(mt_cam_eval(nullptr, nullptr, nullptr, 0, &out), MT_EBADARGS);
  EXPECT_EQ(out, -99.0);
  EXPECT_EQ(mt_cam_eval("1", nullptr, nullptr, 0, nullptr), MT_EBADARGS);
}

}  // namespace
