// Arc records: zero-radius arcs as feed moves, full circles as two halves,
// and arcs the post has no arc line for as chords of the feed section.
#include "cam/arc_output.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cam/post_sections.h"
#include "cam/tool_state.h"
#include "cam/word_format.h"

namespace mt {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Bounds the feed moves of one arc piece (a 10 m radius at 0.001 needs
// about 7000 for a full circle).
constexpr double kMaxChords = 65536.0;

std::string coordinate_text(const PostDefinition& post, double value) {
  return format_coordinate(value, post.coord_decimals, false, '.');
}

bool rounds_to_zero(const PostDefinition& post, double value) {
  return coordinate_text(post, value) == coordinate_text(post, 0.0);
}

bool same_point(const PostDefinition& post, double ax, double ay, double bx, double by) {
  return coordinate_text(post, ax) == coordinate_text(post, bx) &&
         coordinate_text(post, ay) == coordinate_text(post, by);
}

// One arc line: its end point and its centre as an offset from its start.
struct ArcPiece {
  double x = 0.0, y = 0.0, z = 0.0;
  double i = 0.0, j = 0.0;
};

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// Feed moves from `from` along the piece, no farther than
// kArcChordTolerance from it. The radius runs linearly from the start's to
// the end's (they differ only by rounding in a sound toolpath), Z linearly
// with the angle, so a helix stays a helix.
void write_chords(GcodeJob& job, Point3 from, const ArcPiece& p, bool clockwise, double feed) {
  const double cx = from.x + p.i, cy = from.y + p.j;
  const double r0 = std::hypot(from.x - cx, from.y - cy);
  const double r1 = std::hypot(p.x - cx, p.y - cy);
  const double a0 = std::atan2(from.y - cy, from.x - cx);
  const double a1 = std::atan2(p.y - cy, p.x - cx);
  double sweep = clockwise ? a0 - a1 : a1 - a0;
  if (sweep <= 0.0) sweep += kTwoPi;
  if (sweep <= 0.0) sweep += kTwoPi;
  const double r = std::max(r0, r1);
  double chords = 1.0;
  // Coordinates near the double range overflow here; such an arc keeps only
  // its end point.
  const bool finite = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r);
  if (finite && r > kArcChordTolerance) {
    const double step = 2.0 * std::acos(1.0 - kArcChordTolerance / r);
    chords = step > 0.0 ? std::ceil(sweep / step) : kMaxChords;
    chords = std::clamp(chords, 1.0, kMaxChords);
  }
  const auto n = static_cast<int32_t>(chords);
  const double turn = clockwise ? -sweep : sweep;
  for (int32_t k = 1; k <= n && !job.move_refused; ++k) {
    if (k == n) {
      feed_to(job, p.x, p.y, p.z, feed);
      break;
    }
    const double t = static_cast<double>(k) / chords;
    const double angle = a0 + turn * t;
    const double radius = r0 + (r1 - r0) * t;
    feed_to(job, cx + radius * std::cos(angle), cy + radius * std::sin(angle),
            from.z + (p.z - from.z) * t, feed);
  }
}

// The arc section for one piece; chords of section 40 when it writes
// nothing.
void write_piece(GcodeJob& job, const ToolpathRecord& r, int32_t section, Point3 from,
                 const ArcPiece& p) {
  set_numbers(job, {{"F", r.d[10]},
                    {"I", p.i},
                    {"J", p.j},
                    {"II", p.i},
                    {"IJ", p.j},
                    {"R", r.d[5]},
                    {"CX", r.d[6]},
                    {"CY", r.d[7]},
                    {"AI", r.d[8]},
                    {"AJ", r.d[9]}});
  if (run_move_section(job, section, p.x, p.y, p.z)) return;
  // Without the start the chords have nowhere to begin.
  if (!job.position_known) {
    refuse_move(job, section);
    return;
  }
  if (job.linearised_sections.insert(section).second)
    job.run.messages.push_back("Post khong viet duoc cung tron o $" + std::to_string(section) +
                               " - da thay bang cac doan thang o $40.");
  write_chords(job, from, p, section == kArcSection, r.d[10]);
}

}  // namespace

void write_arc(GcodeJob& job, const ToolpathRecord& r) {
  const PostDefinition& post = job.post;
  const double i = r.d[3], j = r.d[4];
  if (rounds_to_zero(post, i) && rounds_to_zero(post, j)) {
    feed_to(job, r.d[0], r.d[1], r.d[2], r.d[10]);
    moved_to(job, r.d[0], r.d[1]);
    return;
  }
  // NaN compares unequal to 0, so an unknown direction takes section 50.
  const int32_t section = r.d[11] == 0.0 ? kArcOtherSection : kArcSection;
  const Point3 start{job.last_x, job.last_y, std::isnan(job.current_z) ? r.d[2] : job.current_z};
  const ArcPiece first{start.x + 2.0 * i, start.y + 2.0 * j, (start.z + r.d[2]) / 2.0, i, j};
  if (job.position_known && same_point(post, start.x, start.y, r.d[0], r.d[1]) &&
      std::isfinite(first.x) && std::isfinite(first.y) && std::isfinite(first.z)) {
    write_piece(job, r, section, start, first);
    if (!job.move_refused)
      write_piece(job, r, section, Point3{first.x, first.y, first.z},
                  ArcPiece{r.d[0], r.d[1], r.d[2], -i, -j});
  } else {
    write_piece(job, r, section, start, ArcPiece{r.d[0], r.d[1], r.d[2], i, j});
  }
  moved_to(job, r.d[0], r.d[1]);
}

}  // namespace mt
