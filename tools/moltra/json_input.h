// Reading JSON job files with nlohmann::json, with errors that name the
// file and the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace moltra {

using Json = nlohmann::json;

// Parses a file ("-": standard input); a malformed file gives an error with
// its line and column.
Json load_json_file(const std::string& path);

// Parses text read from `path` (named in messages).
Json parse_json_text(const std::string& path, const std::string& text);

// Typed access to fields; `where` is the field path used in messages
// ("parts[2].quantity"), `file` the file name.
struct JsonReader {
  std::string file;
  // Every object a member was looked up in, with its place and the keys
  // looked up or accepted, so that keys nobody asked for can be reported.
  struct SeenObject {
    const Json* object;
    std::string where;
    std::vector<std::string> keys;
  };
  mutable std::vector<SeenObject> seen{};

  [[noreturn]] void fail(const std::string& where, const std::string& problem) const;

  const Json& member(const Json& object, const char* key, const std::string& where) const;
  const Json* optional_member(const Json& object, const char* key, const std::string& where) const;
  double number(const Json& value, const std::string& where) const;
  double positive_number(const Json& value, const std::string& where) const;
  int64_t integer(const Json& value, const std::string& where) const;
  bool boolean(const Json& value, const std::string& where) const;
  std::string text(const Json& value, const std::string& where) const;
  // An id: a text or a whole number, returned as its JSON text.
  std::string id(const Json& value, const std::string& where) const;
  const Json& array(const Json& value, const std::string& where) const;
  // [[x, y], ...] or [{"x": .., "y": ..}, ...]
  std::vector<std::pair<double, double>> points(const Json& value, const std::string& where) const;
  // An array of exactly `count` numbers.
  std::vector<double> numbers(const Json& value, size_t count, const std::string& where) const;

  // Marks keys of an object as known without reading them.
  void accept(const Json& object, const std::string& where,
              const std::vector<const char*>& keys) const;
  // Fails on the first key of a looked-at object that was neither looked
  // up nor accepted (a misspelt "quantiy"), naming it and its place.
  void reject_unknown_keys() const;

 private:
  void note_key(const Json& object, const std::string& where, const char* key) const;
};

}  // namespace moltra
