// The adapter to the polygon clipper, with the exact area sign and the
// coordinate range checks that guard every operation.
#include "nest/polygon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <polyclipping/clipper.hpp>
#include <stdexcept>

#include "frame/checked_int.h"

namespace mt {

namespace {

static_assert(kPolygonCoordinateLimit <= ClipperLib::loRange);

bool in_range(int64_t v) { return v >= -kPolygonCoordinateLimit && v <= kPolygonCoordinateLimit; }

[[noreturn]] void out_of_range() {
  throw std::range_error("coordinate outside the polygon library's range");
}

ClipperLib::Path to_clipper(const Path64& path) {
  ClipperLib::Path out;
  out.reserve(path.size());
  for (const Point64& p : path) {
    if (!in_range(p.x) || !in_range(p.y)) out_of_range();
    out.emplace_back(p.x, p.y);
  }
  return out;
}

ClipperLib::Paths to_clipper(const Paths64& paths) {
  ClipperLib::Paths out;
  out.reserve(paths.size());
  for (const Path64& path : paths) out.push_back(to_clipper(path));
  return out;
}

Paths64 from_clipper(const ClipperLib::Paths& paths) {
  Paths64 out;
  out.reserve(paths.size());
  for (const ClipperLib::Path& path : paths) {
    Path64& dst = out.emplace_back();
    dst.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) dst.push_back({p.X, p.Y});
  }
  return out;
}

// Clipper objects are released through the virtual destructor that the
// polygon library compiles itself. Destroying them here would instantiate
// standard-library members of its classes in this library, with the default
// visibility of namespace std, and so export them.
struct ClipperDeleter {
  void operator()(ClipperLib::Clipper* clipper) const {
    delete static_cast<ClipperLib::ClipperBase*>(clipper);
  }
};

std::unique_ptr<ClipperLib::Clipper, ClipperDeleter> make_clipper(bool keep_collinear = true) {
  std::unique_ptr<ClipperLib::Clipper, ClipperDeleter> clipper(new ClipperLib::Clipper());
  clipper->PreserveCollinear(keep_collinear);
  return clipper;
}

// A signed 192-bit integer in two's complement, three 64-bit limbs from the
// lowest: wide enough for the sum of 2^63 products of two 64-bit integers.
struct Wide {
  uint64_t limb[3] = {0, 0, 0};

  void add(uint64_t lo, uint64_t mid, uint64_t hi) {
    const uint64_t l = limb[0] + lo;
    const uint64_t c0 = l < lo ? 1 : 0;
    const uint64_t m1 = limb[1] + mid;
    const uint64_t c1 = m1 < mid ? 1 : 0;
    const uint64_t m = m1 + c0;
    const uint64_t c2 = m < c0 ? 1 : 0;
    limb[0] = l;
    limb[1] = m;
    limb[2] += hi + c1 + c2;
  }

  // Adds (or with negate, subtracts) a * b.
  void add_product(int64_t a, int64_t b, bool negate) {
    // |a * b| <= 2^126, so its negation fits 128 bits as well.
    const Int128 p = negate ? -wide_mul(a, b) : wide_mul(a, b);
    add(p.lo, static_cast<uint64_t>(p.hi), p.hi < 0 ? ~uint64_t{0} : 0);
  }

  int sign() const {
    if ((limb[2] >> 63) != 0) return -1;
    return (limb[0] | limb[1] | limb[2]) != 0 ? 1 : 0;
  }
};

struct Extent {
  int64_t min_x, min_y, max_x, max_y;
};

Extent extent_of(const Path64& path) {
  Extent e{path[0].x, path[0].y, path[0].x, path[0].y};
  for (const Point64& p : path) {
    e.min_x = std::min(e.min_x, p.x);
    e.min_y = std::min(e.min_y, p.y);
    e.max_x = std::max(e.max_x, p.x);
    e.max_y = std::max(e.max_y, p.y);
  }
  return e;
}

}  // namespace

double signed_area(const Path64& path) {
  const size_t n = path.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = path[i];
    const Point64& b = path[i + 1 == n ? 0 : i + 1];
    sum += (static_cast<double>(a.y) + static_cast<double>(b.y)) *
           (static_cast<double>(a.x) - static_cast<double>(b.x));
  }
  return sum * 0.5;
}

namespace {

// Adds (or subtracts) twice the signed area of path to sum.
void add_twice_area(Wide& sum, const Path64& path, bool negate) {
  const size_t n = path.size();
  if (n < 3) return;
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = path[i];
    const Point64& b = path[i + 1 == n ? 0 : i + 1];
    sum.add_product(a.x, b.y, negate);
    sum.add_product(b.x, a.y, !negate);
  }
}

}  // namespace

int area_sign(const Path64& path) {
  Wide twice_area;
  add_twice_area(twice_area, path, false);
  return twice_area.sign();
}

bool fills_once(const Path64& path) {
  Wide difference;
  add_twice_area(difference, path, false);
  for (const Path64& ring : Union({path})) add_twice_area(difference, ring, true);
  return difference.sign() == 0;
}

void check_polygon_range(const Paths64& paths) {
  for (const Path64& path : paths)
    for (const Point64& p : path)
      if (!in_range(p.x) || !in_range(p.y)) out_of_range();
}

Paths64 union_dropping_collinear(const Paths64& paths) {
  const auto clipper = make_clipper(false);
  clipper->AddPaths(to_clipper(paths), ClipperLib::ptSubject, true);
  ClipperLib::Paths solution;
  clipper->Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return from_clipper(solution);
}

Paths64 Union(const Paths64& paths) {
  const auto clipper = make_clipper();
  clipper->AddPaths(to_clipper(paths), ClipperLib::ptSubject, true);
  ClipperLib::Paths solution;
  clipper->Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return from_clipper(solution);
}

Paths64 Difference(const Paths64& subject, const Paths64& clip) {
  const auto clipper = make_clipper();
  clipper->AddPaths(to_clipper(subject), ClipperLib::ptSubject, true);
  clipper->AddPaths(to_clipper(clip), ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper->Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                   ClipperLib::pftNonZero);
  return from_clipper(solution);
}

Paths64 Intersection(const Paths64& subject, const Paths64& clip) {
  const auto clipper = make_clipper();
  clipper->AddPaths(to_clipper(subject), ClipperLib::ptSubject, true);
  clipper->AddPaths(to_clipper(clip), ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper->Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                   ClipperLib::pftNonZero);
  return from_clipper(solution);
}

bool winds_negatively(const Path64& path) {
  const auto clipper = make_clipper();
  clipper->AddPath(to_clipper(path), ClipperLib::ptSubject, true);
  ClipperLib::Paths solution;
  clipper->Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNegative, ClipperLib::pftNegative);
  return !solution.empty();
}

Paths64 MinkowskiDiff(const Path64& pattern, const Path64& path) {
  if (pattern.empty() || path.empty()) return {};
  // The clipper subtracts the points without an overflow check; the extreme
  // differences come from the extents, so testing those keeps every s - p
  // inside the range it accepts.
  const Extent a = extent_of(path);
  const Extent b = extent_of(pattern);
  const auto fits = [](int64_t hi, int64_t lo) {
    int64_t d = 0;
    return !sub_overflows(hi, lo, &d) && in_range(d);
  };
  if (!fits(a.max_x, b.min_x) || !fits(a.min_x, b.max_x) || !fits(a.max_y, b.min_y) ||
      !fits(a.min_y, b.max_y))
    out_of_range();
  ClipperLib::Paths solution;
  ClipperLib::MinkowskiDiff(to_clipper(pattern), to_clipper(path), solution);
  return from_clipper(solution);
}

Paths64 offset_outline(const Path64& path, int64_t delta, double arc_tolerance) {
  if (path.empty()) return {};
  const auto magnitude = [](int64_t v) {
    return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  };
  const uint64_t reach = magnitude(delta);
  for (const Point64& p : path)
    if (reach > static_cast<uint64_t>(kPolygonCoordinateLimit) ||
        magnitude(p.x) > static_cast<uint64_t>(kPolygonCoordinateLimit) - reach ||
        magnitude(p.y) > static_cast<uint64_t>(kPolygonCoordinateLimit) - reach)
      out_of_range();
  // The clipper cuts a corner of angle a into round(a * steps / 2 pi)
  // chords (at least one), so a chord may span up to 1.5 times the step
  // angle it is given. It gets a step angle 1.5 times finer than the one
  // whose sagitta r (1 - cos(step / 2)) is the tolerance, so that no chord
  // strays further. The vertex count stays bounded by handing over no less
  // than |delta| * 3e-7, which keeps the chords within 2.25 times that.
  const double finest = static_cast<double>(reach) * 3e-7;
  const double radius = static_cast<double>(reach);
  const double wanted = std::min(arc_tolerance > 0 ? arc_tolerance : 0.25, radius);
  double handed = finest;
  if (radius > 0) {
    const double step = 2 * std::acos(1 - wanted / radius);
    const double steps = std::ceil(1.5 * 2 * std::numbers::pi / step * (1 + 1e-9));
    handed = std::max(radius * (1 - std::cos(std::numbers::pi / steps)), finest);
  }
  // The outline and its reverse give the same offset: the clipper's
  // rounding depends on the order of the vertices, so both are handed over
  // counter-clockwise (the same vertex list either way; an outline of no
  // net area as the smaller of its two lists).
  Path64 reversed(path.rbegin(), path.rend());
  const int sign = area_sign(path);
  const auto before = [](const Point64& a, const Point64& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  };
  const bool reversed_first = std::lexicographical_compare(reversed.begin(), reversed.end(),
                                                           path.begin(), path.end(), before);
  const Path64& ordered = sign > 0 || (sign == 0 && !reversed_first) ? path : reversed;
  // A self-crossing outline is taken as the region it winds around either
  // way; an outline that covers its region once is offset as given.
  const Paths64 region =
      fills_once(path) || fills_once(reversed) ? Paths64{ordered} : Union({ordered});
  ClipperLib::ClipperOffset offset(2.0, handed > 0 ? handed : 0.25);
  offset.AddPaths(to_clipper(region), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, static_cast<double>(delta));
  return from_clipper(solution);
}

}  // namespace mt
