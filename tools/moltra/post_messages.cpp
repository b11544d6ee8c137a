#include "post_messages.h"

#include <optional>
#include <string_view>
#include <vector>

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
    {"Post khong phai van ban (byte ma {} o vi tri {}) - khong doc duoc.",
     "The post is not text (byte code {} at offset {}); it cannot be read."},
    {"Post la dinh nghia kieu Vectric (dong begin ...), khong phai post theo muc $ - khong dung "
     "duoc o day.",
     "The post is a Vectric-style definition (a \"begin ...\" line), not a post of numbered $ "
     "sections; it cannot be used here."},
    {"Post khong co muc chuyen dong nao ($20, $40, $50, $60) - khong phai post cua ngon ngu nay.",
     "The post has none of the motion sections ($20, $40, $50, $60); it is not a post of this "
     "language."},
    {"Post bi cat hoac hong: mot dong o ${} mo [ ma khong dong: {}",
     "The post is cut off or damaged: a line of ${} opens a [ that it never closes: {}"},
    {"Post khong viet duoc chuyen dong cua ban ghi {} o ${} - khong tao chuong trinh.",
     "The post writes nothing for the move of record {} in ${}; no program is made."},
    {"Post khong viet duoc cung tron o ${} - da thay bang cac doan thang o $40.",
     "The post writes no arc in ${}; straight feed moves of $40 were written instead."},
    {"Chuong trinh co dia chi khong co gia tri o dong {}: {} - may se bao loi, kiem tra post.",
     "The program has an address without a value on line {}: {}; the controller will report an "
     "error, check the post."},
    {"Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.",
     "The post has no usable drilling cycle; drilling with straight G1 plunges."},
    {"Chu trinh khoan cua post thieu gia tri dia chi - bo, chuyen sang dam thang G1.",
     "The post's drilling cycle lacks an address value; dropped, switching to straight G1 "
     "plunges."},
    {"Chu trinh khoan cua post khong viet dong nao - bo, chuyen sang dam thang G1.",
     "The post's drilling cycle wrote no line; dropped, switching to straight G1 plunges."},
};

bool ends_a_sentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// The parts of `message` that the holes of `text` stand for, in order, or
// nullopt when the message is not that text. A hole takes the shortest
// filling, except the last, which runs up to the text's ending.
std::optional<std::vector<std::string_view>> fillings(std::string_view text, std::string_view message) {
  std::vector<std::string_view> pieces;  // the literal parts around the holes
  for (size_t at = 0;;) {
    size_t hole = text.find("{}", at);
    pieces.push_back(text.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
    if (hole == std::string_view::npos) break;
    at = hole + 2;
  }
  if (pieces.size() == 1) return message == text ? std::optional{std::vector<std::string_view>{}} : std::nullopt;
  const std::string_view first = pieces.front(), last = pieces.back();
  if (message.size() < first.size() + last.size() || message.substr(0, first.size()) != first ||
      message.substr(message.size() - last.size()) != last)
    return std::nullopt;
  std::string_view rest = message.substr(first.size(), message.size() - first.size() - last.size());
  std::vector<std::string_view> filled;
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    size_t next = rest.find(pieces[i]);
    if (next == std::string_view::npos) return std::nullopt;
    filled.push_back(rest.substr(0, next));
    rest.remove_prefix(next + pieces[i].size());
  }
  filled.push_back(rest);
  return filled;
}

}  // namespace

std::string english_meaning(const std::string& message) {
  for (const Meaning& entry : meanings) {
    auto filled = fillings(entry.text, message);
    if (!filled) continue;
    std::string english;
    std::string_view rest = entry.english;
    for (std::string_view part : *filled) {
      size_t hole = rest.find("{}");
      english += std::string(rest.substr(0, hole));
      english += std::string(part);
      rest.remove_prefix(hole + 2);
    }
    english += std::string(rest);
    // The post's own words end its sentence, or a full stop does.
    if (entry.text.size() >= 2 && entry.text.substr(entry.text.size() - 2) == "{}" &&
        !ends_a_sentence(english))
      english += '.';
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
