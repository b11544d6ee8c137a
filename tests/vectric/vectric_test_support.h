// Shared pieces of the Vectric tests: toolpath builders, the example post
// and a caller of the export that returns the program text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "moltracore.h"
#include "support/example_vectric_post.h"

namespace vectric_test {

struct Toolpath {
  std::vector<int32_t> kinds;
  std::vector<double> moves;

  Toolpath& add(int32_t kind, std::vector<double> values) {
    values.resize(8, 0.0);
    kinds.push_back(kind);
    moves.insert(moves.end(), values.begin(), values.end());
    return *this;
  }
  Toolpath& tool(double speed, double number) { return add(0, {speed, number}); }
  Toolpath& rapid(double x, double y, double z) { return add(1, {x, y, z}); }
  Toolpath& feed(double x, double y, double z, double f) { return add(2, {x, y, z, f}); }
  Toolpath& arc(double x, double y, double z, double i, double j, double f, double dir) {
    return add(3, {x, y, z, i, j, f, dir});
  }
  int32_t count() const { return static_cast<int32_t>(kinds.size()); }
};

struct Output {
  int32_t result = 0;
  std::string text;
  int32_t lines = -1;
};

// Calls the export twice (once to learn the length) as a host would.
inline Output generate(const std::string& post, const Toolpath& path, double speed = 18000,
                       double tool = 1, double safe_z = 5) {
  Output out;
  int32_t len = -1;
  int32_t lines = -1;
  out.result = mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(), path.count(),
                                speed, tool, safe_z, nullptr, 0, &len, &lines);
  if (out.result != MT_EBUFS) return out;
  std::vector<char> buf(static_cast<size_t>(len) + 1, '\x7f');
  out.result = mt_gcode_vectric(post.c_str(), path.kinds.data(), path.moves.data(), path.count(),
                                speed, tool, safe_z, buf.data(), len + 1, &len, &lines);
  if (out.result >= 0) out.text.assign(buf.data(), static_cast<size_t>(len));
  out.lines = lines;
  return out;
}

// Makes a post of a test text that looks at headers, tool changes or line
// numbers only: a text without motion blocks is no post and is refused. The
// rapid block added writes nothing for toolpaths without rapids.
inline std::string with_motion_block(std::string post) {
  if (post.find("_MOVE") == std::string::npos) post += "\nbegin RAPID_MOVE\n\"G0\"\n";
  return post;
}

// Joins lines with CR LF after each one.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline const char* const kExamplePost = kExampleVectricPost;

inline Toolpath example_toolpath() {
  Toolpath p;
  p.rapid(0, 0, 5)
      .feed(0, 0, -1, 500)
      .feed(10, 0, -1, 500)
      .feed(10, 10, -1, 800)
      .arc(20, 10, -1, 5, 0, 800, 1)
      .arc(30, 10, -1, 5, 0, 800, 1)
      .rapid(30, 10, 5);
  return p;
}

// A short job that uses every move kind, every block choice and both arc
// directions: two tools, plunges, changed and unchanged feeds.
inline Toolpath job_toolpath() {
  Toolpath p;
  p.rapid(0, 0, 5)
      .rapid(12.345, 6.789, 5)
      .feed(12.345, 6.789, -1.5, 300)
      .feed(42.345, 6.789, -1.5, 1200)
      .arc(52.345, 16.789, -1.5, 0, 10, 1200, 0)
      .arc(62.345, 26.789, -1.5, 10, 0, 1200, 1)
      .arc(72.345, 16.789, -1.5, 0, -10, 1200, 1)
      .feed(72.345, 6.789, -1.5, 1200)
      .feed(62.345, 6.789, -1.5, 1200)
      .rapid(62.345, 6.789, 5)
      .tool(16000, 2)
      .rapid(0, 0, 5)
      .feed(0, 0, -2, 300)
      .feed(10, 0, -2, 900)
      .arc(20, 0, -2, 5, 0, 900, 1)
      .feed(20, 10, -2, 900)
      .rapid(20, 10, 5);
  return p;
}

// job_toolpath() for posts that cannot change tools: the second segment
// keeps tool 1 and its speed.
inline Toolpath job_toolpath_one_tool() {
  Toolpath p = job_toolpath();
  for (size_t i = 0; i < p.kinds.size(); ++i) {
    if (p.kinds[i] == 0) {
      p.moves[8 * i] = 18000;
      p.moves[8 * i + 1] = 1;
    }
  }
  return p;
}

}  // namespace vectric_test
