// The checks that refuse a post text before any program is written with it.
#include "cam/post_check.h"

#include <array>
#include <cstdint>
#include <set>

#include "cam/post_sections.h"
#include "post/post_text.h"

namespace mt {
namespace {

constexpr std::array<int32_t, 4> kMotionSections = {kRapidSection, kFeedSection, kArcSection,
                                                    kArcOtherSection};

// A byte no text file holds: a control character other than white space.
// A DOS end-of-file mark (26) is let through at the very end.
std::string binary_byte_message(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool control = c < 32 || c == 127;
    if (!control || ascii_space(text[i])) continue;
    if (c == 26 && i + 1 == text.size()) continue;
    return "Post khong phai van ban (byte ma " + std::to_string(c) + " o vi tri " +
           std::to_string(i) + ") - khong doc duoc.";
  }
  return {};
}

// A Vectric definition opens its blocks with lines "begin NAME". A byte
// order mark before the first line is skipped, as the parser skips it.
bool looks_like_vectric(std::string_view text) {
  for (std::string_view line : split_lines(without_byte_order_mark(text))) {
    const std::string_view t = trim(line);
    if (t.size() > 6 && starts_with_ignoring_case(t, "BEGIN") && ascii_space(t[5])) return true;
  }
  return false;
}

// Sections the generator runs and whose template lines reach the program.
std::set<int32_t> run_sections(const PostDefinition& post) {
  std::set<int32_t> sections = {kProgramStartSection, kProgramStartSecondSection,
                                kProgramEndSection,   kProgramEndSecondSection,
                                kRapidSection,        kRetractSection,
                                kFeedSection,         kArcSection,
                                kArcOtherSection,     kToolChangeSection,
                                kToolChangeEndSection, kCycleEndSection};
  for (const DrillCycle& c : post.drill_cycles) {
    sections.insert(c.section);
    if (c.next_section != 0) sections.insert(c.next_section);
  }
  return sections;
}

std::string unclosed_bracket_message(const PostDefinition& post) {
  for (int32_t n : run_sections(post)) {
    const auto it = post.sections.find(n);
    if (it == post.sections.end()) continue;
    for (const std::string& raw : it->second) {
      const std::string_view line = trim(strip_comment(raw));
      if (line.empty() || line[0] == '$') continue;
      const size_t open = line.rfind('[');
      if (open == std::string_view::npos || line.find(']', open) != std::string_view::npos)
        continue;
      return "Post bi cat hoac hong: mot dong o $" + std::to_string(n) +
             " mo [ ma khong dong: " + std::string(line);
    }
  }
  return {};
}

}  // namespace

std::string unusable_post_message(std::string_view text, const PostDefinition& post,
                                  bool has_moves) {
  std::string message = binary_byte_message(text);
  if (!message.empty()) return message;
  bool has_motion = false;
  for (int32_t n : kMotionSections) has_motion = has_motion || section_has_value(post, n);
  if (!has_motion && looks_like_vectric(text))
    return "Post la dinh nghia kieu Vectric (dong begin ...), khong phai post theo muc $ - "
           "khong dung duoc o day.";
  if (!has_motion && has_moves)
    return "Post khong co muc chuyen dong nao ($20, $40, $50, $60) - khong phai post cua ngon "
           "ngu nay.";
  return unclosed_bracket_message(post);
}

}  // namespace mt
