#include "vectric/vectric_post.h"

#include "vectric/vectric_text.h"

namespace mt {

VectricPost parse_vectric_post(std::string_view text) {
  VectricPost post;
  // Editors on Windows may save the file with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Pointers into an unordered_map stay valid while other keys are added.
  std::vector<std::string>* current = nullptr;  // set from the first block start on

  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view t = vectric_trim(text.substr(start, end - start));
    start = end + 1;

    if (t.empty() || t.front() == '+') continue;

    if (t.size() >= 6 && vectric_starts_with_nocase(t, "BEGIN ")) {
      // A block named again keeps its lines and gets the new ones appended.
      current = &post.blocks[vectric_upper(vectric_trim(t.substr(6)))];
      continue;
    }

    if (t.size() >= 3 && vectric_starts_with_nocase(t, "VAR")) {
      const size_t open = t.find('[');
      const size_t close = open == std::string_view::npos ? open : t.find(']', open + 1);
      if (close != std::string_view::npos) {
        parse_var_spec(post, t.substr(open + 1, close - open - 1));
        continue;
      }
    }

    if (current != nullptr && t.front() == '"') {
      const bool closed = t.size() >= 2 && t.back() == '"';
      current->emplace_back(closed ? t.substr(1, t.size() - 2) : t);
      continue;
    }

    if (current == nullptr) {
      const size_t eq = t.find('=');
      if (eq != std::string_view::npos && (eq > 0 || t.find('=', 1) != std::string_view::npos)) {
        apply_post_setting(post, vectric_trim(t.substr(0, eq)), vectric_trim(t.substr(eq + 1)));
      }
    }
    // Anything else (settings after the first block, unquoted lines inside a
    // block, lines without '=') is skipped.
  }
  return post;
}

void apply_post_setting(VectricPost& post, std::string_view key, std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  const std::string upper_key = vectric_upper(key);
  if (upper_key == "LINE_ENDING") {
    post.line_ending = decode_line_ending(value);
  } else if (upper_key == "LINE_NUMBER_START") {
    post.first_line_number = vectric_read_int(value);
  } else if (upper_key == "LINE_NUMBER_INCREMENT") {
    post.line_number_increment = vectric_read_int(value);
  }
}

std::string decode_line_ending(std::string_view value) {
  std::string bytes;
  size_t i = 0;
  while (i < value.size()) {
    const size_t open = value.find('[', i);
    if (open == std::string_view::npos) break;
    const size_t close = value.find(']', open + 1);
    // With no ']' left, no later '[' can have one either.
    if (close == std::string_view::npos) break;
    const int32_t code = vectric_read_int(value.substr(open + 1, close - open - 1));
    if (code >= 1 && code <= 255) bytes.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    i = close + 1;
  }
  if (bytes.empty()) bytes = "\r\n";
  return bytes;
}

void parse_var_spec(VectricPost& post, std::string_view bracket_text) {
  std::string_view fields[4];
  size_t count = 0;
  size_t start = 0;
  while (count < 4) {
    const size_t bar = bracket_text.find('|', start);
    const size_t end = bar == std::string_view::npos ? bracket_text.size() : bar;
    fields[count++] = vectric_trim(bracket_text.substr(start, end - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (count < 4) return;

  const std::string_view name = fields[0];
  const std::string_view mode = fields[1];
  const std::string_view format = fields[3];

  VectricVarFormat var;
  var.mode = mode.empty() ? 'A' : vectric_upper(mode.front());
  var.prefix = std::string(fields[2]);
  var.force_sign = !format.empty() && format.front() == '+';
  const size_t point = format.find('.');
  if (point != std::string_view::npos) {
    if (point > 0) var.min_int_digits = vectric_read_int(format.substr(0, point));
    var.decimals = vectric_read_int(format.substr(point + 1));
  } else if (!format.empty()) {
    var.min_int_digits = vectric_read_int(format);
  }

  if (name.empty()) return;
  post.var_formats[vectric_upper(name)] = std::move(var);
}

}  // namespace mt
