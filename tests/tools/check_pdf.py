#!/usr/bin/env python3
"""Checks the PDF of `moltra nest --pdf` as a reader would see it, through
poppler's pdfinfo, pdftotext and pdftoppm:
- one A4 landscape page per sheet (one page when no sheet is used);
- every page's title block gives the job, "sheet n of N", the kind and
  size of the sheet, its pieces, its utilisation and the date;
- page 1 rendered to PNG shows the colour of every part on that sheet, as
  the SVG picture's legend gives it, and matches a reviewed reference PNG.

usage: check_pdf.py NEST.pdf RESULT.json PICTURE.svg DATE REFERENCE.png|- [--write-reference]
DATE "file" stands for the day of the PDF file's modification time.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import json
import xml.etree.ElementTree as ET

from check_picture import read_png, hex_rgb, CHANNEL_TOLERANCE, DIFFERENT_SHARE

SVG = "{http://www.w3.org/2000/svg}"
DPI = 50


def fail(message):
    print("check_pdf: " + message)
    sys.exit(1)


def run(*args):
    if shutil.which(args[0]) is None:
        fail(f"{args[0]} not found (scripts/setup.sh cli installs poppler-utils)")
    r = subprocess.run(args, capture_output=True, timeout=120)
    if r.returncode != 0:
        fail(f"{' '.join(args)} failed: {r.stderr.decode('utf-8', 'replace')[-300:]}")
    return r.stdout.decode("utf-8", "replace")


def size_text(w, h, units):
    def short(v):
        return str(int(v)) if v == int(v) else repr(v)
    return f"{short(w)} x {short(h)}" + (f" {units}" if units else "")


def main():
    if len(sys.argv) < 6:
        fail(__doc__)
    pdf, json_path, svg_path, date, reference = sys.argv[1:6]
    if date == "file":
        date = datetime.datetime.fromtimestamp(os.path.getmtime(pdf)).strftime("%Y-%m-%d")
    with open(json_path, encoding="utf-8") as f:
        result = json.load(f)
    sheets = result["sheets"]
    info = dict(line.split(":", 1) for line in run("pdfinfo", pdf).splitlines() if ":" in line)
    pages = int(info["Pages"])
    if pages != max(sheets, 1):
        fail(f"{pages} pages for {sheets} sheets")
    if "842 x 595" not in info["Page size"]:
        fail(f"page size {info['Page size'].strip()}, not A4 landscape")
    if not info.get("CreationDate", "").strip():
        fail("no creation date")

    for s in range(pages):
        text = " ".join(run("pdftotext", "-f", str(s + 1), "-l", str(s + 1), "-layout", pdf, "-").split())
        if sheets == 0:
            wanted = [result["job"], "none", date, "No sheet used"]
        else:
            summary = result["sheet_summary"][s]
            if result["strip"]:
                width, kind = summary["length_used"], "strip (length used)"
            else:
                width, kind = result["sheet"]["width"], "sheet"
            wanted = [result["job"], f"{s + 1} of {sheets}", kind,
                      size_text(width, result["sheet"]["height"], result["units"]),
                      f"Pieces {summary['pieces']}".split()[1],
                      f"{summary['utilisation'] * 100:.1f}%", date]
        for name in ("Job", "Sheet", "Kind", "Size", "Pieces", "Utilisation", "Date"):
            if name not in text:
                fail(f"page {s + 1}: the title block has no '{name}'")
        for value in wanted:
            if value not in text:
                fail(f"page {s + 1}: the title block does not say '{value}': {text[-300:]}")

    # Page 1 as a reader sees it: each part on the sheet in its colour.
    root = ET.parse(svg_path).getroot()
    legend = [g for g in root.iter(SVG + "g") if g.get("id") == "legend"][0]
    colour_of = {t.text.rsplit(" (", 1)[0]: r.get("fill")
                 for r, t in zip(legend.findall(SVG + "rect"), legend.findall(SVG + "text"))}
    with tempfile.TemporaryDirectory() as tmp:
        run("pdftoppm", "-r", str(DPI), "-png", "-f", "1", "-l", "1", "-singlefile", pdf,
            os.path.join(tmp, "page"))
        png = os.path.join(tmp, "page.png")
        if "--write-reference" in sys.argv[6:]:
            shutil.copyfile(png, reference)
            print(f"check_pdf: wrote {reference}")
            return
        w, h, rows = read_png(png)
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    for part in sorted({p["part"] for p in result["placements"] if p["sheet"] == 0}):
        colour = hex_rgb(colour_of[part])
        shown = sum(n for pixel, n in counts.items()
                    if max(abs(a - b) for a, b in zip(pixel, colour)) <= 8)
        if shown < 30:
            fail(f"page 1 shows the colour {colour_of[part]} of {part} at {shown} pixels")
    if reference != "-":
        rw, rh, ref = read_png(reference)
        if (rw, rh) != (w, h):
            fail(f"page 1 renders {w} x {h}, the reference is {rw} x {rh}")
        different = sum(1 for y in range(h) for x in range(w)
                        if max(abs(a - b) for a, b in zip(rows[y][x], ref[y][x])) > CHANNEL_TOLERANCE)
        if different > DIFFERENT_SHARE * w * h:
            fail(f"{different} of {w * h} pixels of page 1 differ from {reference}")
    print(f"check_pdf: {pdf}: {pages} pages with their title blocks")


if __name__ == "__main__":
    main()
