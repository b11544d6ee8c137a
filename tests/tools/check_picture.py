#!/usr/bin/env python3
"""Renders a nest picture of `moltra nest --svg` in a real browser (headless
chromium) and checks what a person would see:
- the rendering matches a reviewed reference PNG (up to a small share of
  pixels, for anti-aliasing of text across browser versions);
- every part type has its own colour, shown in the legend, and the pieces
  of each part are painted in it;
- every name drawn inside a piece lies inside that piece;
- the pieces that found no place are drawn beside the sheets;
- every text is at least MIN_TEXT_PX pixels high at the picture's own size,
  and the picture's aspect lies within ASPECT;
- the browser's box of every label lies inside its piece;
- every piece is named with its copy as the JSON counts it (from 0), and a
  label shows the rotation and mirroring of its piece, the part's size and
  its id where it has lines for them;
- the legend's entries stand in aligned columns, and part types next to
  each other in it differ in lightness by at least LIGHTNESS_STEP (CIE L*),
  so that they stay apart in greyscale.

usage: check_picture.py CHROMIUM PICTURE.svg RESULT.json REFERENCE.png [--write-reference]
           [--sheet N] [--colours-of FULL.svg] [--all-labelled] [--ids]
       check_picture.py - PICTURE.svg RESULT.json -    (the picture's own checks, no browser)
REFERENCE - compares with no reference. --sheet N: the picture of sheet N (from 0)
alone, or of the unplaced pieces when N is the number of sheets; --colours-of: its
part colours must be those of the picture of the whole nest; --all-labelled: every
piece has a label; --ids: every part with an id shows it on one of its pieces.
"""
import collections
import json
import math
import os
import re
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
MIN_TEXT_PX = 9
ASPECT = (0.4, 3.0)
LIGHTNESS_STEP = 20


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


def lightness(colour):
    """CIE L* of an #rrggbb colour."""
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in hex_rgb(colour))
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    return 116 * y ** (1 / 3) - 16 if y > 216 / 24389 else y * 24389 / 27


def label_lines(t):
    """The lines of a label: its tspans, or its own text."""
    spans = t.findall(SVG + "tspan")
    return [sp.text or "" for sp in spans] if spans else [t.text or ""]


def measure_labels(chromium, svg_path):
    """The browser's box (x, y, w, h, in the label's own coordinates) of
    every label, in document order, read back with --dump-dom."""
    with open(svg_path, encoding="utf-8") as f:
        text = f.read()
    script = ("<script>for (const t of document.querySelectorAll('text.label')) {"
              " const b = t.getBBox(); t.setAttribute('data-box', [b.x, b.y, b.width, b.height].join(' ')); }"
              "</script>\n</svg>")
    with tempfile.TemporaryDirectory() as tmp:
        probe = os.path.join(tmp, "probe.svg")
        with open(probe, "w", encoding="utf-8") as f:
            f.write(text[:text.rindex("</svg>")] + script)
        with tempfile.TemporaryDirectory() as profile:
            args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-quic",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    f"--user-data-dir={profile}", "--dump-dom", "file://" + probe]
            if os.geteuid() == 0:
                args.insert(1, "--no-sandbox")
            r = subprocess.run(args, capture_output=True, timeout=120)
    if r.returncode != 0:
        fail(f"chromium --dump-dom failed ({r.returncode})")
    boxes = [tuple(float(v) for v in m.split()) for m in re.findall(r'data-box="([^"]*)"', r.stdout.decode())]
    return boxes


def box_inside(box, turn, poly):
    """Whether a label's box, turned by its transform, lies inside the
    outline: points along its edges inside, no corner of the outline in it."""
    x, y, w, h = box
    def place(px, py):
        if turn is None:
            return px, py
        cx, cy = turn  # rotate(-90 cx cy)
        return cx + (py - cy), cy - (px - cx)
    points = []
    for i in range(11):
        f = i / 10
        points += [(x + w * f, y), (x + w * f, y + h), (x, y + h * f), (x + w, y + h * f)]
    if not all(inside(place(px, py), poly) for px, py in points):
        return False
    corners = [place(x, y), place(x + w, y + h)]
    x0, x1 = sorted(c[0] for c in corners)
    y0, y1 = sorted(c[1] for c in corners)
    return not any(x0 < px < x1 and y0 < py < y1 for px, py in poly)


def number(text):
    return float(text)


def option(name, default=None):
    if name in sys.argv[5:]:
        i = sys.argv.index(name)
        return sys.argv[i + 1]
    return default


def main():
    if len(sys.argv) < 5:
        fail(__doc__)
    chromium, svg_path, json_path, reference = sys.argv[1:5]
    write_reference = "--write-reference" in sys.argv[5:]
    with open(json_path, encoding="utf-8") as f:
        result = json.load(f)
    only = option("--sheet")
    if only is not None:
        # The picture of one sheet, or of the unplaced pieces alone.
        only = int(only)
        result["placements"] = [p for p in result["placements"] if p["sheet"] == only]
        if only < result["sheets"]:
            result["unplaced"] = []
        for p in result["placements"]:
            p["sheet"] = 0
    root = ET.parse(svg_path).getroot()
    width, height = int(float(root.get("width"))), int(float(root.get("height")))
    vx, vy, vw, vh = (float(v) for v in root.get("viewBox").split())
    # Rendered at half its size: enough to see it, and quick to decode.
    px = width * SCALE / vw
    natural = width / vw  # pixels per picture unit at the picture's own size

    if not ASPECT[0] <= width / height <= ASPECT[1]:
        fail(f"the picture is {width} x {height}: aspect {width / height:.2f}, not within {ASPECT}")
    for t in root.iter(SVG + "text"):
        for node in [t] + t.findall(SVG + "tspan"):
            if node.get("font-size") is not None and float(node.get("font-size")) * natural < MIN_TEXT_PX:
                fail(f"'{''.join(t.itertext())}' is {float(node.get('font-size')) * natural:.1f} px high, "
                     f"less than {MIN_TEXT_PX}")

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
    for a, b in zip(legend, legend[1:]):
        if abs(lightness(a) - lightness(b)) < LIGHTNESS_STEP:
            fail(f"neighbouring part colours {a} and {b} differ by {abs(lightness(a) - lightness(b)):.1f} "
                 f"in lightness (L*), less than {LIGHTNESS_STEP}")
    # Columns: the n-th entry of every row stands where the n-th of the first row does.
    swatches = [(float(r.get("x")), float(r.get("y"))) for r in groups["legend"].findall(SVG + "rect")]
    texts = [float(t.get("x")) for t in groups["legend"].findall(SVG + "text")]
    rows = collections.OrderedDict()
    for (x, y), tx in zip(swatches, texts):
        rows.setdefault(y, []).append((x, tx))
    first = list(rows.values())[0] if rows else []
    for y, row in rows.items():
        for k, (x, tx) in enumerate(row):
            if k >= len(first) or abs(x - first[k][0]) * natural > 0.5 or abs(tx - first[k][1]) * natural > 0.5:
                fail(f"legend entry {k + 1} of the row at y {y} is not in the column of the first row")
    if option("--colours-of"):
        full = ET.parse(option("--colours-of")).getroot()
        full_legend = [g for g in full.iter(SVG + "g") if g.get("id") == "legend"][0]
        colour_of = {t.text.rsplit(" (", 1)[0]: r.get("fill")
                     for r, t in zip(full_legend.findall(SVG + "rect"), full_legend.findall(SVG + "text"))}
        for r, t in zip(groups["legend"].findall(SVG + "rect"), groups["legend"].findall(SVG + "text")):
            name = t.text.rsplit(" (", 1)[0]
            if colour_of.get(name) != r.get("fill"):
                fail(f"part {name} is {r.get('fill')} here and {colour_of.get(name)} in the whole picture")

    unplaced_group = groups.get("unplaced")
    drawn_unplaced = [] if unplaced_group is None else unplaced_group.findall(SVG + "polygon")
    if len(drawn_unplaced) != len(result["unplaced"]):
        fail(f"{len(drawn_unplaced)} unplaced pieces drawn, {len(result['unplaced'])} in the result")

    # Each piece by its name and copy, as the JSON counts them.
    per_sheet = collections.defaultdict(dict)
    for p in result["placements"]:
        per_sheet[p["sheet"]][f"{p['part']} #{p['copy']}"] = p
    per_sheet["unplaced"] = {f"{p['part']} #{p['copy']}": p for p in result["unplaced"]}
    scale = result.get("scale", 1)
    labels = []  # (text node, polygon, placement)
    ids_shown, ids_wanted = set(), set()
    for g in groups.values():
        if g.get("class") == "sheet":
            expected = dict(per_sheet[int(g.get("id")[len("sheet-"):])])
        elif g.get("id") == "unplaced":
            expected = dict(per_sheet["unplaced"])
        else:
            continue
        children = list(g)
        for i, child in enumerate(children):
            if child.tag != SVG + "polygon":
                continue
            title = child.findtext(SVG + "title") or ""
            keys = [k for k in expected if title == k or title.startswith(k + ", ")]
            if not keys:
                fail(f"the piece '{title}' is no piece of the result on its sheet "
                     f"(copies count from 0, as in the JSON)")
            key = max(keys, key=len)
            placement = expected.pop(key)
            if "id" in placement:
                ids_wanted.add(placement["part"])
            poly = parse_points(child.get("points"))
            if i + 1 < len(children) and children[i + 1].get("class") == "label":
                t = children[i + 1]
                lines = label_lines(t)
                if lines[0] != key and not lines[0].startswith(key + ", "):
                    fail(f"the label '{' / '.join(lines)}' names another piece than its '{key}'")
                # x, y is the text's centre (middle anchor, central baseline),
                # also when it is turned upright about it.
                if not inside((float(t.get("x")), float(t.get("y"))), poly):
                    fail(f"label '{lines[0]}' is outside its piece")
                turn = []
                if placement.get("rotation"):
                    turn.append(f"turned {placement['rotation']:g}")
                if placement.get("mirrored"):
                    turn.append("mirrored")
                if turn and ", ".join(turn) not in " / ".join(lines).replace(" / ", ", "):
                    fail(f"the label '{' / '.join(lines)}' does not say '{', '.join(turn)}'")
                for line in lines[1:]:
                    m = re.match(r"([-0-9.e+]+) x ([-0-9.e+]+)", line)
                    if m and "outline" in placement:
                        xs = [q[0] for q in placement["outline"]]
                        ys = [q[1] for q in placement["outline"]]
                        w, h = max(xs) - min(xs), max(ys) - min(ys)
                        if placement.get("rotation") in (90, 270):
                            w, h = h, w
                        if abs(number(m.group(1)) - w) > 1.5 / scale or abs(number(m.group(2)) - h) > 1.5 / scale:
                            fail(f"the label '{' / '.join(lines)}' gives a size other than {w:g} x {h:g}")
                    if line.startswith("id "):
                        if str(placement.get("id")) != line[3:]:
                            fail(f"the label '{' / '.join(lines)}' gives an id other than {placement.get('id')}")
                        ids_shown.add(placement["part"])
                transform = t.get("transform")
                centre = None
                if transform:
                    m = re.match(r"rotate\(-90 ([-0-9.e]+) ([-0-9.e]+)\)", transform)
                    centre = (float(m.group(1)), float(m.group(2)))
                labels.append((t, poly, centre))
            elif "--all-labelled" in sys.argv[5:] and g.get("class") == "sheet":
                fail(f"the piece '{title}' has no label")
        if expected:
            fail(f"{len(expected)} pieces of the result are not drawn where they belong: {sorted(expected)[:5]}")
    if "--ids" in sys.argv[5:] and ids_wanted - ids_shown:
        fail(f"the parts {sorted(ids_wanted - ids_shown)} never show their id")
    # (Hundreds of tiny parts may leave no room for names: the colours-only run.)
    if not labels and chromium != "-":
        fail("no piece is named inside the picture")

    if chromium == "-":
        print(f"check_picture: {svg_path}: {len(legend)} part colours, {len(labels)} labels inside pieces")
        return
    if shutil.which(chromium) is None:
        fail(f"{chromium} not found (scripts/setup.sh installs it)")
    boxes = measure_labels(chromium, svg_path)
    if len(boxes) != len(labels):
        fail(f"the browser measured {len(boxes)} labels of {len(labels)}")
    for (t, poly, centre), (x, y, w, h) in zip(labels, boxes):
        # A hair inside the box: glyph boxes may touch the outline's edge.
        dx, dy = w * 0.005, h * 0.005
        if not box_inside((x + dx, y + dy, w - 2 * dx, h - 2 * dy), centre, poly):
            fail(f"the label '{' / '.join(label_lines(t))}' runs out of its piece in the browser "
                 f"(box {x:.1f} {y:.1f} {w:.1f} {h:.1f})")
    if reference == "-":
        print(f"check_picture: {svg_path}: {len(labels)} labels inside their pieces in the browser")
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
