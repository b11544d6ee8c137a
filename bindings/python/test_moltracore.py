"""Tests of the Python module against a built library.

Run: MOLTRACORE_LIBRARY=build/libmoltracore.so python3 bindings/python/test_moltracore.py
MOLTRACORE_SOURCE_DIR names the repository (default: two folders up), for
the header and the example files.
"""

import math
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import moltracore as mt  # noqa: E402

SOURCE_DIR = os.environ.get(
    "MOLTRACORE_SOURCE_DIR",
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def read(relative: str, mode: str = "r") -> str:
    with open(os.path.join(SOURCE_DIR, relative), mode, newline="") as f:
        return f.read()


def area(path) -> float:
    return 0.5 * sum(x0 * y1 - x1 * y0
                     for (x0, y0), (x1, y1) in zip(path, path[1:] + path[:1]))


def boxes_overlap(a, b) -> bool:
    ax0, ay0 = min(p[0] for p in a), min(p[1] for p in a)
    ax1, ay1 = max(p[0] for p in a), max(p[1] for p in a)
    bx0, by0 = min(p[0] for p in b), min(p[1] for p in b)
    bx1, by1 = max(p[0] for p in b), max(p[1] for p in b)
    return ax0 < bx1 and bx0 < ax1 and ay0 < by1 and by0 < ay1


def rectangle(w, h):
    return [(0, 0), (w, 0), (w, h), (0, h)]


def header_exports():
    """{name: parameter count} of every export declared in moltracore.h."""
    header = re.sub(r"/\*.*?\*/", " ", read("include/moltracore.h"), flags=re.S)
    found = {}
    for m in re.finditer(r"MT_API[^;(]*?\b(mt_[a-z0-9_]+)\s*\(([^)]*)\)\s*;", header):
        params = m.group(2).strip()
        found[m.group(1)] = 0 if params in ("", "void") else params.count(",") + 1
    return found


class Declarations(unittest.TestCase):
    """Both bindings declare every export with the header's parameter count."""

    def test_python_declares_every_export(self):
        exports = header_exports()
        self.assertGreater(len(exports), 20)
        declared = {name: len(args) for name, (_, args) in mt._SIGNATURES.items()}
        self.assertEqual(declared, exports)

    def test_result_codes_and_limits_match_the_header(self):
        header = read("include/moltracore.h")
        codes = {m.group(1): int(m.group(2))
                 for m in re.finditer(r"#define MT_(E[A-Z]+) \((-\d+)\)", header)}
        self.assertIn("EBADARGS", codes)
        csharp = read("bindings/dotnet/MoltraCore.cs")
        for name, value in codes.items():
            with self.subTest(name=name):
                self.assertEqual(getattr(mt, name), value)
                self.assertRegex(csharp, rf"= {value}; +// MT_{name}\b")
        limit = int(re.search(r"#define MT_NEST_MAX_THREADS (\d+)", header).group(1))
        self.assertEqual(mt.MAX_THREADS, limit)
        self.assertIn(f"NestMaxThreads = {limit};", csharp)

    def test_csharp_declares_every_export(self):
        code = read("bindings/dotnet/MoltraCore.cs")
        code = re.sub(r"\[[^\]]*\]", " ", code)  # attributes
        declared = {}
        for m in re.finditer(r"static extern \S+ (mt_[a-z0-9_]+)\(([^)]*)\)", code):
            params = m.group(2).strip()
            declared[m.group(1)] = 0 if not params else params.count(",") + 1
        self.assertEqual(declared, header_exports())


class Frame(unittest.TestCase):
    def test_version_is_the_headers(self):
        header = read("include/moltracore.h")
        want = re.search(r'#define MT_VERSION_STRING "([^"]+)"', header).group(1)
        self.assertEqual(mt.version(), want)
        self.assertEqual(".".join(map(str, mt.version_info())), want)

    def test_probes(self):
        self.assertEqual(mt.probes(), (3, 4, 4))

    def test_sum_is_strictly_left_to_right(self):
        self.assertEqual(mt.sum_values([1e16, 1.0, -1e16]), 0.0)
        self.assertEqual(mt.sum_values([-1e16, 1e16, 1.0]), 1.0)
        self.assertEqual(mt.sum_values([]), 0.0)

    def test_format_number(self):
        for value, decimals, digits, text in [
            (2.675, 2, 1, "2.68"),
            (-0.0005, 3, 1, "-0.001"),
            (12.3, 2, 3, "012.30"),
            (-0.0004, 3, 1, "0.000"),
            (1e20, 15, 1, "1" + "0" * 20 + "." + "0" * 15),  # beyond the first buffer
        ]:
            with self.subTest(value=value, decimals=decimals):
                self.assertEqual(mt.format_number(value, decimals, digits), text)

    def test_bad_arguments_raise_with_the_code(self):
        with self.assertRaises(mt.BadArguments) as caught:
            mt.format_number(1.0, 16)
        self.assertEqual(caught.exception.code, mt.EBADARGS)
        self.assertEqual(caught.exception.code_name, "MT_EBADARGS")
        self.assertIsInstance(caught.exception, mt.MoltraError)
        self.assertIsInstance(caught.exception, ValueError)


class PostLanguage(unittest.TestCase):
    def test_evaluate(self):
        self.assertEqual(mt.evaluate("2+3*4"), 14.0)
        self.assertEqual(mt.evaluate("(ZS - zb) / 2", {"zs": 5, "ZB": -18}), 11.5)
        self.assertEqual(mt.evaluate("10/0"), 0.0)

    def test_texts_with_a_nul_are_refused(self):
        with self.assertRaises(ValueError):
            mt.evaluate("1\0+2")

    def test_post_info_of_an_empty_post(self):
        info = mt.post_info("")
        self.assertEqual(info.values, (0, 3, 0, 0, 0, 46, 0, 0, 0, 0, 0, -1, 0, 1, 1,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
        self.assertEqual(info.summary, "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL=")
        self.assertEqual(info.decimal_separator, ".")
        self.assertEqual(info.line_numbering, -1)
        self.assertIs(info.plus_sign, False)
        self.assertEqual(info.sections, ())

    def test_post_info_reads_settings_and_a_long_summary(self):
        # 300 sections make a summary far longer than the first buffer.
        post = "$515\n0\n$510\n1\n$500\nG1 g0 G2\n$1000\nB = 2\na = 1.5\n"
        post += "".join(f"${n}\n(S{n})\n" for n in range(2000, 2300))
        info = mt.post_info(post)
        self.assertEqual(info.decimal_separator, ",")
        self.assertIs(info.plus_sign, True)
        self.assertEqual(info.motion_word_count, 3)
        self.assertEqual(info.number_var_count, 2)
        self.assertEqual(info.sections, (500, 510, 515, 1000) + tuple(range(2000, 2300)))
        lines = info.summary_lines()
        self.assertEqual(lines["MOTION"], "G0,G1,G2")
        self.assertEqual(lines["NVAR"], "A=1.500000;B=2.000000")

    def test_run_sections(self):
        post = "$10\nX[AX] Y[AY]\n$12\n(NEXT) [TXT]\n"
        out = mt.run_sections(post, [10, 12], {"AX": 1, "AY": 2}, {"txt": "hello"})
        self.assertEqual(out.text, "X1.000 Y2.000\n(NEXT) hello")
        self.assertEqual(out.line_count, 2)
        self.assertEqual(out.lines, ["X1.000 Y2.000", "(NEXT) hello"])
        self.assertEqual(mt.run_sections(post, [99]).lines, [])

    def test_word_formatters(self):
        self.assertEqual(mt.format_coordinate(-0.0004, 3, True, ","), "+0,000")
        self.assertEqual(mt.format_rate(1234.4, 0, 10, 1000), "1000")
        self.assertEqual(mt.format_rate(1234.4, 0, 10), "1230")
        self.assertEqual([mt.format_integer(v) for v in (2.5, -2.5, 3.5)], ["2", "-2", "4"])
        # Longer than the formatters' first buffer.
        self.assertEqual(mt.format_coordinate(2.0 ** 100, 50), str(2 ** 100) + "." + "0" * 50)


def read_legacy_toolpath(text):
    names = {"toolchange": 0, "rapid": 1, "linearfrom": 2, "linear": 3, "arc": 4,
             "position": 5, "drillhole": 6}
    settings, records = None, []
    for line in text.splitlines():
        if line.startswith("#settings"):
            settings = [float(v) for v in line[len("#settings"):].split(",")]
        elif line.strip() and not line.startswith("#"):
            fields = line.split(",")
            kind = fields[0].strip()
            kind = int(kind) if kind.isdigit() else names[kind.lower()]
            records.append(mt.Record(kind, tuple(float(v) for v in fields[1:])))
    return settings, records


class LegacyPrograms(unittest.TestCase):
    def test_router_sample_gives_the_kept_program(self):
        settings, records = read_legacy_toolpath(read("examples/gcode/router.csv"))
        program = mt.gcode(read("examples/gcode/router.post"), records, settings)
        self.assertEqual(program.text, read("examples/gcode/router.nc"))
        self.assertEqual(program.line_count, len(program.lines))
        self.assertEqual(program.messages, ())

    def test_messages_come_back_as_a_tuple(self):
        post = "$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F] Q[FOO]\n"
        holes = [mt.Record(mt.RecordType.DRILL_HOLE, (1, 1, -1, 1, 1, -2, 100))] * 2
        program = mt.gcode(post, holes, mt.JobSettings(safe_z=5))
        self.assertEqual(program.messages, (
            "Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.",
            "Post dung [FOO] chua ho tro.",
            "Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an "
            "toan. Kiem tra lai post.",
            "Chuong trinh co dia chi khong co gia tri o dong 3: G1 X1.000 Y1.000 Z-2.000 F100 Q"
            " - may se bao loi, kiem tra post.",
        ))

    def test_long_programs_are_retried_with_the_reported_length(self):
        post = "$40\nG1 X[AX] Y[AY] Z[AZ]\n"
        records = [(3, (i, i, -1, 100)) for i in range(1000)]
        program = mt.gcode(post, records, [5, 0, 0, 0, 1, 0, 0, 0])
        self.assertGreater(len(program.text), 4096)
        self.assertEqual(program.lines[0], "G0 Z5.000")  # inserted retract
        self.assertEqual(program.lines[1000], "G1 X999.000 Y999.000 Z-1.000")

    def test_settings_are_checked(self):
        with self.assertRaises(mt.BadArguments):
            mt.gcode("", [], [5.0] * 7)

    def test_refused_posts_raise_with_the_reason(self):
        # No rapid section: the rapid would be lost and the next cut start
        # from the wrong place.
        with self.assertRaises(mt.MoveNotWritable) as caught:
            mt.gcode("$40\nG1 X[AX] Y[AY] Z[AZ]\n", [(1, (10, 20))], mt.JobSettings(safe_z=5))
        self.assertIn("$20", str(caught.exception))
        with self.assertRaises(mt.NotAPost):
            mt.gcode("\x01\x02\x03", [(1, (10, 20))], mt.JobSettings(safe_z=5))


class VectricPrograms(unittest.TestCase):
    MOVES = [
        mt.Move(mt.MoveKind.RAPID, (0, 0, 5)),
        mt.Move(mt.MoveKind.FEED, (0, 0, -1, 500)),
        mt.Move(mt.MoveKind.FEED, (10, 0, -1, 500)),
        mt.Move(mt.MoveKind.FEED, (10, 10, -1, 800)),
        mt.Move(mt.MoveKind.ARC, (20, 10, -1, 5, 0, 800, 1)),
        mt.Move(mt.MoveKind.ARC, (30, 10, -1, 5, 0, 800, 1)),
        (1, (30, 10, 5)),
    ]

    def test_example_post(self):
        program = mt.vectric_gcode(read("examples/vectric/example.pp"), self.MOVES, 18000, 1, 5)
        self.assertEqual(program.text, (
            "N10 G21 G90\r\nN20 T1 M6\r\nN30 G0 Z5.000\r\nN40 S18000 M3\r\n"
            "N50 G0 X0.000 Y0.000 Z5.000\r\nN60 G1   Z-1.000 F500\r\nN70 G1 X10.000  \r\n"
            "N80 G1  Y10.000  F800\r\nN90 G2 X20.000  I5.000 J0.000 \r\n"
            "N100 G2 X30.000  I5.000 J0.000\r\nN110 G0   Z5.000\r\nN120 G0 Z5.000\r\n"
            "N130 M5\r\nM30\r\n"))
        self.assertEqual(program.line_count, 14)

    def test_unknown_kind_raises_with_the_code(self):
        with self.assertRaises(mt.UnknownKind) as caught:
            mt.vectric_gcode(read("examples/vectric/example.pp"), [(1, ()), (7, ())], 0, 1, 5)
        self.assertEqual(caught.exception.code, mt.EKIND)

    def test_base_post_job_fields_and_dwells(self):
        child = ('POST_BASE = "example.pp"\n'
                 'VAR DWELL_TIME = [DWELL|A|P|1.1]\n'
                 'begin HEADER\n"[N] ([TOOLNAME]) T[T]"\n'
                 'begin DWELL_MOVE\n"[N] G4 [DWELL]"\n')
        moves = [(1, (0, 0, 5)), (2, (0, 0, -1, 500)), (mt.MoveKind.DWELL, (1.5,)), (1, (0, 0, 5))]
        with self.assertRaises(mt.BasePostMissing) as caught:
            mt.vectric_gcode(child, moves, 18000, 1, 5)
        self.assertEqual(caught.exception.code, mt.ENOBASE)
        program = mt.vectric_gcode(child, moves, 18000, 1, 5,
                                   base_text=read("examples/vectric/example.pp"),
                                   job_info={"TOOLNAME": "6 mm end mill"})
        # The header is the child's, the moves and the footer the base's.
        self.assertEqual(program.lines, [
            "N10 (6 mm end mill) T1", "N20 G0 X0.000 Y0.000 Z5.000", "N30 G1   Z-1.000 F500",
            "N40 G4 P1.5", "N50 G0   Z5.000", "N60 G0 Z5.000", "N70 M5", "M30"])

    def test_too_many_values_are_refused(self):
        with self.assertRaises(ValueError):
            mt.vectric_gcode("", [(1, [0] * 9)], 0, 1, 5)


class Nesting(unittest.TestCase):
    def test_pack_lowest_then_leftmost(self):
        with mt.Nest([rectangle(100, 50)], 250, 120) as nest:
            result = nest.pack([0, 0, 0, 0, 0, 0], mode=0)
        self.assertEqual([(p.sheet, p.x, p.y) for p in result.placements],
                         [(0, 0, 0), (0, 100, 0), (0, 0, 50), (0, 100, 50),
                          (1, 0, 0), (1, 100, 0)])
        self.assertEqual(result.sheets, 2)
        self.assertEqual(result.unplaced, ())

    def test_a_piece_larger_than_the_sheet_is_unplaced(self):
        with mt.Nest([rectangle(100, 50), rectangle(300, 10)], 250, 120) as nest:
            result = nest.pack([1, 0])
        self.assertEqual(result.unplaced, (0,))
        self.assertEqual([(p.piece, p.part) for p in result.placements], [(1, 0)])

    def test_nfp_of_two_rectangles(self):
        with mt.Nest([rectangle(100, 50), rectangle(30, 20)], 100, 50) as nest:
            paths = nest.nfp(0, 1)
            self.assertEqual(len(paths), 1)
            self.assertEqual(abs(area(paths[0])), 130 * 70)
            with self.assertRaises(IndexError):
                nest.nfp(0, 2)
        with self.assertRaises(ValueError):
            nest.nfp(0, 1)  # closed

    def test_offset_outline(self):
        grown = mt.offset_outline(rectangle(100, 50), 10, arc_tolerance=0.01)
        self.assertEqual(len(grown), 1)
        xs = [x for x, _ in grown[0]]
        ys = [y for _, y in grown[0]]
        self.assertEqual((min(xs), min(ys), max(xs), max(ys)), (-10, -10, 110, 60))
        # Rectangle, four sides pushed out, four quarter circles.
        self.assertAlmostEqual(area(grown[0]), 5000 + 2 * 10 * 150 + math.pi * 100, delta=10)
        shrunk = mt.offset_outline(list(reversed(rectangle(100, 50))), -10)
        self.assertEqual(len(shrunk), 1)
        self.assertEqual(area(shrunk[0]), 80 * 30)  # counter-clockwise whatever the input
        self.assertEqual(mt.offset_outline(rectangle(100, 50), -30), [])
        with self.assertRaises(mt.BadArguments):
            mt.offset_outline(rectangle(10, 10), 1, arc_tolerance=math.nan)

    def test_spacing_and_margin(self):
        square = rectangle(10, 10)
        layout = mt.nest([mt.Shape(square, quantity=30)], 100, 60, spacing=4, margin=3)
        self.assertEqual(layout.placements[0].outline[0], (3, 3))  # the margin, not 0
        for p in layout.placements:
            for x, y in p.outline:
                self.assertTrue(3 <= x <= 97 and 3 <= y <= 57, p)
        on_sheet = [p for p in layout.placements if p.sheet == 0]
        for i, a in enumerate(on_sheet):
            for b in on_sheet[:i]:
                gap = max(abs(a.x - b.x), abs(a.y - b.y)) - 10
                self.assertGreaterEqual(gap, 4 - 2, (a, b))
        with mt.Nest([square], 100, 60) as plain:
            self.assertEqual(plain.pack([0, 0]).placements[1].x, 10)  # touching without spacing
        with self.assertRaises(ValueError):
            mt.Nest([square], 100, 60, spacing=-1)

    def test_compact_moves_down(self):
        with mt.Nest([rectangle(10, 10)], 100, 100) as nest:
            moved = nest.compact([mt.Placement(0, 0, 0, 30, 40)], passes=3)
        self.assertEqual((moved[0].x, moved[0].y), (0, 0))

    def test_coordinates_out_of_range_raise_internal_error(self):
        huge = 2 ** 62
        with mt.Nest([rectangle(huge, huge)], huge * 2 - 2, huge * 2 - 2) as nest:
            with self.assertRaises(mt.InternalError) as caught:
                nest.nfp(0, 0)
        self.assertEqual(caught.exception.code, mt.EINTERNAL)

    def test_rotations_become_alternatives(self):
        # A 100 by 20 strip fits a 30 wide sheet only when turned.
        strip = [(0, 0), (100, 0), (100, 20), (0, 20)]
        layout = mt.nest([mt.Shape(strip, quantity=2)], 30, 250, rotations=(0, 90))
        self.assertEqual(len(layout.placements), 2)
        for p in layout.placements:
            self.assertEqual(p.rotation, 90.0)
            for x, y in p.outline:
                self.assertTrue(0 <= x <= 30 and 0 <= y <= 250, p)
            # The transform takes the shape's own points onto the outline.
            (a, b, tx), (c, d, ty) = p.transform
            self.assertEqual([(round(a * x + b * y + tx), round(c * x + d * y + ty))
                              for x, y in strip], list(p.outline))
        self.assertFalse(boxes_overlap(layout.placements[0].outline,
                                       layout.placements[1].outline))

    def test_nest_reports_copies_and_unplaced(self):
        layout = mt.nest([mt.Shape(rectangle(60, 60), quantity=3),
                          mt.Shape(rectangle(500, 5), name="too long")],
                         100, 100, rotations=(0, 90, 180, 270))
        self.assertEqual(layout.sheets, 3)
        self.assertEqual(sorted((p.shape, p.copy) for p in layout.placements),
                         [(0, 0), (0, 1), (0, 2)])
        self.assertEqual(layout.unplaced, ((1, 0),))

    def test_optimise_is_repeatable_and_never_worse_than_pack(self):
        shapes = [mt.Shape(rectangle(70, 30), quantity=7), mt.Shape(rectangle(40, 55), quantity=5)]
        packed = mt.nest(shapes, 200, 100, rotations=(0, 90))
        reports = []
        first = mt.nest(shapes, 200, 100, rotations=(0, 90), max_evaluations=200,
                        progress=lambda p: reports.append(p) and False)
        again = mt.nest(shapes, 200, 100, rotations=(0, 90), max_evaluations=200)
        self.assertLessEqual(first.sheets, packed.sheets)
        self.assertEqual(first.placements, again.placements)
        self.assertEqual(len(first.placements), 12)
        self.assertTrue(reports)
        self.assertLessEqual(reports[-1].evaluations, 200)
        self.assertEqual(reports[-1].sheets, first.sheets)
        for sheet in range(first.sheets):
            on_sheet = [p.outline for p in first.placements if p.sheet == sheet]
            for i, a in enumerate(on_sheet):
                for b in on_sheet[:i]:
                    self.assertFalse(boxes_overlap(a, b))

    def test_optimise_progress_can_stop_or_fail(self):
        with mt.Nest([rectangle(30, 20), rectangle(20, 30)], 100, 50) as nest:
            calls = []
            result = nest.optimise([(0, 1)] * 6, progress=lambda p: calls.append(p) or True)
            self.assertEqual(len(calls), 1)  # stopped at the first report
            self.assertEqual(len(result.placements), 6)
            with self.assertRaises(ZeroDivisionError):
                nest.optimise([(0, 1)] * 6, progress=lambda p: 1 / 0)
            with self.assertRaises(mt.BadArguments):
                nest.optimise([0])  # no budget and no progress function

    def test_quarter_turns_are_exact(self):
        outline, shift = mt.rotate_outline([(0, 0), (7, 0), (7, 3)], 90)
        self.assertEqual(outline, ((3, 0), (3, 7), (0, 7)))
        self.assertEqual(shift, (3, 0))
        turned, _ = mt.rotate_outline([(0, 0), (10, 0)], 45)
        self.assertEqual(turned, ((0, 0), (7, 7)))


class FindSpot(unittest.TestCase):
    def test_on_a_box_and_none(self):
        box = mt.Box(0, 0, 0, 20, 20, 20, 100, 0)
        self.assertEqual(mt.find_spot([box], [(0, 0)], [(10, 10, 10)], (100, 100, 100)),
                         mt.Spot(0, 0.0, 0.0, 20.0))
        weak = mt.Box(0, 0, 0, 20, 20, 20, 10, 8)
        self.assertIsNone(mt.find_spot([weak], [(0, 0)], [(10, 10, 10)], (100, 100, 100),
                                       weight=3))

    def test_only_item(self):
        base = mt.Box(0, 0, 0, 100, 100, 40, 100, 0)
        items = [(10, 10, 10), (10, 10, 50), (10, 10, 20)]
        spot = mt.find_spot([base], [(0, 0)], items, (100, 100, 100), weight=1, only_item=1)
        self.assertEqual((spot.item, spot.z), (1, 40.0))
        self.assertIsNone(mt.find_spot([base], [(0, 0)], items, (100, 100, 100), only_item=5))


class SelfTest(unittest.TestCase):
    def test_cases(self):
        self.assertEqual(mt.selftest(2), mt.SelfTestResult(1, 6, 280, 120, 2600))
        self.assertEqual(mt.selftest(0).area, 9100)
        with self.assertRaises(mt.BadArguments):
            mt.selftest(3)


class Documentation(unittest.TestCase):
    """The examples of the README and of docs/post-language.md run."""

    def test_readme_python_example(self):
        readme = read("README.md")
        bindings = readme[readme.index("## Bindings"):]
        code = re.search(r"```python\n(.*?)```", bindings, re.S).group(1)
        here = os.getcwd()
        os.chdir(SOURCE_DIR)  # the example opens examples/vectric/example.pp
        try:
            import contextlib
            import io
            with contextlib.redirect_stdout(io.StringIO()) as out:
                exec(compile(code, "README.md", "exec"), {})
        finally:
            os.chdir(here)
        self.assertIn("N60 G1   Z-1.000 F500", out.getvalue())
        self.assertIn(" 90.0 0 ", out.getvalue())  # the strips are turned

    def test_settings_table_of_the_reference(self):
        # Section -> PostInfo field of every setting the reference lists.
        fields = {722: "coord_decimals", 752: "feed_decimals", 742: "spindle_decimals",
                  515: "decimal_separator", 510: "plus_sign", 753: "feed_max",
                  743: "spindle_max", 755: "feed_step", 745: "spindle_step",
                  710: "line_numbering", 711: "line_number_digits", 715: "line_number_start",
                  716: "line_number_step", 721: "int_721", 530: "flag_530", 532: "real_532",
                  525: "flag_525"}
        doc = read("docs/post-language.md")
        table = doc[doc.index("## Settings"):doc.index("## Word lists")]
        rows = re.findall(r"^\| (\d+) \| [^|]+ \| (integer|flag|real) \| ([^|]+) \|", table, re.M)
        self.assertEqual(sorted(int(r[0]) for r in rows), sorted(fields))
        defaults = mt.post_info("")
        for section, kind, default in rows:
            with self.subTest(section=section):
                got = getattr(defaults, fields[int(section)])
                if section == "515":
                    self.assertEqual((default.strip(), got), ("1", "."))
                elif kind == "flag":
                    self.assertEqual((default.strip(), got), ("off", False))
                else:
                    self.assertEqual(float(default), got)

    def test_small_post_of_the_reference(self):
        doc = read("docs/post-language.md")
        post = re.search(r"## A small post\n\n```\n(.*?)```", doc, re.S).group(1)
        program = mt.gcode(post, [(1, (10, 20)), (3, (10, 20, -1, 800)), (3, (30, 20, -1, 800))],
                           mt.JobSettings(safe_z=5, feed_rate=1000))
        self.assertEqual(program.lines, ["%", "N1 G21 G90 G17", "N2 G0 Z5.000", "N3 X10.000 Y20.000",
                                         "N4 G1 Z-1.000 F800", "N5 X30.000", "N6 G0 Z5.000",
                                         "N7 M30", "%"])
        self.assertEqual(program.messages, ())


if __name__ == "__main__":
    unittest.main(verbosity=2)
