// Profiles around nested outlines: the outward offset through the library,
// passes, tabs, and the toolpath file in either of the tool's two formats.
#include "nest_toolpath.h"

#include <algorithm>
#include <cmath>

#include "cli_error.h"
#include "moltracore.h"
#include "numbers.h"

namespace moltra {

namespace {

const char* const toolpath_options[] = {
    "--toolpath", "--toolpath-for", "--tool-diameter", "--depth",     "--passes",
    "--safe-z",   "--feed",         "--plunge-feed",   "--spindle",   "--tool",
    "--tabs",     "--tab-width",    "--tab-height"};

// A coordinate as the toolpath file shows it: a millionth of a unit is
// plenty, and it keeps 0.1 + 0.2 from showing as 0.30000000000000004.
std::string coord(double v) { return shortest_text(std::round(v * 1e6) / 1e6); }

struct Writer {
  const ProfileSettings& s;
  std::string text;
  double x = 0, y = 0, z = 0;

  void rapid(double to_x, double to_y) {
    if (s.legacy)
      text += "Rapid," + coord(to_x) + "," + coord(to_y) + "\n";
    else
      text += "rapid," + coord(to_x) + "," + coord(to_y) + "," + coord(s.safe_z) + "\n";
    x = to_x;
    y = to_y;
    z = s.safe_z;
  }
  void feed(double to_x, double to_y, double to_z, double rate) {
    if (to_x == x && to_y == y && to_z == z) return;
    text += std::string(s.legacy ? "Linear," : "feed,") + coord(to_x) + "," + coord(to_y) + "," +
            coord(to_z) + "," + coord(rate) + "\n";
    x = to_x;
    y = to_y;
    z = to_z;
  }
  void retract() {
    // The gcode writer retracts before its next rapid move by itself.
    if (!s.legacy) {
      text += "rapid," + coord(x) + "," + coord(y) + "," + coord(s.safe_z) + "\n";
      z = s.safe_z;
    }
  }
};

// Positions along a closed path where something changes: its vertices and
// the ends of its tabs, with whether the stretch after each lies on a tab.
struct Stop {
  double at = 0;  // length along the path from its first vertex
  double x = 0, y = 0;
  bool tab_after = false;
};

std::vector<Stop> stops_along(const ToolPath2& path, const ProfileSettings& s) {
  std::vector<double> lengths{0};
  for (size_t i = 0; i < path.size(); ++i) {
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    lengths.push_back(lengths.back() + std::hypot(b.first - a.first, b.second - a.second));
  }
  double total = lengths.back();
  std::vector<std::pair<double, double>> tabs;  // [from, to] along the path
  if (s.tabs > 0 && total > 0) {
    for (int64_t t = 0; t < s.tabs; ++t) {
      double centre = (static_cast<double>(t) + 0.5) * total / static_cast<double>(s.tabs);
      tabs.emplace_back(std::max(0.0, centre - s.tab_width / 2),
                        std::min(total, centre + s.tab_width / 2));
    }
  }
  auto on_tab = [&tabs](double at) {
    for (const auto& [from, to] : tabs)
      if (at >= from && at < to) return true;
    return false;
  };
  auto point_at = [&](double at) {
    size_t i = static_cast<size_t>(std::upper_bound(lengths.begin(), lengths.end(), at) -
                                   lengths.begin());
    i = std::clamp<size_t>(i, 1, path.size()) - 1;
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    double span = lengths[i + 1] - lengths[i];
    double f = span > 0 ? (at - lengths[i]) / span : 0;
    return std::pair{a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f};
  };
  std::vector<double> marks(lengths.begin(), lengths.end());
  for (const auto& [from, to] : tabs) {
    marks.push_back(from);
    marks.push_back(to);
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<Stop> stops;
  for (size_t i = 0; i < marks.size(); ++i) {
    double at = marks[i];
    auto [px, py] = at >= total ? path.front() : point_at(at);
    double next = i + 1 < marks.size() ? marks[i + 1] : at;
    stops.push_back({at, px, py, i + 1 < marks.size() && on_tab((at + next) / 2)});
  }
  return stops;
}

void profile(Writer& w, const ToolPath2& path, const ProfileSettings& s) {
  if (path.size() < 2) return;
  std::vector<Stop> stops = stops_along(path, s);
  double tab_top = -s.depth + s.tab_height;
  w.rapid(path.front().first, path.front().second);
  for (int64_t pass = 1; pass <= s.passes; ++pass) {
    double level = -s.depth * static_cast<double>(pass) / static_cast<double>(s.passes);
    auto depth_after = [&](const Stop& stop) {
      return stop.tab_after && level < tab_top ? tab_top : level;
    };
    w.feed(stops.front().x, stops.front().y, depth_after(stops.front()), s.plunge_feed);
    for (size_t i = 1; i < stops.size(); ++i) {
      const Stop& stop = stops[i];
      w.feed(stop.x, stop.y, w.z, s.feed);
      // Up onto a tab or down from it, where it starts or ends.
      if (i + 1 < stops.size()) w.feed(stop.x, stop.y, depth_after(stop), s.feed);
    }
  }
  w.retract();
}

double positive_option(const Args& args, const char* name, bool required) {
  auto value = args.number(name);
  if (!value) {
    if (required) fail_usage(args.command + ": --toolpath needs " + name);
    return 0;
  }
  if (!(*value > 0)) fail_usage(args.command + ": " + name + " must be above 0");
  return *value;
}

using P2 = std::pair<double, double>;

double cross(const P2& o, const P2& a, const P2& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

double point_segment(const P2& p, const P2& a, const P2& b) {
  double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / len2, 0.0, 1.0)
                      : 0.0;
  return std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second);
}

double segment_segment(const P2& a, const P2& b, const P2& c, const P2& d) {
  double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return 0;  // they cross
  return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b),
                   point_segment(d, a, b)});
}

}  // namespace

size_t close_pairs(const std::vector<ToolPath2>& outlines, double clearance) {
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (const ToolPath2& o : outlines) {
    Box b{o.front().first, o.front().second, o.front().first, o.front().second};
    for (const auto& [x, y] : o) {
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
    boxes.push_back(b);
  }
  size_t pairs = 0;
  for (size_t i = 0; i < outlines.size(); ++i) {
    for (size_t j = i + 1; j < outlines.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (a.x0 - clearance >= b.x1 || b.x0 - clearance >= a.x1 || a.y0 - clearance >= b.y1 ||
          b.y0 - clearance >= a.y1)
        continue;
      const ToolPath2 &p = outlines[i], &q = outlines[j];
      bool close = false;
      for (size_t m = 0; m < p.size() && !close; ++m)
        for (size_t k = 0; k < q.size() && !close; ++k)
          close = segment_segment(p[m], p[(m + 1) % p.size()], q[k], q[(k + 1) % q.size()]) <
                  clearance;
      if (close) ++pairs;
    }
  }
  return pairs;
}

std::vector<OptionRule> toolpath_option_rules() {
  std::vector<OptionRule> rules;
  for (const char* name : toolpath_options) rules.push_back({name, true});
  return rules;
}

bool read_profile_settings(const Args& args, ProfileSettings& s) {
  if (!args.has("--toolpath")) {
    for (const char* name : toolpath_options)
      if (args.has(name)) fail_usage(args.command + ": " + name + " needs --toolpath");
    return false;
  }
  std::string target = args.text("--toolpath-for").value_or("vectric");
  if (target != "gcode" && target != "vectric")
    fail_usage(args.command + ": --toolpath-for must be 'gcode' or 'vectric', not '" + target + "'");
  s.legacy = target == "gcode";
  s.tool_diameter = positive_option(args, "--tool-diameter", true);
  s.depth = positive_option(args, "--depth", true);
  s.safe_z = positive_option(args, "--safe-z", true);
  s.feed = positive_option(args, "--feed", true);
  s.plunge_feed = args.has("--plunge-feed") ? positive_option(args, "--plunge-feed", true) : s.feed;
  s.passes = args.integer("--passes").value_or(1);
  if (s.passes < 1 || s.passes > 1000) fail_usage(args.command + ": --passes must be 1 to 1000");
  // A program that plunges a standing cutter is worse than none.
  s.spindle = positive_option(args, "--spindle", true);
  s.tool = args.integer("--tool").value_or(1);
  if (s.tool < 0) fail_usage(args.command + ": --tool must be 0 or more");
  s.tabs = args.integer("--tabs").value_or(0);
  if (s.tabs < 0 || s.tabs > 100) fail_usage(args.command + ": --tabs must be 0 to 100");
  if (s.tabs > 0) {
    s.tab_width = positive_option(args, "--tab-width", true);
    s.tab_height = positive_option(args, "--tab-height", true);
    if (!(s.tab_height < s.depth))
      fail_usage(args.command + ": --tab-height must be below --depth");
  } else if (args.has("--tab-width") || args.has("--tab-height")) {
    fail_usage(args.command + ": --tab-width and --tab-height need --tabs");
  }
  return true;
}

std::vector<ToolPath2> offset_outline(const std::vector<std::pair<int64_t, int64_t>>& outline,
                                      int64_t delta, double arc_tolerance, double scale) {
  std::vector<int64_t> xy;
  for (const auto& [x, y] : outline) {
    xy.push_back(x);
    xy.push_back(y);
  }
  auto count = static_cast<int32_t>(outline.size());
  int32_t paths = 0;
  int32_t total = mt_nest_offset(xy.data(), count, delta, arc_tolerance, nullptr, 0, nullptr, 0,
                                 &paths);
  if (total < 0) fail_library("mt_nest_offset", total);
  std::vector<int64_t> out_xy(2 * static_cast<size_t>(total));
  std::vector<int32_t> out_counts(static_cast<size_t>(paths));
  int32_t again = 0;
  if (total > 0 && paths > 0) {
    int32_t rc = mt_nest_offset(xy.data(), count, delta, arc_tolerance, out_xy.data(),
                                static_cast<int32_t>(out_xy.size()), out_counts.data(), paths,
                                &again);
    if (rc < 0) fail_library("mt_nest_offset", rc);
    if (rc != total || again != paths)
      throw CliError(exit_library, "library call mt_nest_offset changed its answer");
  }
  std::vector<ToolPath2> result;
  size_t at = 0;
  for (int32_t c : out_counts) {
    if (c < 0 || at + static_cast<size_t>(c) > static_cast<size_t>(total))
      throw CliError(exit_library, "library call mt_nest_offset returned impossible counts");
    ToolPath2 path;
    for (int32_t k = 0; k < c; ++k, ++at)
      path.emplace_back(static_cast<double>(out_xy[2 * at]) / scale,
                        static_cast<double>(out_xy[2 * at + 1]) / scale);
    if (!path.empty()) result.push_back(std::move(path));
  }
  return result;
}

std::string profile_toolpath(const std::vector<ToolPath2>& paths, const ProfileSettings& s,
                             const std::string& comment) {
  Writer w{s, "# " + comment + "\n"};
  if (s.legacy) {
    w.text += "#settings safe_z=" + coord(s.safe_z) + ", tool_number=" + std::to_string(s.tool) +
              ", spindle_speed=" + coord(s.spindle) + ", feed_rate=" + coord(s.feed) + "\n";

  } else {
    // The unit lets `moltra vectric` convert to an inch or mm post.
    w.text += "#settings spindle_speed=" + coord(s.spindle) + ", tool_number=" +
              std::to_string(s.tool) + ", safe_z=" + coord(s.safe_z) +
              (s.units.empty() ? "" : ", units=" + s.units) + "\n";

  }
  for (const ToolPath2& path : paths) profile(w, path, s);
  return w.text;
}

std::string sheet_toolpath_name(const std::string& path, size_t sheet, size_t sheets) {
  if (sheets <= 1) return path;
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    dot = path.size();
  return path.substr(0, dot) + "-sheet" + std::to_string(sheet + 1) + path.substr(dot);
}

}  // namespace moltra
