// Profiles around nested outlines: the outward offset through the library,
// passes, tabs, and the toolpath file in either of the tool's two formats.
#include "nest_toolpath.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cli_error.h"
#include "moltracore.h"
#include "numbers.h"

namespace moltra {

namespace {

// Shared by toolpath_option_rules, which declares these options, and read_profile_settings, which
// refuses them without --toolpath. A new toolpath option belongs here so that both see it.
const char* const toolpath_options[] = {
    "--toolpath", "--toolpath-for", "--tool-diameter", "--depth",     "--passes",
    "--safe-z",   "--feed",         "--plunge-feed",   "--spindle",   "--tool",
    "--tabs",     "--tab-width",    "--tab-height"};

// A coordinate as the toolpath file shows it: a millionth of a unit is
// plenty, and it keeps 0.1 + 0.2 from showing as 0.30000000000000004.
std::string coord(double v) { return shortest_text(std::round(v * 1e6) / 1e6); }

// Collects the file's text and remembers where the tool stands after the last move. feed relies on
// that position to leave out moves that go nowhere, so each move has to go through these methods.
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
  // Exact comparison is enough, because callers pass the same stored values again when nothing
  // changes. It lets profile ask for a depth change at every stop and get a line only where the
  // depth really differs.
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

// A closed path measured along its length: the point at a distance from its
// first vertex, any distance (it wraps around).
struct Walk {
  const ToolPath2& path;
  std::vector<double> lengths{0};  // from the first vertex to each vertex, and around

  explicit Walk(const ToolPath2& p) : path(p) {
    for (size_t i = 0; i < path.size(); ++i) {
      const auto& a = path[i];
      const auto& b = path[(i + 1) % path.size()];
      lengths.push_back(lengths.back() + std::hypot(b.first - a.first, b.second - a.second));
    }
  }
  double total() const { return lengths.back(); }
  std::pair<double, double> at(double along) const {
    double t = total();
    if (t > 0) along -= std::floor(along / t) * t;
    size_t i = static_cast<size_t>(std::upper_bound(lengths.begin(), lengths.end(), along) -
                                   lengths.begin());
    i = std::clamp<size_t>(i, 1, path.size()) - 1;
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    double span = lengths[i + 1] - lengths[i];
    double f = span > 0 ? std::clamp((along - lengths[i]) / span, 0.0, 1.0) : 0;
    return {a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f};
  }
};

// Where the cutter lifts and drops again around a tab centred `centre`
// along the path, as [from, to] along it. The material left is the gap
// between the cutter where it lifts and where it drops, so the two tool
// centres must lie tab width + tool diameter apart in a straight line; on a
// straight stretch that is the same length along the path, around a corner
// of the offset path it takes more of it. Nullopt when no stretch of at
// most the whole path is long enough.
std::optional<std::pair<double, double>> tab_span(const Walk& walk, double centre, double across) {
  auto gap = [&](double half) {
    auto [x0, y0] = walk.at(centre - half);
    auto [x1, y1] = walk.at(centre + half);
    return std::hypot(x1 - x0, y1 - y0);
  };
  const double limit = walk.total() / 2;
  double low = across / 2;  // a chord is never longer than its arc
  if (low > limit) return std::nullopt;
  if (gap(low) < across) {
    // Step out until the gap is wide enough, then close in on where it is;
    // at most a thousand steps, however small the tab against the path.
    double step = std::max(across / 64, limit / 1024), high = low;
    while (gap(high) < across) {
      low = high;
      if (high >= limit) return std::nullopt;
      high = std::min(limit, high + step);
    }
    for (int i = 0; i < 60; ++i) {
      double mid = (low + high) / 2;
      (gap(mid) < across ? low : high) = mid;
    }
    low = high;
  }
  return std::pair{centre - low, centre + low};
}

// Positions along a closed path where something changes: its vertices and
// the ends of its tabs, with whether the stretch after each lies on a tab.
struct Stop {
  double at = 0;  // length along the path from its first vertex
  double x = 0, y = 0;
  bool tab_after = false;
};

std::string at_point(const ToolPath2& path) {
  return "(" + coord(path.front().first) + ", " + coord(path.front().second) + ")";
}

std::vector<Stop> stops_along(const ToolPath2& path, const ProfileSettings& s) {
  Walk walk(path);
  double total = walk.total();
  std::vector<std::pair<double, double>> tabs;  // [from, to] along the path
  if (s.tabs > 0 && total > 0) {
    const double across = s.tab_width + s.tool_diameter;
    std::vector<std::pair<double, double>> spans;
    for (int64_t t = 0; t < s.tabs; ++t) {
      double centre = (static_cast<double>(t) + 0.5) * total / static_cast<double>(s.tabs);
      auto span = tab_span(walk, centre, across);
      if (!span) {
        auto [cx, cy] = walk.at(centre);
        fail_usage("nest: --tab-width " + shortest_text(s.tab_width) + ": no tab that wide fits at (" +
                   coord(cx) + ", " + coord(cy) + ") on the profile starting at " + at_point(path) +
                   ", " + coord(total) + " long: where the cutter lifts and drops again must lie "
                   "the tab width and the tool diameter apart, " + shortest_text(across));
      }
      spans.push_back(*span);
    }
    // Every tab needs a cut on both sides, or the bridges run into one.
    for (size_t t = 0; t < spans.size(); ++t) {
      double next_from = t + 1 < spans.size() ? spans[t + 1].first : spans.front().first + total;
      if (!(spans[t].second < next_from))
        fail_usage("nest: --tabs " + std::to_string(s.tabs) + " with --tab-width " +
                   shortest_text(s.tab_width) + ": the tabs overlap on the profile starting at " +
                   at_point(path) + ", " + coord(total) + " long: each needs the cutter lifted for " +
                   "at least the tab width and the tool diameter, " + shortest_text(across) +
                   ", along it");
    }
    // A tab over the path's first vertex is cut in two where the path starts.
    for (auto [from, to] : spans) {
      if (from < 0) {
        tabs.emplace_back(from + total, total);
        from = 0;
      }
      if (to > total) {
        tabs.emplace_back(0, to - total);
        to = total;
      }
      tabs.emplace_back(from, to);
    }
  }
  auto on_tab = [&tabs](double at) {
    for (const auto& [from, to] : tabs)
      if (at >= from && at < to) return true;
    return false;
  };
  std::vector<double> marks(walk.lengths.begin(), walk.lengths.end());
  for (const auto& [from, to] : tabs) {
    marks.push_back(from);
    marks.push_back(to);
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<Stop> stops;
  for (size_t i = 0; i < marks.size(); ++i) {
    double at = marks[i];
    auto [px, py] = at >= total ? path.front() : walk.at(at);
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
      // Up onto a tab where it starts; down into the cut where it ends, at
      // the plunge feed like every move down.
      if (i + 1 < stops.size()) {
        double z = depth_after(stop);
        w.feed(stop.x, stop.y, z, z < w.z ? s.plunge_feed : s.feed);
      }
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
  // The negated test refuses NaN as well as zero and negative values.
  if (!(*value > 0)) fail_usage(args.command + ": " + name + " must be above 0");
  return *value;
}

using P2 = std::pair<double, double>;

// Positive when b lies to the left of the line from o to a, negative to the right, zero on it.
double cross(const P2& o, const P2& a, const P2& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// t is the nearest position on the segment, held to its ends. A segment of zero length counts as
// the point a.
double point_segment(const P2& p, const P2& a, const P2& b) {
  double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / len2, 0.0, 1.0)
                      : 0.0;
  return std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second);
}

double segment_segment(const P2& a, const P2& b, const P2& c, const P2& d) {
  double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  // Only a true crossing has strictly opposite signs on both sides. Segments that touch or overlap
  // in line fall through, and there an endpoint lies on the other segment, so the minimum below
  // comes to 0 up to rounding. For segments apart, the shortest distance also involves an
  // endpoint.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return 0;  // they cross
  return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b),
                   point_segment(d, a, b)});
}

}  // namespace

// Counts each pair once, however many of its edges come close. Every outline must have at least
// one point, because its box starts from front(). A distance equal to the clearance is not
// counted.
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
      // Boxes at least the clearance apart in x or y cannot hold edges closer than that, which
      // spares the edge-by-edge test. With a clearance of 6, a box ending at x = 10 and one
      // starting at 16 are skipped.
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

// Without --toolpath the settings stay untouched, and a stray toolpath option is an error instead
// of being ignored.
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
  // Falls back to the feed rate, so --feed has to be read first.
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
    // Keeps the top of a tab below Z 0, so the depth that profile uses over a tab still lies in
    // the material.
    if (!(s.tab_height < s.depth))
      fail_usage(args.command + ": --tab-height must be below --depth");
  } else if (args.has("--tab-width") || args.has("--tab-height")) {
    fail_usage(args.command + ": --tab-width and --tab-height need --tabs");
  }
  return true;
}

// Asks the library twice: once without buffers to learn the point and path counts, then again to
// fill buffers of that size. Points come back in one flat x, y array, and out_counts says how many
// belong to each path.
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
  // With nothing to fetch the second call is skipped; the counts are zero then, and the result is
  // empty.
  if (total > 0 && paths > 0) {
    int32_t rc = mt_nest_offset(xy.data(), count, delta, arc_tolerance, out_xy.data(),
                                static_cast<int32_t>(out_xy.size()), out_counts.data(), paths,
                                &again);
    if (rc < 0) fail_library("mt_nest_offset", rc);
    // The buffers were sized from the first answer, so a different second one would leave the
    // counts and points out of step.
    if (rc != total || again != paths)
      throw CliError(exit_library, "library call mt_nest_offset changed its answer");
  }
  std::vector<ToolPath2> result;
  size_t at = 0;
  for (int32_t c : out_counts) {
    // at runs on across the paths, so this check keeps each read within out_xy before any point of
    // the path is taken.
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
  // A dot in a directory name or at the start of the file name begins no extension. For the second
  // sheet, "a.d/out" becomes "a.d/out-sheet2" and ".nest" becomes ".nest-sheet2".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    dot = path.size();
  return path.substr(0, dot) + "-sheet" + std::to_string(sheet + 1) + path.substr(dot);
}

}  // namespace moltra
