"""Run inside a virtual environment that pip installed the package into:
imports it as a user would, from outside the source tree, and runs a nest
and two programs.

Usage: python check_venv.py bundled|env VENV_DIR VECTRIC_POST
  bundled: the library must be the copy inside the installed package;
  env: the library must be the one $MOLTRACORE_LIBRARY names.
"""

import math
import os
import sys

import moltracore as mt

mode, venv, post_path = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


package = os.path.dirname(os.path.realpath(mt.__file__))
check(package.startswith(venv + os.sep), f"the package {package} lies in the venv {venv}")
check(os.path.isfile(os.path.join(package, "py.typed")), "py.typed is installed")
library = os.path.realpath(mt.library_path())
if mode == "bundled":
    check(os.path.dirname(library) == package, f"the bundled library is loaded, not {library}")
else:
    want = os.path.realpath(os.environ["MOLTRACORE_LIBRARY"])
    check(library == want, f"the library of MOLTRACORE_LIBRARY is loaded, not {library}")
    check(not any(n.startswith("libmoltracore") for n in os.listdir(package)),
          "an install without MOLTRACORE_BUNDLE_LIBRARY bundles no library")
check(mt.probes() == (3, 4, 4), "probes")

# A nest in millimetres: three 1000 x 500 panels on a 2440 x 1220 sheet.
panel = mt.scale([(0, 0), (1000, 0), (1000, 500), (0, 500)], "mm", per_mm=10)
layout = mt.nest([mt.Shape(panel, quantity=3, name="panel")], mt.scale(2440, per_mm=10),
                 mt.scale(1220, per_mm=10), rotations=(0, 90))
check(len(layout.placements) == 3 and layout.sheets == 1, f"three panels on one sheet: {layout}")
for bad in ([(0, 0), (10, 0)], []):
    try:
        mt.nest([mt.Shape(bad, name="sliver")], 100, 100)
        check(False, f"an outline of {len(bad)} points is refused")
    except ValueError as exc:
        check("sliver" in str(exc), f"the refusal names the shape: {exc}")
try:
    mt.nest([panel], -100, 100)
    check(False, "a negative sheet is refused")
except ValueError as exc:
    check("sheet_width" in str(exc), f"the refusal names the sheet width: {exc}")

# A program with the library's own post language.
post = ("$10\n%\nN[N] G21 G90 G17\n$20\nN[N] G0 X[AX] Y[AY] Z[AZ]\n$25\nN[N] G0 Z[ZS]\n"
        "$40\nN[N] G1 X[AX] Y[AY] Z[AZ] F[F]\n$17\nN[N] M30\n%\n$500\nG0 G1\n$502\nX Y Z F\n"
        "$710\n1\n")
program = mt.gcode(post, [(1, (10, 20)), (3, (10, 20, -1, 800))],
                   mt.JobSettings(safe_z=5, feed_rate=1000))
check("N4 G1 Z-1.000 F800" in program.lines, f"the program of the small post: {program.lines}")

# A Vectric program, and a NaN named by its move.
with open(post_path, encoding="utf-8") as f:
    pp = f.read()
moves = [mt.Move(mt.MoveKind.RAPID, (0, 0, 5)), mt.Move(mt.MoveKind.FEED, (0, 0, -1, 500))]
program = mt.vectric_gcode(pp, moves, spindle_speed=18000, tool_number=1, safe_z=5)
check(program.line_count > 4 and "G1" in program.text, f"a Vectric program: {program.text!r}")
try:
    mt.vectric_gcode(pp, moves + [mt.Move(mt.MoveKind.FEED, (1, math.nan, -1, 500))], 18000, 1, 5)
    check(False, "a NaN in a move is refused")
except mt.BadArguments as exc:
    check("move 2 (FEED) value 1 (Y)" in str(exc), f"the refusal names the move: {exc}")

print(f"check_venv ({mode}): {mt.__file__} with {mt.library_path()}: "
      + (f"{len(failures)} checks failed" if failures else "all checks passed"))
sys.exit(1 if failures else 0)
