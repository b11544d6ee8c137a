// The drill cycle table and the tool-length flag, read from section texts.
#include "post/drill_cycles.h"

#include <cstdint>
#include <iterator>

#include "post/post_text.h"

namespace mt {
namespace {

// Scans section texts for G words and builds the drill cycle table from them. The searches share
// find_free, which walks the hits of a fixed string and leaves the rest of the test to a callback.
// find_drill_cycles first builds the text of every section, then tests each for a cycle word
// together with a "Z[" and looks ahead for the section that follows it.
bool is_cycle_code(char tens, char ones) {
  if (tens == '7') return ones == '3' || ones == '4' || ones == '6';
  return tens == '8' && ones >= '1' && ones <= '9';
}

bool digit_at(std::string_view text, size_t pos) {
  return pos < text.size() && ascii_digit(text[pos]);
}

// Searches the positions of `needle` in text, left to right, for the first
// free one that `accept` takes.
template <typename Accept>
size_t find_free(std::string_view text, std::string_view needle, Accept&& accept) {
  // The search resumes one byte after a rejected hit, so "XG81 G83" passes over the first G and
  // finds G83.
  for (size_t p = text.find(needle); p != std::string_view::npos; p = text.find(needle, p + 1)) {
    if (free_position(text, p) && accept(p)) return p;
  }
  return std::string_view::npos;
}

constexpr int32_t kNextSectionRange = 5;

}  // namespace

bool free_position(std::string_view text, size_t pos) {
  return pos == 0 || !ascii_alnum(text[pos - 1]);
}

bool has_free_text(std::string_view text, std::string_view fragment) {
  return find_free(text, fragment, [](size_t) { return true; }) != std::string_view::npos;
}

bool has_free_word(std::string_view text, std::string_view word) {
  return find_free(text, word, [&](size_t p) { return !digit_at(text, p + word.size()); }) !=
         std::string_view::npos;
}

std::optional<std::string> find_cycle_word(std::string_view text) {
  const size_t p = find_free(text, "G", [&](size_t g) {
    // The bounds test must come first, as it guards both reads. "G810" is rejected for its fourth
    // character, while "G81.5" still yields G81.
    return g + 2 < text.size() && is_cycle_code(text[g + 1], text[g + 2]) &&
           !digit_at(text, g + 3);
  });
  if (p == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(p, 3));
}

bool has_tool_length_word(std::string_view text) {
  return find_free(text, "G4", [&](size_t g) {
           return g + 2 < text.size() && (text[g + 2] == '3' || text[g + 2] == '4') &&
                  !digit_at(text, g + 3);
         }) != std::string_view::npos;
}

void find_drill_cycles(PostDefinition& def) {
  // Each section's text is needed once for itself and up to five times as a
  // neighbour; build them all once.
  std::map<int32_t, std::string> texts;
  for (const auto& entry : def.sections) {
    texts.emplace_hint(texts.end(), entry.first, section_text(def, entry.first));
  }

  for (auto it = texts.begin(); it != texts.end(); ++it) {
    const std::string_view text = it->second;
    std::optional<std::string> code = find_cycle_word(text);
    if (!code || !has_free_text(text, "Z[")) continue;

    DrillCycle cycle;
    cycle.section = it->first;
    cycle.code = std::move(*code);
    // G99 is tested first, so it wins when both words occur; -1 means neither does.
    cycle.retract_mode = has_free_word(text, "G99") ? 1 : has_free_word(text, "G98") ? 0 : -1;

    // Widened to 64 bits so that a section number near the int32_t limit can't overflow.
    const int64_t last = static_cast<int64_t>(it->first) + kNextSectionRange;
    for (auto next = std::next(it); next != texts.end() && next->first <= last; ++next) {
      // Empty sections are passed over, and the first one with text decides alone. For a cycle in
      // section 40 with 41 empty, 42 is tested; if it fails, 43 to 45 are not tried.
      if (next->second.empty()) continue;
      const std::string_view following = next->second;
      if (!find_cycle_word(following) && has_free_text(following, "X[")) {
        cycle.next_section = next->first;
      }
      break;
    }
    def.drill_cycles.push_back(std::move(cycle));
  }
}

}  // namespace mt
