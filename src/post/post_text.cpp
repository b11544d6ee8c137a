#include "post/post_text.h"

namespace mt {

std::string upper_cased(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string_view strip_comment(std::string_view line) {
  const size_t quote = line.find('\'');
  return quote == std::string_view::npos ? line : line.substr(0, quote);
}

std::string_view trim(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && ascii_space(s[begin])) ++begin;
  while (end > begin && ascii_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::optional<int32_t> first_integer(std::string_view) { return std::nullopt; }

std::optional<std::string_view> number_token(std::string_view, size_t, bool) {
  return std::nullopt;
}

double first_number(std::string_view) { return 0.0; }

double number_token_value(std::string_view) { return 0.0; }

std::vector<std::string> split_words(std::string_view) { return {}; }

}  // namespace mt
