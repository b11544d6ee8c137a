#!/usr/bin/env python3
"""Checks the tabs of `moltra nest --toolpath` on the material itself: cuts
the nest's toolpath out of a plate with shapely and measures what stays.

For every placed piece, the region swept by the cutter below the tabs' top
(every move of the profile under that height, widened by the tool radius)
is taken out of the kerf around the part. What is left must be one bridge
per tab, each reaching from the part across the kerf to the plate, and
each bridge must be as wide as --tab-width where it is narrowest: the
distance between its edges along the cuts on its two sides. Every move down after a tab
must go at the plunge feed.

usage: check_tabs.py MOLTRA SOURCE_DIR CASE
       check_tabs.py MOLTRA SOURCE_DIR report TABS WIDTH DIAMETER [JOB]
(report prints the bridges without judging them: for before/after figures.)
"""
import json
import os
import subprocess
import sys
import tempfile

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import nearest_points, unary_union

MOLTRA, SOURCE = sys.argv[1], sys.argv[2]
JOB = os.path.join(SOURCE, "examples", "nest", "cut.json")
DEPTH, TAB_HEIGHT, FEED, PLUNGE = 18.0, 4.0, 1200.0, 300.0
TOLERANCE = 0.02  # the offset path's round corners are within 0.002 of the arc

# name: (tabs, tab width, tool diameter, passes, toolpath format)
CASES = {
    "readme_example": (2, 10.0, 6.0, 3, "vectric"),
    "narrow_tabs": (3, 5.0, 6.0, 3, "vectric"),
    "many_tabs": (7, 8.0, 6.0, 2, "vectric"),
    "small_tool_wide_tabs": (4, 20.0, 3.0, 1, "gcode"),
}


def fail(message):
    print("check_tabs: " + message)
    sys.exit(1)


def parts(geometry):
    """The polygons of a shape, however shapely groups them."""
    if geometry.is_empty:
        return []
    if isinstance(geometry, Polygon):
        return [geometry]
    if hasattr(geometry, "geoms"):
        return [p for g in geometry.geoms for p in parts(g)]
    return []  # points and lines where shapes only touch


def profiles(text, safe_z):
    """The toolpath as profiles: lists of ((x0, y0, z0), (x1, y1, z1), feed)."""
    found, position = [], None
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        f = line.split(",")
        kind = f[0].lower()
        if kind == "rapid":
            to = (float(f[1]), float(f[2]), float(f[3]) if len(f) > 3 else safe_z)
            if position is None or to[:2] != position[:2]:
                found.append([])
            position = to
        elif kind in ("feed", "linear"):
            to = tuple(float(v) for v in f[1:4])
            found[-1].append((position, to, float(f[4])))
            position = to
        else:
            fail(f"unexpected record {line!r}")
    return found


def bridges(cut, outline, tabs, diameter):
    """The widths of the bridges the profile leaves across the kerf, or None
    when one of them does not lie between two cuts. Material that touches
    only one side of the kerf (what a round cutter leaves in an inside
    corner) holds nothing and is passed over."""
    radius, tab_top = diameter / 2, -DEPTH + TAB_HEIGHT
    swept = []
    for start, end, _ in cut:
        if min(start[2], end[2]) < tab_top - 1e-9:
            a, b = start[:2], end[:2]
            shape = Point(a) if a == b else LineString([a, b])
            swept.append(shape.buffer(radius, resolution=64))
    removed = unary_union(swept)
    part = Polygon(outline)
    # The middle of the kerf: away from the part's edge and the plate's, where
    # the polygons of the cutter and of the offset path meet only roughly.
    band = part.buffer(diameter - 0.05, resolution=64).difference(part.buffer(0.05, resolution=64))
    inner, outer = part.buffer(0.06, resolution=64), part.buffer(diameter - 0.06, resolution=64)
    widths = []
    for left in parts(band.difference(removed)):
        if left.area < 1e-6:
            continue
        if not (left.intersects(inner.exterior) and left.intersects(outer.exterior)):
            continue
        sides = parts(removed.intersection(left.buffer(1.0)))
        if len(sides) != 2:
            return None
        # Measured straight between the bridge's own edges along the two
        # cuts, not between the cuts anywhere: beyond a sharp corner the cuts
        # come closer across the part, where no bridge is. (Around a corner
        # a way through the bridge itself is longer still.)
        edges = [left.exterior.intersection(side.buffer(1e-3)) for side in sides]
        a, b = nearest_points(*edges)
        widths.append(a.distance(b))
    return widths


def nest(tmp, tabs, width, diameter, passes, target, job=JOB):
    out, result = os.path.join(tmp, "cut.csv"), os.path.join(tmp, "nest.json")
    args = ["nest", job, "--out", result, "--toolpath", out, "--toolpath-for", target,
            "--tool-diameter", str(diameter), "--depth", str(DEPTH), "--passes", str(passes),
            "--safe-z", "5", "--feed", str(FEED), "--plunge-feed", str(PLUNGE),
            "--spindle", "18000", "--tabs", str(tabs), "--tab-width", str(width),
            "--tab-height", str(TAB_HEIGHT)]
    r = subprocess.run([MOLTRA] + args, capture_output=True, timeout=120, cwd=SOURCE)
    if r.returncode != 0:
        fail(f"nest exit status {r.returncode}: {r.stderr!r}")
    with open(result, encoding="utf-8") as f:
        placed = json.load(f)["placements"]
    with open(out, encoding="utf-8") as f:
        cuts = profiles(f.read(), 5.0)
    if len(cuts) != len(placed):
        fail(f"{len(cuts)} profiles for {len(placed)} placed pieces")
    return cuts, placed


def check(name, tabs, width, diameter, passes, target):
    with tempfile.TemporaryDirectory() as tmp:
        cuts, placed = nest(tmp, tabs, width, diameter, passes, target)
    for n, (cut, piece) in enumerate(zip(cuts, placed)):
        label = f"{name}: profile {n} ({piece['part']})"
        found = bridges(cut, [tuple(p) for p in piece["outline"]], tabs, diameter)
        if found is None:
            fail(f"{label}: a bridge across the kerf that lies between no two cuts")
        if len(found) != tabs:
            fail(f"{label}: {len(found)} bridges hold the part, not {tabs}")
        for w in found:
            if abs(w - width) > TOLERANCE:
                fail(f"{label}: bridges {', '.join(f'{v:.3f}' for v in found)} wide, not {width}")
        for start, end, feed in cut:
            if end[2] < start[2] - 1e-9 and feed != PLUNGE:
                fail(f"{label}: down to {end[2]} at {end[:2]} at feed {feed}, not {PLUNGE}")


def report(tabs, width, diameter, job):
    with tempfile.TemporaryDirectory() as tmp:
        cuts, placed = nest(tmp, tabs, width, diameter, 3, "vectric", job)
    held, total, all_widths, slow_drops, drops = 0, 0, [], 0, 0
    for cut, piece in zip(cuts, placed):
        found = bridges(cut, [tuple(p) for p in piece["outline"]], tabs, diameter) or []
        total += tabs
        held += len(found)
        all_widths += found
        for start, end, feed in cut:
            if end[2] < start[2] - 1e-9 and start[:2] == end[:2]:
                drops += 1
                slow_drops += feed == PLUNGE
    span = f"{min(all_widths):.3f} to {max(all_widths):.3f}" if all_widths else "none"
    print(f"tabs {tabs} x {width} with a {diameter} tool: {held} of {total} tabs hold, "
          f"bridges {span}; {slow_drops} of {drops} moves down at the plunge feed")


def main():
    if sys.argv[3] == "report":
        tabs, width, diameter = int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
        report(tabs, width, diameter, sys.argv[7] if len(sys.argv) > 7 else JOB)
        return
    if sys.argv[3] not in CASES:
        fail(f"unknown case {sys.argv[3]}")
    check(sys.argv[3], *CASES[sys.argv[3]])
    print(f"check_tabs: {sys.argv[3]}: ok")


if __name__ == "__main__":
    main()
