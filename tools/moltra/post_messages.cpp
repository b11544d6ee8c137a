#include "post_messages.h"

#include <string_view>

#include "cli_error.h"

namespace moltra {

namespace {

// Each text as the library writes it and its meaning; "{}" stands for the
// part the library fills in, which the meaning repeats.
struct Meaning {
  std::string_view text;
  std::string_view english;
};

constexpr Meaning meanings[] = {
    {"GOTO nhan {} khong ton tai.", "GOTO label {} does not exist."},
    {"Post dung [{}] chua ho tro.", "The post uses [{}], which is not supported."},
    {"Post bao: {}", "The post says: {}"},
    {"Header: lenh dua dao xuong Z thap hon Z an toan KEM X/Y - khong tu bo duoc, kiem tra "
     "$10/$12.",
     "Header: a command takes the tool below safe Z TOGETHER WITH X/Y; it cannot be removed "
     "automatically, check $10/$12."},
    {"Header: da BO lenh dua dao xuong Z thap hon Z an toan (hanh trinh thua / dam dao xuong "
     "ban).",
     "Header: REMOVED a command taking the tool below safe Z (a superfluous move / it would "
     "plunge the tool into the table)."},
    {"Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. "
     "Kiem tra lai post.",
     "The post emitted no tool-lift command in $25; G0 Z<safe> was inserted automatically to "
     "stay safe. Check the post."},
    {"Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.",
     "The post has no usable drilling cycle; drilling with straight G1 plunges."},
    {"Chu trinh khoan cua post thieu gia tri dia chi - bo, chuyen sang dam thang G1.",
     "The post's drilling cycle lacks an address value; dropped, switching to straight G1 "
     "plunges."},
};

bool ends_a_sentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

}  // namespace

std::string english_meaning(const std::string& message) {
  const std::string_view m(message);
  for (const Meaning& entry : meanings) {
    const size_t hole = entry.text.find("{}");
    if (hole == std::string_view::npos) {
      if (m == entry.text) return std::string(entry.english);
      continue;
    }
    const std::string_view before = entry.text.substr(0, hole), after = entry.text.substr(hole + 2);
    if (m.size() < before.size() + after.size() || m.substr(0, before.size()) != before ||
        m.substr(m.size() - after.size()) != after)
      continue;
    const std::string_view filled = m.substr(before.size(), m.size() - before.size() - after.size());
    const size_t at = entry.english.find("{}");
    std::string english = std::string(entry.english.substr(0, at)) + std::string(filled) +
                          std::string(entry.english.substr(at + 2));
    // The post's own words end its sentence, or a full stop does.
    if (after.empty() && !ends_a_sentence(english)) english += '.';
    return english;
  }
  return {};
}

std::string message_line(const std::string& message) {
  const std::string english = english_meaning(message);
  std::string line = "message: " + message;
  if (!english.empty()) line += " (in English: " + english + ")";
  return one_line_text(line);
}

}  // namespace moltra
