#include "json_input.h"

#include <algorithm>
#include <cmath>

#include "cli_error.h"
#include "files.h"
#include "near_names.h"

namespace moltra {

namespace {

// Line and column (from 1) of a byte offset.
std::pair<size_t, size_t> line_and_column(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

const char* kind_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true/false";
    // Signed, unsigned and floating-point values are separate types in the library and all end up
    // here.
    default: return "a number";
  }
}

// Finds where and why a text fails to parse: the DOM parser does not say
// where a number overflowed, the event parser does.
struct ErrorLocator : nlohmann::json_sax<Json> {
  // Filled by parse_error and read by parse_json_text after the pass; the other events only return
  // true, which lets parsing go on.
  size_t offset = 0;
  std::string message;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& ex) override {
    message = ex.what();
    // The library's text starts "[json.exception.parse_error.101] parse
    // error at line 1, column 2: "; what follows is the reason.
    if (auto bracket = message.find("] "); bracket != std::string::npos)
      message = message.substr(bracket + 2);
    // The position is cut off because parse_json_text puts its own line and column in front of the
    // reason.
    if (message.rfind("parse error", 0) == 0)
      if (auto colon = message.find(": "); colon != std::string::npos)
        message = message.substr(colon + 2);
    // 406 is the library's out-of-range id for a number too large for a double.
    if (ex.id == 406) {
      // An overflowing number: point at its start.
      message = "number out of range: " + last_token;
      // Here the position lies just after the number. In "[1e999]" it is 6 and the token has 5
      // characters, so the offset is 1, where the number starts.
      offset = position >= last_token.size() ? position - last_token.size() : 0;
    } else {
      // The parser counts the byte it stopped at from 1.
      offset = position > 0 ? position - 1 : 0;
    }
    // Returning false ends the pass, so the first error is the one kept.
    return false;
  }
};

}  // namespace

Json parse_json_text(const std::string& path, const std::string& text) {
  // The parser would take a NUL byte for the end of the text and ignore
  // whatever follows it.
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    auto [line, column] = line_and_column(text, nul);
    fail_input(path + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": malformed JSON: a NUL byte");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    ErrorLocator locator;
    // The result is not needed: the locator holds the message and the offset.
    Json::sax_parse(text, &locator);
    auto [line, column] = line_and_column(text, locator.offset);
    fail_input(path + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": malformed JSON: " + (locator.message.empty() ? "unreadable" : locator.message));
  }
}

Json load_json_file(const std::string& path) {
  // Only the name shown in messages changes for "-"; the reader of the file still gets the path as
  // given.
  return parse_json_text(path == "-" ? "standard input" : path, read_text_file(path));
}

// Declared [[noreturn]], so callers use a value right after their check without an else branch.
// Messages read like "job.json: parts[2].quantity: missing".
void JsonReader::fail(const std::string& where, const std::string& problem) const {
  fail_input(file + ": " + where + ": " + problem);
}

// Builds on optional_member, so a key that is present but null counts as missing too. An empty
// `where` stands for the top level and leaves the bare key in the message.
const Json& JsonReader::member(const Json& object, const char* key,
                               const std::string& where) const {
  const Json* found = optional_member(object, key, where);
  if (found == nullptr) fail(where.empty() ? key : where + "." + key, "missing");
  return *found;
}

// Objects are told apart by address, so the document must stay alive and unchanged for as long as
// the reader is used. The place recorded is the one given at the first lookup.
void JsonReader::note_key(const Json& object, const std::string& where, const char* key) const {
  for (SeenObject& s : seen) {
    if (s.object == &object) {
      s.keys.emplace_back(key);
      return;
    }
  }
  seen.push_back({&object, where, {key}});
}

// An empty key list records nothing, so it does not by itself make the object subject to the
// unknown-key check.
void JsonReader::accept(const Json& object, const std::string& where,
                        const std::vector<const char*>& keys) const {
  for (const char* key : keys) note_key(object, where, key);
}

void JsonReader::reject_unknown_keys() const {
  for (const SeenObject& s : seen) {
    for (auto it = s.object->begin(); it != s.object->end(); ++it) {
      const std::string& key = it.key();
      if (std::find(s.keys.begin(), s.keys.end(), key) != s.keys.end()) continue;
      // Only near misses are suggested.
      std::string near = nearest_name(key, s.keys, 3);
      std::string hint = near.empty() ? "" : " (did you mean \"" + near + "\"?)";
      fail(s.where.empty() ? "top level" : s.where,
           "unknown key " + Json(key).dump() + hint);
    }
  }
}

const Json* JsonReader::optional_member(const Json& object, const char* key,
                                        const std::string& where) const {
  if (!object.is_object()) fail(where.empty() ? "top level" : where, "must be an object");
  // Noted before the search, so an absent optional key still counts as known and can be suggested
  // for a misspelt one.
  note_key(object, where, key);
  auto it = object.find(key);
  // An explicit null is treated like an absent key, so the caller's default applies.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// Whole numbers are accepted and converted to double. The other numeric readers of coordinates and
// sizes go through here, so they share the finite check.
double JsonReader::number(const Json& value, const std::string& where) const {
  if (!value.is_number()) fail(where, std::string("must be a number, not ") + kind_name(value));
  double v = value.get<double>();
  if (!std::isfinite(v)) fail(where, "must be a finite number");
  return v;
}

double JsonReader::positive_number(const Json& value, const std::string& where) const {
  double v = number(value, where);
  // Written as a negated comparison so that anything not above 0 fails, zero included.
  if (!(v > 0)) fail(where, "must be above 0");
  return v;
}

int64_t JsonReader::integer(const Json& value, const std::string& where) const {
  // Must come before the next check, which is also true for unsigned values: 9223372036854775808
  // would otherwise be converted to a negative number.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    fail(where, "is too large: " + value.dump());
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    double v = value.get<double>();
    // Lets 800.0 or 8e2 pass as 800, while 2.5 fails. The bound stays below 2^53, up to which a
    // double holds every whole number exactly.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15)
      return static_cast<int64_t>(v);
  }
  fail(where, std::string("must be a whole number, not ") +
                  (value.is_number() ? value.dump() : kind_name(value)));
}

bool JsonReader::boolean(const Json& value, const std::string& where) const {
  if (!value.is_boolean()) fail(where, std::string("must be true or false, not ") + kind_name(value));
  return value.get<bool>();
}

std::string JsonReader::text(const Json& value, const std::string& where) const {
  if (value.is_string()) return value.get<std::string>();
  // A whole number is taken as its digits, so a name given as 17 becomes "17"; 1.5 is refused.
  if (value.is_number_integer()) return value.dump();
  fail(where, std::string("must be a text, not ") + kind_name(value));
}

std::string JsonReader::id(const Json& value, const std::string& where) const {
  // Dumping keeps the quotes of a text, so the text "17" and the number 17 remain different ids.
  if (value.is_string() || value.is_number_integer()) return value.dump();
  fail(where, std::string("must be a text or a whole number, not ") +
                  (value.is_number() ? value.dump() : kind_name(value)));
}

// Returns the same value it was given, so the check can be chained into the access; the reference
// is valid only as long as the document.
const Json& JsonReader::array(const Json& value, const std::string& where) const {
  if (!value.is_array()) fail(where, std::string("must be an array, not ") + kind_name(value));
  return value;
}

std::vector<std::pair<double, double>> JsonReader::points(const Json& value,
                                                          const std::string& where) const {
  std::vector<std::pair<double, double>> result;
  const Json& list = array(value, where);
  result.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::string here = where + "[" + std::to_string(i) + "]";
    const Json& p = list[i];
    // The form is decided per point, so one list may mix both. Object points go through member,
    // which records their keys: an extra "z" is then reported as unknown.
    if (p.is_object()) {
      result.emplace_back(number(member(p, "x", here), here + ".x"),
                          number(member(p, "y", here), here + ".y"));
    } else if (p.is_array() && p.size() == 2) {
      // Indices extend the path, so a bad y of the second point is reported at "outline[1][1]".
      result.emplace_back(number(p[0], here + "[0]"), number(p[1], here + "[1]"));
    } else {
      fail(here, "a point must be [x, y] or {\"x\": .., \"y\": ..}");
    }
  }
  return result;
}

std::vector<double> JsonReader::numbers(const Json& value, size_t count,
                                        const std::string& where) const {
  const Json& list = array(value, where);
  // The length is checked first because the loop below indexes up to `count`.
  if (list.size() != count)
    fail(where, "must hold " + std::to_string(count) + " numbers, not " +
                    std::to_string(list.size()));
  std::vector<double> result;
  for (size_t i = 0; i < count; ++i)
    result.push_back(number(list[i], where + "[" + std::to_string(i) + "]"));
  return result;
}

}  // namespace moltra
