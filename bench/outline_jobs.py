#!/usr/bin/env python3
"""Nesting jobs with outlines as CAD programs export them, for `moltra nest`.

Writes one job file per case into --out (default: out/outline_jobs):

  star5000      4 stars of 5 000 vertices (2 500 points, 40 % deep)
  gear5000      4 gears of 5 000 vertices (1 000 teeth of 5 vertices)
  comb5000      4 combs of 5 000 vertices (1 250 teeth)
  disc20000     4 discs of 20 000 vertices
  disc5000      4 discs of 5 000 vertices
  disc5000x10   10 discs of 5 000 vertices
  disc8000      4 discs of 8 000 vertices
  crossing100   100 distinct self-crossing polygons of 12 to 24 vertices
  simple100     the same 100 polygons with their points in angle order
                (simple), for comparison

Coordinates are millimetres with up to four decimals; the jobs use scale 100,
so the engine rounds every point to a hundredth and the discs' outlines stop
being convex. Fixed seeds: every run writes identical files.

Usage: outline_jobs.py [--out DIR] [--only NAME,...]
"""

import argparse
import json
import math
import os
import random


def job(parts, sheet=(2000, 1000), scale=100):
    return {"units": "mm", "scale": scale, "sheet": {"width": sheet[0], "height": sheet[1]},
            "parts": parts}


def rounded(points):
    return [[round(x, 4), round(y, 4)] for x, y in points]


def star(n, r_out=150.0, r_in=90.0):
    pts = []
    for k in range(n):
        r = r_out if k % 2 == 0 else r_in
        a = 2 * math.pi * k / n
        pts.append((r_out + r * math.cos(a), r_out + r * math.sin(a)))
    return rounded(pts)


def gear(n, teeth=1000, r_root=135.0, r_tip=150.0):
    # Each tooth: a flank up, an arc along the tip, a flank down, an arc
    # along the root, n / teeth vertices in all.
    per = n // teeth
    pts = []
    for t in range(teeth):
        for k in range(per):
            u = k / per  # position within the tooth pitch
            if u < 0.2:
                r = r_root + (r_tip - r_root) * (u / 0.2)
            elif u < 0.5:
                r = r_tip
            elif u < 0.7:
                r = r_tip - (r_tip - r_root) * ((u - 0.5) / 0.2)
            else:
                r = r_root
            a = 2 * math.pi * (t + u) / teeth
            pts.append((r_tip + r * math.cos(a), r_tip + r * math.sin(a)))
    return rounded(pts)


def comb(n, width=300.0, spine=20.0, depth=60.0):
    teeth = (n - 4) // 4 + 1  # 4 vertices per tooth and gap, plus the spine's
    pitch = width / (2 * teeth - 1)
    pts = [(0.0, 0.0), (width, 0.0)]
    x = width
    for t in range(teeth):
        pts.append((x, spine + depth))
        pts.append((x - pitch, spine + depth))
        x -= pitch
        if t + 1 < teeth:
            pts.append((x, spine))
            pts.append((x - pitch, spine))
            x -= pitch
    return rounded(pts[: n] if len(pts) > n else pts)


def disc(n, r=100.0):
    return rounded([(r + r * math.cos(2 * math.pi * k / n), r + r * math.sin(2 * math.pi * k / n))
                    for k in range(n)])


def random_polygons(count, crossing, seed=25):
    rng = random.Random(seed)
    parts = []
    for i in range(count):
        m = rng.randint(12, 24)
        cx, cy = 60.0, 60.0
        angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(m))
        pts = []
        for a in angles:
            r = rng.uniform(20.0, 60.0)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        if crossing:
            # Swap a few points out of angle order: the outline crosses itself.
            for _ in range(3):
                j, k = rng.randrange(m), rng.randrange(m)
                pts[j], pts[k] = pts[k], pts[j]
        parts.append({"name": "poly%d" % i, "outline": rounded(pts), "quantity": 1})
    return parts


def cases():
    yield "star5000", job([{"name": "star", "outline": star(5000), "quantity": 4}])
    yield "gear5000", job([{"name": "gear", "outline": gear(5000), "quantity": 4}])
    yield "comb5000", job([{"name": "comb", "outline": comb(5000), "quantity": 4}])
    yield "disc20000", job([{"name": "disc", "outline": disc(20000), "quantity": 4}])
    yield "disc5000", job([{"name": "disc", "outline": disc(5000), "quantity": 4}])
    yield "disc5000x10", job([{"name": "disc", "outline": disc(5000), "quantity": 10}])
    yield "disc8000", job([{"name": "disc", "outline": disc(8000), "quantity": 4}])
    yield "crossing100", job(random_polygons(100, True), sheet=(1000, 1000), scale=10)
    yield "simple100", job(random_polygons(100, False), sheet=(1000, 1000), scale=10)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default="out/outline_jobs")
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.out, exist_ok=True)
    for name, content in cases():
        if only and name not in only:
            continue
        with open(os.path.join(args.out, name + ".json"), "w") as f:
            json.dump(content, f, separators=(",", ":"))
            f.write("\n")
        print(os.path.join(args.out, name + ".json"))


if __name__ == "__main__":
    main()
