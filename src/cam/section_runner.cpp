#include "cam/section_runner.h"

#include "cam/section_interpreter.h"

namespace mt {

std::vector<std::string_view> split_pieces(const char* text, int32_t count) {
  std::vector<std::string_view> pieces;
  if (text == nullptr || count < 1) return pieces;
  const std::string_view rest_of_text(text);
  size_t start = 0;
  while (pieces.size() < static_cast<size_t>(count)) {
    const size_t feed = rest_of_text.find('\n', start);
    if (feed == std::string_view::npos) {
      pieces.push_back(rest_of_text.substr(start));
      break;
    }
    pieces.push_back(rest_of_text.substr(start, feed - start));
    start = feed + 1;
  }
  return pieces;
}

std::vector<std::string> run_sections(const PostDefinition& def,
                                      std::span<const int32_t> sections, RunContext& ctx) {
  std::vector<std::string> lines;
  for (int32_t section : sections) run_section(def, section, ctx, lines);
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += lines[i];
  }
  return text;
}

}  // namespace mt
