#!/usr/bin/env python3
"""Checks that `moltra gcode` shows every message of docs/messages.md with
the English meaning given there, beside the library's own text.

Each message of the document must be raised by one of the posts below (a
message added to the document without a case here fails the check). The
tool must print it as "message: TEXT (in English: MEANING)", the meaning
being the document's, with the parts the library fills in (`<n>`,
`<name>`, `<text>`) carried over.

usage: check_messages.py MOLTRA SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

MOLTRA, SOURCE = sys.argv[1], sys.argv[2]
DOC = os.path.join(SOURCE, "docs", "messages.md")

MOTION = "$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
RAPIDS = "Rapid,10,10\nRapid,20,20\n"
HOLE = "DrillHole,40,40,2,40,40,-10,300,0\n"

# name: (post, toolpath records, exit status or None for either). A run
# that fails writes no program and names its messages in its one line.
CASES = {
    "goto": ("$20\n$GOTO 7\nG0 X[AX] Y[AY]\n$25\nG0 Z[ZS]\n", RAPIDS, 0),
    # The bracket writes nothing, so the feed line holds F without a value.
    "unknown_name": ("$25\nG0 Z[ZS]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[FEED]\n",
                     "Linear,10,10,-2,500\n", 1),
    "post_says": ("$10\n$MSG\n  Clamp the sheet  \nat both ends\n$EXIT\n" + MOTION, RAPIDS, 0),
    "header_low_with_xy": ("$10\nG0 X0 Y0 Z-5\n" + MOTION, RAPIDS, 0),
    "header_low_removed": ("$10\nG0 Z-5\n" + MOTION, RAPIDS, 0),
    "no_retract": ("$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n", RAPIDS, 0),
    "no_drill_cycle": (MOTION, HOLE, 0),
    "cycle_without_value": (MOTION + "$90\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR] Q[NOPE] F[F]\n"
                            "$91\nX[AX] Y[AY]\n$200\nG80\n", HOLE, 0),
    # The condition keeps the cycle's only line from being written.
    "cycle_without_line": (MOTION + "$90\n$IF ZB > 0\nG98 G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F]\n"
                           "$ENDIF\n$91\nX[AX] Y[AY]\n$200\nG80\n", HOLE, 0),
    # Posts and moves that libraries refuse (older ones wrote a program).
    "not_text": ("$20\nG0 X[AX] Y[AY]\x01\n" + MOTION, RAPIDS, None),
    "vectric_post": ("begin HEADER\n\"G21\"\nbegin RAPID_MOVE\n\"G0 [X] [Y] [Z]\"\n", RAPIDS, None),
    "no_motion_sections": ("$10\n(START)\n$25\nG0 Z[ZS]\n", RAPIDS, None),
    "cut_off": ("$25\nG0 Z[ZS]\n$20\nG0 X[AX] Y[AY\n", RAPIDS, None),
    "no_rapid_section": ("$25\nG0 Z[ZS]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n", RAPIDS, None),
    "no_arc_section": (MOTION, "Rapid,0,0\nLinear,0,0,-1,500\n"
                       "Arc,20,0,-1,10,0,0,10,0,0,0,800,1\n", None),
}


def fail(message):
    print("check_messages: " + message)
    sys.exit(1)


def documented():
    """(library text, English) of every row of the message tables."""
    rows = []
    with open(DOC, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\| `([^`]+)` \| (.+?) \| .* \|$", line.rstrip("\n"))
            if m:
                rows.append((m.group(1), m.group(2).replace("`", "")))
    if len(rows) < 8:
        fail(f"found only {len(rows)} messages in {DOC}")
    return rows


def pattern(text, english):
    """A regular expression for the library's text: the parts in angle
    brackets that the English names too are filled in, the rest is literal."""
    names = [n for n in re.findall(r"<([a-z ]+)>", text) if f"<{n}>" in english]
    regex = re.escape(text)
    for n in names:
        regex = regex.replace(re.escape(f"<{n}>"), f"(?P<{n.replace(' ', '_')}>.*)", 1)
    return re.compile("^" + regex + "$"), names


def run_case(tmp, name, post, records, status):
    post_path, path = os.path.join(tmp, name + ".post"), os.path.join(tmp, name + ".csv")
    out = os.path.join(tmp, name + ".nc")
    with open(post_path, "w", encoding="utf-8") as f:
        f.write(post)
    with open(path, "w", encoding="utf-8") as f:
        f.write("#settings safe_z=5, feed_rate=1000\n" + records)
    r = subprocess.run([MOLTRA, "gcode", "--post", post_path, "--toolpath", path, "-o", out],
                       capture_output=True, timeout=60)
    err = r.stderr.decode("utf-8")
    if status is not None and r.returncode != status:
        fail(f"{name}: exit status {r.returncode}, not {status}: {err!r}")
    if os.path.exists(out) != (r.returncode == 0):
        fail(f"{name}: exit status {r.returncode}, and the program is "
             f"{'' if os.path.exists(out) else 'not '}written")
    shown = []
    for line in err.splitlines():
        if line.startswith("moltra: "):
            parts = line.split("; message: ")[1:]
        elif line.startswith("message: "):
            parts = [line[len("message: "):]]
        else:
            continue
        for part in parts:
            m = re.match(r"^(.*) \(in English: (.*)\)$", part)
            if not m:
                fail(f"{name}: a message without its meaning: {part!r}")
            shown.append((m.group(1), m.group(2)))
    return shown


def main():
    rows = documented()
    seen = {}
    with tempfile.TemporaryDirectory() as tmp:
        for name, (post, records, status) in CASES.items():
            for text, english in run_case(tmp, name, post, records, status):
                seen.setdefault(text, (name, english))
    for text, english in rows:
        regex, names = pattern(text, english)
        hits = [(t, e) for t, e in seen.items() if regex.match(t)]
        if not hits:
            fail(f"no case raises {text!r}; the tool's table and this check need it")
        for shown_text, (case, shown_english) in hits:
            expected = english
            filled = regex.match(shown_text)
            for n in names:
                expected = expected.replace(f"<{n}>", filled.group(n.replace(" ", "_")))
            if shown_english != expected:
                fail(f"{case}: {shown_text!r} shown as {shown_english!r}, not {expected!r}")
    print(f"check_messages: {len(rows)} messages: ok")


if __name__ == "__main__":
    main()
