// The section interpreter: runs one section as a small script of
// statements ("$" lines) and output templates.
#include "cam/section_interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "cam/line_expansion.h"
#include "post/post_text.h"

namespace mt {
namespace {

// What a line is, decided once per run from its statement view.
enum class LineKind : uint8_t {
  kBlank,     // empty statement view
  kOutput,    // template line
  kBlockIf,   // $IF condition, opening a frame
  kJumpIf,    // $IF condition GOTO n
  kElseIf,    // $ELSEIF condition
  kElseLine,  // $ELSE
  kEndIf,     // $ENDIF
  kLet,       // $LET, well formed
  kJump,      // $GOTO n, well formed
  kLabel,     // keyword LL (a label definition when it has the label form)
  kMessage,   // $MSG
  kExit,      // $EXIT
  kIgnored,   // any other statement, malformed $LET and $GOTO included
};

// A label number as written in a jump: its value when it fits an int32, and
// its digits for the message about an undefined label.
struct LabelRef {
  std::string_view digits;
  int32_t number = 0;
  bool in_range = false;
};

// A line with everything the run needs from it worked out in advance, so that
// a step never re-reads text: loops stay linear in the steps taken.
struct PreparedLine {
  std::string_view view;  // cut at the comment, trimmed
  LineKind kind = LineKind::kBlank;
  int32_t expression = -1;  // index of the tokens of a condition or LET value
  std::string let_name;     // upper-cased
  LabelRef label;           // jump and jump_if: the label jumped to
  int32_t target = -1;      // jump and jump_if: line of the label, -1 undefined
  int32_t matching_end = -1;  // block_if: the matching $ENDIF, -1 none
  int32_t bound_end = -1;     // block_if: the first later $ENDIF or $LL line
  int32_t resume = -1;        // block_if: the line after the next non-empty one
  int32_t close = -1;         // message: the closing $EXIT... line, -1 none
  int32_t next_text = -1;     // the next line whose raw text is not blank
};

// The upper-cased letters after the "$" of a statement view.
std::string keyword_of(std::string_view view) {
  std::string keyword;
  for (size_t i = 1; i < view.size() && ascii_letter(view[i]); ++i) {
    keyword.push_back(ascii_upper(view[i]));
  }
  return keyword;
}

// Reads a run of digits at the start of s (at least one) as a label number.
// Numbers beyond the int32 range are kept as digits only: they name no label.
std::optional<LabelRef> read_label(std::string_view s) {
  size_t end = 0;
  while (end < s.size() && ascii_digit(s[end])) ++end;
  if (end == 0) return std::nullopt;
  LabelRef ref;
  ref.digits = s.substr(0, end);
  int64_t value = 0;
  ref.in_range = true;
  for (char c : ref.digits) {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max()) {
      ref.in_range = false;
      break;
    }
  }
  if (ref.in_range) ref.number = static_cast<int32_t>(value);
  return ref;
}

// "<keyword> <ws>+ <digits>": the label of $GOTO and of the label form of
// $LL, read after a prefix of `skip` bytes.
std::optional<LabelRef> label_after(std::string_view view, size_t skip) {
  if (view.size() <= skip || !ascii_space(view[skip])) return std::nullopt;
  return read_label(view.substr(skip_spaces(view, skip)));
}

// Where the GOTO of a jump condition starts in a trimmed condition text:
// the word GOTO (any case, no name byte before it), white space, digits and
// nothing after them.
std::optional<size_t> jump_goto_position(std::string_view cond) {
  for (size_t p = 0; p + 4 <= cond.size(); ++p) {
    if (!starts_with_ignoring_case(cond.substr(p), "GOTO")) continue;
    if (p > 0 && name_char(cond[p - 1])) continue;
    size_t q = p + 4;
    if (q >= cond.size() || !ascii_space(cond[q])) continue;
    q = skip_spaces(cond, q);
    const size_t digits = q;
    while (q < cond.size() && ascii_digit(cond[q])) ++q;
    if (q == digits) continue;
    if (trim(cond.substr(q)).empty()) return p;
  }
  return std::nullopt;
}

// "$LET <ws>+ name <ws>* = <ws>* expression": the name and the expression.
bool parse_let(std::string_view view, std::string_view& name, std::string_view& expression) {
  size_t pos = 4;
  if (pos >= view.size() || !ascii_space(view[pos])) return false;
  pos = skip_spaces(view, pos);
  if (pos >= view.size() || !name_start(view[pos])) return false;
  const size_t name_begin = pos;
  while (pos < view.size() && name_char(view[pos])) ++pos;
  name = view.substr(name_begin, pos - name_begin);
  pos = skip_spaces(view, pos);
  if (pos >= view.size() || view[pos] != '=') return false;
  pos = skip_spaces(view, pos + 1);
  expression = view.substr(pos);
  return !expression.empty();
}

bool closes_message(std::string_view view) {
  return view.size() >= 5 && starts_with_ignoring_case(view, "$EXIT");
}

// Everything about a section's lines that does not depend on variables.
struct PreparedSection {
  const std::vector<std::string>* raw = nullptr;
  std::vector<PreparedLine> lines;
  std::vector<std::vector<std::string>> expressions;
};

PreparedSection prepare_section(const std::vector<std::string>& raw) {
  PreparedSection section;
  section.raw = &raw;
  // Line indices are int32 throughout; a section could only hold more lines
  // than that with a text of several gigabytes, and the rest is not run.
  const size_t count =
      std::min(raw.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  section.lines.resize(count);
  auto add_expression = [&section](std::string_view text) {
    section.expressions.push_back(tokenize_expression(text));
    return static_cast<int32_t>(section.expressions.size() - 1);
  };

  LabelTable labels;
  for (size_t i = 0; i < count; ++i) {
    PreparedLine& line = section.lines[i];
    line.view = trim(strip_comment(raw[i]));
    const std::string_view view = line.view;
    if (view.empty()) continue;
    if (view[0] != '$') {
      line.kind = LineKind::kOutput;
      continue;
    }
    const std::string keyword = keyword_of(view);
    line.kind = LineKind::kIgnored;
    if (keyword == "IF") {
      const std::string_view cond = trim(view.substr(3));
      if (const auto p = jump_goto_position(cond)) {
        line.kind = LineKind::kJumpIf;
        line.expression = add_expression(trim(cond.substr(0, *p)));
        line.label = *label_after(cond, *p + 4);
      } else {
        line.kind = LineKind::kBlockIf;
        line.expression = add_expression(cond);
      }
    } else if (keyword == "ELSEIF") {
      line.kind = LineKind::kElseIf;
      line.expression = add_expression(trim(view.substr(7)));
    } else if (keyword == "ELSE") {
      line.kind = LineKind::kElseLine;
    } else if (keyword == "ENDIF") {
      line.kind = LineKind::kEndIf;
    } else if (keyword == "LET") {
      std::string_view name;
      std::string_view expression;
      if (parse_let(view, name, expression)) {
        line.kind = LineKind::kLet;
        line.let_name = upper_cased(name);
        line.expression = add_expression(expression);
      }
    } else if (keyword == "GOTO") {
      if (const auto ref = label_after(view, 5)) {
        line.kind = LineKind::kJump;
        line.label = *ref;
      }
    } else if (keyword == "LL") {
      line.kind = LineKind::kLabel;
      const auto ref = label_after(view, 3);
      if (ref && ref->in_range) labels[ref->number] = static_cast<int32_t>(i);
    } else if (keyword == "MSG") {
      line.kind = LineKind::kMessage;
    } else if (keyword == "EXIT") {
      line.kind = LineKind::kExit;
    }
  }

  // Forward links: the matching $ENDIF of each block IF, by a bracket stack.
  std::vector<int32_t> open_ifs;
  for (size_t i = 0; i < count; ++i) {
    PreparedLine& line = section.lines[i];
    if (line.kind == LineKind::kBlockIf) {
      open_ifs.push_back(static_cast<int32_t>(i));
    } else if (line.kind == LineKind::kEndIf && !open_ifs.empty()) {
      section.lines[static_cast<size_t>(open_ifs.back())].matching_end = static_cast<int32_t>(i);
      open_ifs.pop_back();
    }
  }

  // Backward links: the next line of each sort after every line.
  int32_t next_bound = -1;
  int32_t next_non_blank = -1;
  int32_t next_close = -1;
  int32_t next_text = -1;
  for (size_t k = count; k-- > 0;) {
    PreparedLine& line = section.lines[k];
    const auto index = static_cast<int32_t>(k);
    if (line.kind == LineKind::kBlockIf) {
      line.bound_end = next_bound;
      line.resume = next_non_blank < 0 ? static_cast<int32_t>(count) : next_non_blank + 1;
    }
    if (line.kind == LineKind::kMessage) line.close = next_close;
    line.next_text = next_text;
    if (line.kind == LineKind::kEndIf || line.kind == LineKind::kLabel) next_bound = index;
    if (line.kind != LineKind::kBlank) next_non_blank = index;
    if (closes_message(line.view)) next_close = index;
    if (!trim(raw[k]).empty()) next_text = index;
  }

  for (PreparedLine& line : section.lines) {
    if ((line.kind == LineKind::kJump || line.kind == LineKind::kJumpIf) && line.label.in_range) {
      const auto found = labels.find(line.label.number);
      if (found != labels.end()) line.target = found->second;
    }
  }
  return section;
}

bool condition_true(double value) { return std::fabs(value) > kConditionTolerance; }

void report_undefined_label(RunContext& ctx, const LabelRef& label) {
  std::string message = "GOTO nhan ";
  if (label.in_range) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, label.number);
    message.append(buf, res.ptr);
  } else {
    // Out of range, so at least one digit is not a zero.
    message.append(label.digits.substr(label.digits.find_first_not_of('0')));
  }
  message += " khong ton tai.";
  ctx.messages.push_back(std::move(message));
}

// "Post bao: " and the non-blank raw lines between a $MSG line and its
// closing line (or the section's end), trimmed and joined by spaces; empty
// when there are none.
std::string message_text(const PreparedSection& section, size_t msg_line) {
  const PreparedLine& line = section.lines[msg_line];
  const auto end = line.close < 0 ? section.lines.size() : static_cast<size_t>(line.close);
  std::string text;
  for (int32_t k = line.next_text; k >= 0 && static_cast<size_t>(k) < end;
       k = section.lines[static_cast<size_t>(k)].next_text) {
    text += text.empty() ? "Post bao: " : " ";
    text.append(trim((*section.raw)[static_cast<size_t>(k)]));
  }
  return text;
}

}  // namespace

void run_section(const PostDefinition& def, int32_t section_number, RunContext& ctx,
                 std::vector<std::string>& out) {
  const auto found = def.sections.find(section_number);
  if (found == def.sections.end() || found->second.empty()) return;
  const PreparedSection section = prepare_section(found->second);
  const auto count = static_cast<int32_t>(section.lines.size());

  std::vector<IfFrame> frames;
  int32_t current = 0;
  int32_t steps = 0;
  auto evaluate = [&](const PreparedLine& line) {
    return condition_true(
        evaluate_expression(section.expressions[static_cast<size_t>(line.expression)],
                            ctx.numbers));
  };

  while (current < count) {
    if (steps >= kSectionStepLimit) return;
    while (!frames.empty() && frames.back().line_bounded && frames.back().end_line <= current) {
      frames.pop_back();
    }
    const bool active = frames.empty() || frames.back().active;
    const PreparedLine& line = section.lines[static_cast<size_t>(current)];
    int32_t next = current + 1;

    switch (line.kind) {
      case LineKind::kBlank:
      case LineKind::kLabel:
      case LineKind::kIgnored:
        break;
      case LineKind::kOutput:
        if (active) {
          std::string text = expand_line(line.view, def, ctx);
          size_t end = text.size();
          while (end > 0 && ascii_space(text[end - 1])) --end;
          if (end > 0) {
            text.resize(end);
            out.push_back(std::move(text));
          }
        }
        break;
      case LineKind::kJumpIf:
      case LineKind::kJump:
        if (active && (line.kind == LineKind::kJump || evaluate(line))) {
          if (line.target >= 0) {
            next = line.target;
          } else {
            report_undefined_label(ctx, line.label);
          }
        }
        break;
      case LineKind::kBlockIf: {
        const bool value = active && evaluate(line);
        IfFrame frame{active, value, value, 0, false};
        if (line.matching_end >= 0) {
          frame.end_line = line.matching_end;
          frames.push_back(frame);
        } else if (line.bound_end >= 0) {
          frame.end_line = line.bound_end;
          frame.line_bounded = true;
          frames.push_back(frame);
        } else if (!value) {
          next = line.resume;  // the next non-empty line is not executed
        }
        break;
      }
      case LineKind::kElseIf:
        if (!frames.empty()) {
          IfFrame& top = frames.back();
          if (top.outer_active && !top.taken) {
            top.active = evaluate(line);
            if (top.active) top.taken = true;
          } else {
            top.active = false;
          }
        }
        break;
      case LineKind::kElseLine:
        if (!frames.empty()) {
          IfFrame& top = frames.back();
          top.active = top.outer_active && !top.taken;
          top.taken = true;
        }
        break;
      case LineKind::kEndIf:
        if (!frames.empty()) frames.pop_back();
        break;
      case LineKind::kLet:
        if (active) {
          ctx.numbers[line.let_name] = evaluate_expression(
              section.expressions[static_cast<size_t>(line.expression)], ctx.numbers);
        }
        break;
      case LineKind::kMessage:
        if (active) {
          std::string text = message_text(section, static_cast<size_t>(current));
          if (!text.empty()) ctx.messages.push_back(std::move(text));
        }
        if (line.close < 0) return;  // a block without its closing line ends the section
        next = line.close;  // the closing line runs next as a statement
        break;
      case LineKind::kExit:
        if (active) return;
        break;
    }
    ++steps;
    current = next;
  }
}

}  // namespace mt
