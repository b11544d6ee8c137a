// Runs mt_cam_gcode_legacy the way a caller does: a first call to learn the
// lengths, a second one with buffers of exactly the right size.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "moltracore.h"

namespace gcode_test {

struct Record {
  int32_t type;
  std::vector<double> d;  // up to MT_LEGACY_RECORD_DOUBLES values, the rest are 0
};

// safe_z, zm, zb, zp, tool_number, spindle_speed, feed_rate, g83_feed
using Settings = std::array<double, MT_LEGACY_SETTING_COUNT>;
inline constexpr Settings kSettings = {5, 1, -10, 2, 1, 10000, 1000, 200};

struct Generated {
  int32_t result = 0;
  std::string program;
  std::string messages;
  int32_t lines = -1;
};

inline void flatten(const std::vector<Record>& records, std::vector<int32_t>& types,
                    std::vector<double>& data) {
  for (const Record& r : records) {
    types.push_back(r.type);
    for (size_t i = 0; i < MT_LEGACY_RECORD_DOUBLES; ++i)
      data.push_back(i < r.d.size() ? r.d[i] : 0.0);
  }
}

inline Generated generate(const std::string& post, const std::vector<Record>& records = {},
                          const Settings& settings = kSettings) {
  std::vector<int32_t> types;
  std::vector<double> data;
  flatten(records, types, data);
  const auto count = static_cast<int32_t>(records.size());
  int32_t len = -1, lines = -1, msg_len = -1;
  Generated g;
  g.result = mt_cam_gcode_legacy(post.c_str(), types.data(), data.data(), count, settings.data(), 8,
                                 nullptr, 0, &len, &lines, nullptr, 0, &msg_len);
  if (g.result == MT_EMOVE || g.result == MT_EPOST) {
    // Refused: no program, the messages say why.
    std::vector<char> msg(static_cast<size_t>(msg_len) + 1);
    g.result = mt_cam_gcode_legacy(post.c_str(), types.data(), data.data(), count,
                                   settings.data(), 8, nullptr, 0, &len, &lines, msg.data(),
                                   msg_len + 1, &msg_len);
    g.messages.assign(msg.data(), static_cast<size_t>(msg_len));
    g.lines = lines;
    return g;
  }
  if (g.result != MT_EBUFS) return g;
  std::vector<char> buf(static_cast<size_t>(len) + 1), msg(static_cast<size_t>(msg_len) + 1);
  g.result = mt_cam_gcode_legacy(post.c_str(), types.data(), data.data(), count, settings.data(),
                                 8, buf.data(), len + 1, &len, &lines, msg.data(), msg_len + 1,
                                 &msg_len);
  if (g.result >= 0) {
    g.program.assign(buf.data(), static_cast<size_t>(len));
    g.messages.assign(msg.data(), static_cast<size_t>(msg_len));
  }
  g.lines = lines;
  return g;
}

// The program text of a list of lines: each followed by a line feed.
inline std::string program(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

inline std::string messages(const std::vector<std::string>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) text += (i ? "\n" : "") + list[i];
  return text;
}

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Messages raised by the generation, byte for byte.
inline const std::string kRetractInserted =
    "Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. Kiem "
    "tra lai post.";
inline const std::string kHeaderLowWithXY =
    "Header: lenh dua dao xuong Z thap hon Z an toan KEM X/Y - khong tu bo duoc, kiem tra "
    "$10/$12.";
inline const std::string kHeaderLowRemoved =
    "Header: da BO lenh dua dao xuong Z thap hon Z an toan (hanh trinh thua / dam dao xuong "
    "ban).";
inline const std::string kNoDrillCycle =
    "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.";
inline const std::string kCycleLacksValue =
    "Chu trinh khoan cua post thieu gia tri dia chi - bo, chuyen sang dam thang G1.";
inline const std::string kCycleWritesNothing =
    "Chu trinh khoan cua post khong viet dong nao - bo, chuyen sang dam thang G1.";

}  // namespace gcode_test
