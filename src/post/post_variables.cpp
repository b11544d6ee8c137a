// The variable declarations of section 1000: names, kinds and values.
#include "post/post_variables.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "post/post_text.h"

namespace mt {
namespace {

// A string declaration has "(" whose next non-blank byte is a double quote.
bool declares_string(std::string_view line) {
  for (size_t p = line.find('('); p != std::string_view::npos; p = line.find('(', p + 1)) {
    const size_t q = skip_spaces(line, p + 1);
    if (q < line.size() && line[q] == '"') return true;
  }
  return false;
}

// The value text of a declaration: a quoted text after "=", else a number
// after "=", else the text between "<" and the next ">".
std::optional<std::string_view> value_text(std::string_view line) {
  // When the first "=" that leads to a quote has no closing quote, no later
  // one can have one either, so the last quote of the line decides.
  const size_t last_quote = line.rfind('"');
  for (size_t e = line.find('='); e != std::string_view::npos; e = line.find('=', e + 1)) {
    const size_t q = skip_spaces(line, e + 1);
    if (q < line.size() && line[q] == '"' && last_quote != std::string_view::npos &&
        last_quote > q) {
      const size_t close = line.find('"', q + 1);
      return line.substr(q + 1, close - q - 1);
    }
  }
  for (size_t e = line.find('='); e != std::string_view::npos; e = line.find('=', e + 1)) {
    if (const auto token = number_token(line, skip_spaces(line, e + 1), false)) return token;
  }
  // Likewise only the first "<" can reach a ">" when any "<" does.
  const size_t open = line.find('<');
  if (open != std::string_view::npos) {
    const size_t close = line.find('>', open + 1);
    if (close != std::string_view::npos) return line.substr(open + 1, close - open - 1);
  }
  return std::nullopt;
}

double number_value(std::string_view text) {
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (const auto token = number_token(text, pos, false)) return number_token_value(*token);
  }
  return 0.0;
}

// Appends a new variable, or replaces the value of the one whose name matches
// when upper-cased; the stored name keeps its first spelling.
template <typename Var, typename Value>
void declare(std::vector<Var>& vars, std::unordered_map<std::string, size_t>& index,
             std::string_view name, Value&& value) {
  const auto [it, inserted] = index.try_emplace(upper_cased(name), vars.size());
  if (inserted) {
    vars.push_back(Var{std::string(name), std::forward<Value>(value)});
  } else {
    vars[it->second].value = std::forward<Value>(value);
  }
}

}  // namespace

void read_post_variables(PostDefinition& def) {
  const auto section = def.sections.find(1000);
  if (section == def.sections.end()) return;
  std::unordered_map<std::string, size_t> string_index;
  std::unordered_map<std::string, size_t> number_index;
  for (const std::string& raw : section->second) {
    const std::string_view line = strip_comment(raw);
    const size_t begin = skip_spaces(line, 0);
    if (begin >= line.size() || !name_start(line[begin])) continue;
    size_t end = begin;
    while (end < line.size() && name_char(line[end])) ++end;
    const std::string_view name = line.substr(begin, end - begin);

    const std::optional<std::string_view> text = value_text(line);
    if (declares_string(line)) {
      declare(def.string_vars, string_index, name, std::string(text.value_or(std::string_view())));
    } else {
      const double value = text && !text->empty() ? number_value(*text) : 0.0;
      declare(def.number_vars, number_index, name, value);
    }
  }
}

}  // namespace mt
