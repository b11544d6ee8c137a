#!/usr/bin/env python3
"""Checks the results of `moltra nest`: the placements JSON is consistent,
every placed part lies on its sheet, no two parts on a sheet overlap, and the
SVG picture is well-formed XML with one group per sheet holding its parts.

usage: check_nest.py RESULT.json PICTURE.svg [--pieces N] [--placed N] [--sheets N]
                     [--scale S] [--job JOB.json [--true-outlines]] [--spacing D] [--margin M]

With --job (a job of the tool's own format), every placement's transform
must take the part's outline from the job onto the placed outline, and the
part's id and the job's unit must be passed through; with --true-outlines
the job's own outlines, so placed, must not overlap either (no allowance for
rounding: the scale must keep them exact). With --spacing and
--margin, no two placed outlines may come closer than D and none closer than
M to a sheet edge (less the engine's rounding of two units).
"""
import json
import sys
import xml.etree.ElementTree as ET

from outline_geometry import edge_distance, inside

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("check_nest: " + message)
    sys.exit(1)


def bounds(poly):
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    return min(xs), min(ys), max(xs), max(ys)


def overlap(a, b, tolerance, samples=41):
    """True when some sample point of the two boxes' common area lies inside
    both outlines, deeper than `tolerance` from both boundaries. Outlines
    with slanted edges touch only up to the rounding of integer positions,
    so slivers thinner than an engine unit do not count."""
    ax0, ay0, ax1, ay1 = bounds(a)
    bx0, by0, bx1, by1 = bounds(b)
    x0, y0, x1, y1 = max(ax0, bx0), max(ay0, by0), min(ax1, bx1), min(ay1, by1)
    if x1 <= x0 or y1 <= y0:
        return False
    for i in range(samples):
        for j in range(samples):
            # Irrational-looking offsets keep the samples off the edges.
            p = (x0 + (x1 - x0) * (i + 0.5137) / samples, y0 + (y1 - y0) * (j + 0.4871) / samples)
            if (inside(p, a) and inside(p, b) and edge_distance(p, a) > tolerance
                    and edge_distance(p, b) > tolerance):
                return True
    return False


def outline_distance(a, b):
    """Least distance between two outlines that do not overlap."""
    return min(min(edge_distance(p, b) for p in a), min(edge_distance(p, a) for p in b))


def check_clearance(result, per_sheet, spacing, margin):
    if spacing <= 0 and margin <= 0:
        return
    rounding = 2.0 / result["scale"] + 1e-9
    width, height = result["sheet"]["width"], result["sheet"]["height"]
    for s, items in per_sheet.items():
        for n, outline in items:
            x0, y0, x1, y1 = bounds(outline)
            if min(x0, y0, width - x1, height - y1) < margin - rounding:
                fail(f"sheet {s}: placement {n} closer than the margin {margin} to an edge")
        if spacing <= 0:
            continue
        for i in range(len(items)):
            for j in range(i + 1, len(items)):
                a, b = items[i][1], items[j][1]
                ax0, ay0, ax1, ay1 = bounds(a)
                bx0, by0, bx1, by1 = bounds(b)
                if ax0 > bx1 + spacing or bx0 > ax1 + spacing or ay0 > by1 + spacing or by0 > ay1 + spacing:
                    continue
                d = outline_distance(a, b)
                if d < spacing - rounding:
                    fail(f"sheet {s}: placements {items[i][0]} and {items[j][0]} only {d:.4f} apart")


def job_outline(part):
    if "outline" in part:
        return [tuple(p) if isinstance(p, list) else (p["x"], p["y"]) for p in part["outline"]]
    w, h = part["width"], part["height"]
    return [(0, 0), (w, 0), (w, h), (0, h)]


def check_against_job(result, job):
    """The transform maps the job outline onto the placed one, up to the
    rounding of the outline to engine units."""
    if result.get("units") != job.get("units"):
        fail(f"units {result.get('units')!r}, the job says {job.get('units')!r}")
    parts = {p.get("name", f"part{i + 1}"): p for i, p in enumerate(job["parts"])}
    tolerance = 0.5 / result["scale"] * 1.5 + 1e-9
    for n, p in enumerate(result["placements"] + result["unplaced"]):
        part = parts[p["part"]]
        if p.get("id") != part.get("id"):
            fail(f"placement {n}: id {p.get('id')!r}, the job says {part.get('id')!r}")
    for n, p in enumerate(result["placements"]):
        (a, b, tx), (c, d, ty) = p["transform"]
        mapped = [(a * x + b * y + tx, c * x + d * y + ty) for x, y in job_outline(parts[p["part"]])]
        for q in p["outline"]:
            if min(abs(q[0] - m[0]) + abs(q[1] - m[1]) for m in mapped) > 2 * tolerance:
                fail(f"placement {n}: transform does not take the part onto {q}")
        for m in mapped:
            if min(abs(q[0] - m[0]) + abs(q[1] - m[1]) for q in p["outline"]) > 2 * tolerance:
                fail(f"placement {n}: transform puts a corner at {m}, off the placed outline")


def check_true_outlines(result, job):
    """The job's outlines, moved by the placements' transforms, do not
    overlap: what is cut is the job's part, not its rounding."""
    parts = {p.get("name", f"part{i + 1}"): p for i, p in enumerate(job["parts"])}
    per_sheet = {}
    for n, p in enumerate(result["placements"]):
        (a, b, tx), (c, d, ty) = p["transform"]
        mapped = [(a * x + b * y + tx, c * x + d * y + ty) for x, y in job_outline(parts[p["part"]])]
        per_sheet.setdefault(p["sheet"], []).append((n, mapped))
    for s, items in per_sheet.items():
        for i in range(len(items)):
            for j in range(i + 1, len(items)):
                if overlap(items[i][1], items[j][1], 1e-6):
                    fail(f"sheet {s}: the job's outlines of placements {items[i][0]} and "
                         f"{items[j][0]} overlap")


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        fail(__doc__)
    json_path, svg_path = args[0], args[1]
    expect = {}
    clearance = {"spacing": 0.0, "margin": 0.0}
    job = None
    true_outlines = False
    rest = args[2:]
    while rest:
        if rest[0] == "--true-outlines":
            true_outlines = True
            rest = rest[1:]
            continue
        if rest[0] == "--scale":
            expect["scale"] = float(rest[1])
        elif rest[0] == "--job":
            with open(rest[1], encoding="utf-8") as f:
                job = json.load(f)
        elif rest[0] in ("--spacing", "--margin"):
            clearance[rest[0].lstrip("-")] = float(rest[1])
        else:
            expect[rest[0].lstrip("-")] = int(rest[1])
        rest = rest[2:]

    with open(json_path, encoding="utf-8") as f:
        result = json.load(f)
    placements = result["placements"]
    for key in ("pieces", "placed", "sheets", "scale"):
        if key in expect and result[key] != expect[key]:
            fail(f"{key} is {result[key]}, expected {expect[key]}")
    if result["placed"] != len(placements):
        fail("placed does not match the placements")
    if result["pieces"] != result["placed"] + len(result["unplaced"]):
        fail("pieces is not placed + unplaced")
    if len(result["sheet_summary"]) != result["sheets"]:
        fail("one summary per sheet expected")
    width, height = result["sheet"]["width"], result["sheet"]["height"]
    per_sheet = {}
    for n, p in enumerate(placements):
        outline = p["outline"]
        if not 0 <= p["sheet"] < result["sheets"]:
            fail(f"placement {n} on sheet {p['sheet']}")
        x0, y0, x1, y1 = bounds(outline)
        if abs(x0 - p["x"]) > 1e-9 or abs(y0 - p["y"]) > 1e-9:
            fail(f"placement {n}: x, y is not the corner of its outline")
        if x0 < -1e-9 or y0 < -1e-9 or x1 > width + 1e-9 or y1 > height + 1e-9:
            fail(f"placement {n} ({p['part']}) leaves the sheet")
        per_sheet.setdefault(p["sheet"], []).append((n, outline))
    for s, summary in enumerate(result["sheet_summary"]):
        if summary["pieces"] != len(per_sheet.get(s, [])):
            fail(f"sheet {s}: summary says {summary['pieces']} pieces")
        if not 0 < summary["utilisation"] <= 1 + 1e-9:
            fail(f"sheet {s}: utilisation {summary['utilisation']}")
    tolerance = 1.01 / result["scale"]
    for s, items in per_sheet.items():
        for i in range(len(items)):
            for j in range(i + 1, len(items)):
                if overlap(items[i][1], items[j][1], tolerance):
                    fail(f"sheet {s}: placements {items[i][0]} and {items[j][0]} overlap")

    check_clearance(result, per_sheet, clearance["spacing"], clearance["margin"])
    if job is not None:
        check_against_job(result, job)
        if true_outlines:
            check_true_outlines(result, job)

    try:
        root = ET.parse(svg_path).getroot()
    except ET.ParseError as e:
        fail(f"{svg_path} is not well-formed XML: {e}")
    if root.tag != SVG + "svg":
        fail("the root element is not svg")
    groups = [g for g in root.iter(SVG + "g") if g.get("class") == "sheet"]
    if len(groups) != result["sheets"]:
        fail(f"{len(groups)} sheet groups for {result['sheets']} sheets")
    for s, g in enumerate(groups):
        polygons = g.findall(SVG + "polygon")
        if len(polygons) != len(per_sheet.get(s, [])):
            fail(f"sheet group {s} draws {len(polygons)} parts, expected {len(per_sheet.get(s, []))}")
    print(f"check_nest: {result['placed']} placements on {result['sheets']} sheets look right")


if __name__ == "__main__":
    main()
