#!/usr/bin/env python3
"""Checks the toolpath `moltra nest --toolpath` writes against the nest it
belongs to, and the one-command path from a job to an NC program:
- every cutting point lies outside its placed outline at the tool radius
  (the profile is the outline offset outwards);
- one profile per placed piece, cut in the given passes down to the depth;
- in passes below the tabs' top, each profile rides over each of its tabs
  from where the tool centre lifts to where it drops, tab width + tool
  diameter apart (check_tabs.py measures the bridges themselves);
- `moltra nest ... --toolpath - | moltra vectric|gcode ... --toolpath -`
  gives a program.

usage: check_toolpath.py MOLTRA SOURCE_DIR CASE
"""
import json
import math
import os
import subprocess
import sys
import tempfile

from outline_geometry import edge_distance, inside

MOLTRA, SOURCE = sys.argv[1], sys.argv[2]
# The job of the README's example: its parts are spaced for the cutter.
JOB = os.path.join(SOURCE, "examples", "nest", "cut.json")
DATA = os.path.join(SOURCE, "tests", "tools", "data")
CUT = ["--tool-diameter", "6", "--depth", "18", "--passes", "3", "--safe-z", "5",
       "--feed", "1200", "--spindle", "18000", "--tabs", "2", "--tab-width", "10",
       "--tab-height", "4"]
RADIUS, DEPTH, PASSES, TAB_TOP, TABS, TAB_SPAN = 3.0, 18.0, 3, -14.0, 2, 10.0 + 6.0


def fail(message):
    print("check_toolpath: " + message)
    sys.exit(1)


def run(args, **kw):
    r = subprocess.run([MOLTRA] + args, capture_output=True, timeout=120, cwd=SOURCE, **kw)
    return r


def profiles(text):
    """Splits a toolpath into profiles: lists of (x, y, z) cutting moves."""
    found, current, position = [], None, None
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split(",")
        kind = fields[0]
        if kind in ("rapid", "Rapid"):
            to = (float(fields[1]), float(fields[2]))
            if to != position:  # a rapid straight up is the retract after a profile
                current = []
                found.append(current)
            position = to
        elif kind in ("feed", "Linear"):
            x, y, z = (float(v) for v in fields[1:4])
            current.append((position, (x, y), z))
            position = (x, y)
        else:
            fail(f"unexpected record {line!r}")
    return found


def check_profiles(text, nest):
    placed = nest["placements"]
    cuts = profiles(text)
    if len(cuts) != len(placed):
        fail(f"{len(cuts)} profiles for {len(placed)} placed pieces")
    tolerance = 1.5 / nest["scale"]
    for n, (cut, piece) in enumerate(zip(cuts, placed)):
        outline = [tuple(p) for p in piece["outline"]]
        levels = sorted({z for _, _, z in cut})
        for k in range(1, PASSES + 1):
            if not any(abs(z + DEPTH * k / PASSES) < 1e-9 for z in levels):
                fail(f"profile {n}: no pass at {-DEPTH * k / PASSES}")
        if min(levels) != -DEPTH:
            fail(f"profile {n} goes to {min(levels)}, not {-DEPTH}")
        rides, riding = [], False  # (lift, drop) of each tab; only the last pass has them
        for start, end, z in cut:
            for p in (start, end):
                d = edge_distance(p, outline)
                if inside(p, outline) or abs(d - RADIUS) > tolerance:
                    fail(f"profile {n} ({piece['part']}): {p} is {d:.4f} from its outline")
            on_tab = abs(z - TAB_TOP) < 1e-9
            if on_tab and not riding:
                rides.append([start, end])
            elif on_tab:
                rides[-1][1] = end
            riding = on_tab
        if len(rides) != TABS:
            fail(f"profile {n}: {len(rides)} tabs, expected {TABS}")
        for lift, drop in rides:
            if abs(math.dist(lift, drop) - TAB_SPAN) > 1e-4:
                fail(f"profile {n}: the tool lifts at {lift} and drops at {drop}, "
                     f"{math.dist(lift, drop):.4f} apart, not {TAB_SPAN}")


def nest_with_toolpath(tmp, extra):
    result = os.path.join(tmp, "nest.json")
    r = run(["nest", JOB, "--out", result] + CUT + extra)
    if r.returncode != 0:
        fail(f"nest exit status {r.returncode}: {r.stderr!r}")
    with open(result, encoding="utf-8") as f:
        return json.load(f)


def case_vectric_profiles(tmp):
    out = os.path.join(tmp, "cut.csv")
    nest = nest_with_toolpath(tmp, ["--toolpath", out])
    with open(out, encoding="utf-8") as f:
        check_profiles(f.read(), nest)


def case_gcode_profiles(tmp):
    out = os.path.join(tmp, "cut.csv")
    nest = nest_with_toolpath(tmp, ["--toolpath", out, "--toolpath-for", "gcode"])
    with open(out, encoding="utf-8") as f:
        check_profiles(f.read(), nest)


def case_smooth_at_coarse_scale(tmp):
    """A job at scale 1 (whole units) still gets round corners whose points
    lie on the offset within a thousandth, not rounded to whole units."""
    out, result = os.path.join(tmp, "cut.csv"), os.path.join(tmp, "nest.json")
    r = run(["nest", os.path.join(DATA, "small_job.json"), "--out", result, "--toolpath", out,
             "--tool-diameter", "6", "--depth", "12", "--safe-z", "5", "--feed", "1000",
             "--spindle", "16000"])
    if r.returncode != 0:
        fail(f"nest exit status {r.returncode}: {r.stderr!r}")
    with open(result, encoding="utf-8") as f:
        nest = json.load(f)
    with open(out, encoding="utf-8") as f:
        cuts = profiles(f.read())
    for n, (cut, piece) in enumerate(zip(cuts, nest["placements"])):
        outline = [tuple(p) for p in piece["outline"]]
        points = [end for _, end, _ in cut]
        for p in points:
            d = edge_distance(p, outline)
            if abs(d - RADIUS) > 0.002:
                fail(f"profile {n}: {p} is {d:.4f} from its outline, not {RADIUS}")
        if len(set(points)) < 4 * 8:
            fail(f"profile {n}: {len(set(points))} points, too few for four round corners")


def pipeline(first, second):
    """first | second, as a shell runs it."""
    a = subprocess.Popen([MOLTRA] + first, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         cwd=SOURCE)
    b = subprocess.run([MOLTRA] + second, stdin=a.stdout, capture_output=True, timeout=120,
                       cwd=SOURCE)
    a.stdout.close()
    a.wait(timeout=120)
    first_err = a.stderr.read().decode("utf-8", "replace")
    if a.returncode != 0 or b.returncode != 0:
        fail(f"exit status {a.returncode} | {b.returncode}: {first_err!r} {b.stderr!r}")
    if "warning" in first_err:
        fail(f"the example warns: {first_err!r}")
    return b.stdout.decode("utf-8")


def case_job_to_program(tmp):
    program = pipeline(["nest", JOB, "--toolpath", "-"] + CUT,
                       ["vectric", "--post", os.path.join(SOURCE, "examples", "vectric", "example.pp"),
                        "--toolpath", "-"])
    if "Z-18.000" not in program or "Z-14.000" not in program:
        fail(f"the Vectric program does not cut to the depth and the tabs:\n{program[:500]}")
    program = pipeline(["nest", JOB, "--toolpath", "-", "--toolpath-for", "gcode"] + CUT,
                       ["gcode", "--post", os.path.join(SOURCE, "examples", "gcode", "router.post"),
                        "--toolpath", "-"])
    if "Z-18.000" not in program or "S18000" not in program:
        fail(f"the program does not cut to the depth:\n{program[:500]}")


def main():
    case = globals().get("case_" + sys.argv[3])
    if case is None:
        fail(f"unknown case {sys.argv[3]}")
    with tempfile.TemporaryDirectory() as tmp:
        case(tmp)
    print(f"check_toolpath: {sys.argv[3]}: ok")


if __name__ == "__main__":
    main()
