#!/usr/bin/env python3
"""Renders a nest picture of `moltra nest --svg` in a real browser (headless
chromium) and checks what a person would see:
- the rendering matches a reviewed reference PNG (up to a small share of
  pixels, for anti-aliasing of text across browser versions);
- every part type has its own colour, shown in the legend, and the pieces
  of each part are painted in it;
- every name drawn inside a piece lies inside that piece;
- the pieces that found no place are drawn beside the sheets.

usage: check_picture.py CHROMIUM PICTURE.svg RESULT.json REFERENCE.png [--write-reference]
       check_picture.py - PICTURE.svg RESULT.json -    (the picture's own checks, no browser)
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

from outline_geometry import inside

SVG = "{http://www.w3.org/2000/svg}"
# A pixel counts as different when a channel is off by more than this, and
# the rendering may differ from the reference in this share of its pixels.
CHANNEL_TOLERANCE = 48
DIFFERENT_SHARE = 0.015
SCALE = 0.5


def fail(message):
    print("check_picture: " + message)
    sys.exit(1)


def render(chromium, svg_path, width, height, png_path):
    """One headless run with a fresh profile; nothing leaves the machine."""
    if shutil.which(chromium) is None:
        fail(f"{chromium} not found (scripts/setup.sh installs it)")
    with tempfile.TemporaryDirectory() as profile:
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--hide-scrollbars", f"--user-data-dir={profile}",
                f"--force-device-scale-factor={SCALE}",
                f"--window-size={width},{height}", f"--screenshot={png_path}",
                "file://" + os.path.abspath(svg_path)]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        r = subprocess.run(args, capture_output=True, timeout=120)
        if r.returncode != 0 or not os.path.exists(png_path):
            fail(f"chromium failed ({r.returncode}): {r.stderr.decode('utf-8', 'replace')[-500:]}")


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail(f"{path}: unsupported PNG layout (depth {depth}, colour type {colour})")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def hex_rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def parse_points(text):
    return [tuple(float(v) for v in p.split(",")) for p in text.split()]


def main():
    if len(sys.argv) < 5:
        fail(__doc__)
    chromium, svg_path, json_path, reference = sys.argv[1:5]
    write_reference = "--write-reference" in sys.argv[5:]
    with open(json_path, encoding="utf-8") as f:
        result = json.load(f)
    root = ET.parse(svg_path).getroot()
    width, height = int(float(root.get("width"))), int(float(root.get("height")))
    vx, vy, vw, vh = (float(v) for v in root.get("viewBox").split())
    # Rendered at half its size: enough to see it, and quick to decode.
    px = width * SCALE / vw

    # The picture itself: names inside their pieces, one colour per part type.
    groups = {g.get("id"): g for g in root.iter(SVG + "g")}
    if "legend" not in groups:
        fail("the picture has no legend")
    legend = [r.get("fill") for r in groups["legend"].findall(SVG + "rect")]
    if len(set(legend)) != len(legend):
        fail(f"two part types share a colour: {legend}")
    parts = []
    for p in result["placements"] + result["unplaced"]:
        if p["part"] not in parts:
            parts.append(p["part"])
    if len(legend) < len(parts):
        fail(f"the legend shows {len(legend)} colours for {len(parts)} part types")
    unplaced_group = groups.get("unplaced")
    drawn_unplaced = [] if unplaced_group is None else unplaced_group.findall(SVG + "polygon")
    if len(drawn_unplaced) != len(result["unplaced"]):
        fail(f"{len(drawn_unplaced)} unplaced pieces drawn, {len(result['unplaced'])} in the result")
    labels = 0
    for g in groups.values():
        children = list(g)
        for i, child in enumerate(children):
            if child.tag != SVG + "polygon":
                continue
            poly = parse_points(child.get("points"))
            if i + 1 < len(children) and children[i + 1].get("class") == "label":
                t = children[i + 1]
                # x, y is the text's centre (middle anchor, central baseline),
                # also when it is turned upright about it.
                if not inside((float(t.get("x")), float(t.get("y"))), poly):
                    fail(f"label '{t.text}' is outside its piece")
                labels += 1
    # (Hundreds of tiny parts may leave no room for names: the colours-only run.)
    if labels == 0 and chromium != "-":
        fail("no piece is named inside the picture")

    if chromium == "-":
        print(f"check_picture: {svg_path}: {len(legend)} part colours, {labels} names inside pieces")
        return
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "picture.png")
        render(chromium, svg_path, width, height, png)
        if write_reference:
            shutil.copyfile(png, reference)
            print(f"check_picture: wrote {reference}")
            return
        w, h, rows = read_png(png)

    # What the browser painted: each part's colour where its pieces are.
    for g in groups.values():
        for poly_node in g.findall(SVG + "polygon"):
            poly = parse_points(poly_node.get("points"))
            colour = hex_rgb(poly_node.get("fill"))
            xs, ys = [p[0] for p in poly], [p[1] for p in poly]
            hits = total = 0
            for i in range(12):
                for j in range(12):
                    x = min(xs) + (max(xs) - min(xs)) * (i + 0.5) / 12
                    y = min(ys) + (max(ys) - min(ys)) * (j + 0.5) / 12
                    if not inside((x, y), poly):
                        continue
                    col, row = int((x - vx) * px), int((y - vy) * px)
                    if 0 <= col < w and 0 <= row < h:
                        total += 1
                        if max(abs(a - b) for a, b in zip(rows[row][col], colour)) <= 8:
                            hits += 1
            if total > 0 and hits < total * 0.6:
                fail(f"a piece of colour {poly_node.get('fill')} shows it at {hits} of {total} points")

    rw, rh, ref = read_png(reference)
    if (rw, rh) != (w, h):
        fail(f"rendered {w} x {h}, the reference is {rw} x {rh}")
    different = sum(1 for y in range(h) for x in range(w)
                    if max(abs(a - b) for a, b in zip(rows[y][x], ref[y][x])) > CHANNEL_TOLERANCE)
    if different > DIFFERENT_SHARE * w * h:
        fail(f"{different} of {w * h} pixels differ from {reference}")
    print(f"check_picture: {svg_path} renders as {reference} ({different} pixels differ)")


if __name__ == "__main__":
    main()
