#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are committed; this script documents how they were made and
rebuilds them (python3 fuzz/tools/make_seeds.py). The binary tails follow
the decoding of fuzz_support.h and of each target: numbers are int16
values in 1/8 units, counts are single bytes.
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
DATA = os.path.join(HERE, "..", "..", "..", "..", "shared", "data")
if len(sys.argv) > 1:
    DATA = sys.argv[1]

# A handful of real Vectric-format posts (provenance in corpus/SOURCES.md).
VECTRIC_POSTS = [
    "superama-grbl__Grbl_CNC_mm.pp",
    "carvera-profiles__Carvera_ATC_mm.cnc.pp",
    "mpcnc__MPCNC_mm.pp",
    "generator-laguna__Generator_Laguna_SmartShopM.pp",
    "ouplan__Ouplan_PLT.pp",
    "fcch-cnc__FCCH_LinuxCNC_Arcs_inch.pp",
]

ESICUP = ["shapes0.json", "shirts.json", "albano.json", "dagli.json", "jakobs1.json"]


def v(x):
    """A number as the targets decode it: int16 in 1/8 units."""
    return struct.pack("<h", int(round(x * 8)))


def nan():
    return struct.pack("<h", -32768)


def b(n):
    return bytes([n & 0xFF])


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- posts

POST_BASIC = """' three-axis router, millimetres
$10 program start
%
(START)
G90 G21 G17
$12
G0 Z[ZS]
$15
M5
$17
M30
%
$20 rapid
[N] G0 X[AX] Y[AY]
$25 retract
G0 Z[ZS]
$40 feed
[N] G1 X[AX] Y[AY] Z[AZ] F[F]
$50 clockwise arc
[N] G2 X[AX] Y[AY] Z[AZ] I[I] J[J] F[F]
$60 counter-clockwise arc
[N] G3 X[AX] Y[AY] Z[AZ] I[I] J[J] F[F]
$70 tool change
T[T] M6
$80
S[S] M3
$500
G0 G1 G2 G3
$502
G90
$504
G91
$710
1
$711
3
$715
10
$716
10
$722
3
$1000
feed = 1200
plunge = 300 ' mm/min
MACHINE("text") = "Router 1"
$-----
notes after the end are dropped
"""

POST_FLOW = """$10
$LET COUNT = 3
$LL 1
[N] (PASS [COUNT])
$LET COUNT = COUNT - 1
$IF COUNT > 0 GOTO 1
$IF CHANGE = 1
(NEW TOOL)
$ELSEIF T > 5
(BIG TOOL [T])
$ELSE
(FIRST TOOL)
$ENDIF
$IF AZ < ZS
G0 Z[ZS]
$LL 2
$MSG
Check the clamps
before starting
$EXIT
$20
$if ax >= 0
G0 X[AX] Y[AY]
$else
G0 X0 Y[AY]
$endif
$GOTO 7
$25
G0 Z[ZS]
"""

POST_DRILL = """$10
(DRILL)
$25
G0 Z[ZS]
$20
G0 X[AX] Y[AY]
$40
G1 X[AX] Y[AY] Z[AZ] F[F]
$300
G81 X[AX] Y[AY] Z[ZB] R[ZR] F[F] G99
$301
X[AX] Y[AY]
$310
G83 X[AX] Y[AY] Z[ZB] R[ZR] Q[ZP] F[G83_F] G98
$311
X[AX] Y[AY]
$320
G73 X[AX] Y[AY] Z[ZB] R[ZR]
$200
G80
$21
G43 H[H]
"""

POST_SETTINGS = """$515
0
$510
1
$722
4
$752
1
$753
5000
$755
10
$742
0
$743
18000
$745
100
$721
7
$530
1
$532
2.5
$525
1
$50
G2
$60
G3
$20
G0 X[AX] Y[AY] F[F] S[S] [CX] [CY] [OX] [OY] [II] [IJ] [R] [K] [ZM]
"""

POST_LOOP = """$10
$LL 1
X[AX]
$GOTO 1
"""

POST_ODD = """before any header
$0020
[FOO] [BAR] [N]G0[n] [ ] [1+2] [2.5] [3.5] [
$20abc
$ 20
$GOTO 99
$IF 1
$ELSE
$99999999999
x
$=====
$1000
9abc = 1
$x = 2
a = <17>
b = 1.2.3
c("") = "a;b=c"
"""


def post_cases():
    return {
        "basic.post": POST_BASIC,
        "basic_crlf.post": POST_BASIC.replace("\n", "\r\n"),
        "flow.post": POST_FLOW,
        "drill.post": POST_DRILL,
        "settings.post": POST_SETTINGS,
        "loop.post": POST_LOOP,
        "odd.post": POST_ODD,
    }


SETTINGS = [5, -1, -10, 2, 1, 18000 / 8, 1000 / 8, 300 / 8]  # scaled to fit int16 in 1/8 units


def legacy_tail(records):
    out = b(0) + b"".join(v(s) for s in SETTINGS)
    out += b(len(records))
    for t, fields in records:
        fields = list(fields) + [0] * (12 - len(fields))
        out += b(t) + b"".join(v(f) for f in fields)
    return out


LEGACY_RECORDS = [
    (0, [1, 1800, 100]),
    (1, [0, 0]),
    (3, [0, 0, -1, 100]),
    (3, [10, 0, -1, 100]),
    (4, [20, 10, -1, 5, 0, 0, 15, 5, 0, 0, 100, 1]),
    (4, [10, 20, -1, 0, 5, 0, 10, 15, 0, 0, 100, 0]),
    (2, [10, 20, 30, 40, -2, 80]),
    (6, [50, 50, 2, 50, 50, -5, 60, 1]),
    (6, [60, 50, 2, 60, 50, -5, 60, 1]),
    (6, [70, 50, 2, 70, 50, -5, 60, 0]),
    (5, [0, 0]),
    (9, []),
]


def main():
    posts = post_cases()

    # cam_eval: expression NUL names NUL count values...
    evals = [
        ("2+3*4", "", []), ("(2+3)*4", "", []), ("2*(3", "", []), ("10/0", "", []),
        ("10/0.001", "", []), ("0.1+0.2 = 0.3", "", []), ("1 <> 1.0000000001", "", []),
        ("1 < 2 < 0", "", []), ("x*2", "x", [4]), ("x*2", "X\r", [4]),
        ("A+B+C", "A\nB\nC", [1, 2]), ("a == 1", "A", [1]), ("3 # 4", "", []),
        ("1.2.3", "", []), ("nan = nan", "", []), ("-inf < INFINITY", "", []),
        ("--2*-3", "", []), ("sqrt(4)", "", []), ("1e3", "", []),
        ("(((((1", "", []), ("a<=b>=c", "a\nb\nc", [1, 1, 1]),
    ]
    for i, (e, names, vals) in enumerate(evals):
        write("cam_eval", "expr%02d" % i, e + "\0" + names + "\0" +
              (b(len(vals)) + b"".join(v(x) for x in vals)).decode("latin-1"))

    # cam_parse_probe: the posts as they are, and a few bare texts.
    for name, text in posts.items():
        write("cam_parse_probe", name, text)
    write("cam_parse_probe", "empty", "")
    write("cam_parse_probe", "cr_only", "$722\r4\r$500\rG0 g1\tG0\r")
    write("cam_parse_probe", "drill_only", "$70\nG83 X[AX] Z[ZB] G98\n$71\nX[AX]\n")

    # cam_runsection: post NUL number names NUL text names NUL text values NUL tail
    def runsection(post, sections, num_names, values, text_names, text_values, text_count):
        tail = b(len(sections)) + b"".join(struct.pack("<h", s) for s in sections)
        tail += b(len(values)) + b"".join(v(x) for x in values) + b(text_count)
        return (post + "\0" + num_names + "\0" + text_names + "\0" + text_values + "\0").encode(
            "latin-1") + tail

    write("cam_runsection", "basic", runsection(posts["basic.post"], [10, 20, 40, 50], "AX\nAY\nAZ\nF\nI\nJ",
                                                [1, 2, -1, 100, 5, 0], "", "", 0))
    write("cam_runsection", "flow", runsection(posts["flow.post"], [10, 20, 20], "CHANGE\nT\nAX\nAY",
                                               [1, 7, -3, 4], "MACHINE\nNAME\n", "X\nY\nZ", 3))
    write("cam_runsection", "settings", runsection(posts["settings.post"], [20], "AX\nAY\nF\nS",
                                                   [1.5, -0.125, 1234.375, 2000], "", "", 0))
    write("cam_runsection", "loop", runsection(posts["loop.post"], [10], "AX", [1], "", "", 0))
    write("cam_runsection", "odd", runsection(posts["odd.post"], [20, 2147483647 % 32768, 0],
                                              "", [], "FOO", "bar", 1))
    write("cam_runsection", "strings", runsection(
        "$10\n[A] [B] [MACHINE]\n$1000\nMACHINE(\"\") = \"Router\"\n", [10], "", [],
        "A\nB", "alpha\nbeta", 2))

    # cam_gcode_legacy: post NUL settings records
    for name in ["basic.post", "basic_crlf.post", "flow.post", "drill.post", "settings.post",
                 "odd.post"]:
        write("cam_gcode_legacy", name, posts[name].encode("latin-1") + b"\0" +
              legacy_tail(LEGACY_RECORDS))
    write("cam_gcode_legacy", "loop.post", posts["loop.post"].encode("latin-1") + b"\0" +
          legacy_tail(LEGACY_RECORDS[:2]))
    write("cam_gcode_legacy", "no_records", posts["basic.post"].encode("latin-1") + b"\0" +
          legacy_tail([]))
    write("cam_gcode_legacy", "empty_post", b"\0" + legacy_tail(LEGACY_RECORDS[:4]))

    # gcode_vectric: definition NUL spindle tool safe_z count (kind + 7 values)...
    def vectric_tail(moves, spindle=18000 / 8, tool=1, safe_z=5):
        out = v(spindle) + v(tool) + v(safe_z) + b(len(moves))
        for kind, fields in moves:
            fields = list(fields) + [0] * (7 - len(fields))
            out += b(kind) + b"".join(v(f) for f in fields)
        return out

    moves = [(1, [0, 0, 5]), (2, [0, 0, -1, 500 / 8]), (2, [10, 0, -1, 500 / 8]),
             (2, [10, 10, -1, 800 / 8]), (3, [20, 10, -1, 5, 0, 800 / 8, 1]),
             (3, [30, 10, -1, 5, 0, 800 / 8, 1]), (3, [30, 20, -1, 0, 5, 800 / 8, 0]),
             (0, [12000 / 8, 2]), (2, [0, 0, -1, 500 / 8]), (1, [30, 10, 5])]
    example = """+ example post
TITLE = "Example"
FILE_EXTENSION = "nc"
LINE_ENDING = "[13][10]"
LINE_NUMBER_START = 10
LINE_NUMBER_INCREMENT = 10
VAR LINE = [N|A|N|1.0]
VAR SPINDLE = [S|A|S|1.0]
VAR FEED = [F|C|F|1.0]
VAR XPOS = [X|C|X|1.3]
VAR YPOS = [Y|C|Y|1.3]
VAR ZPOS = [Z|C|Z|+1.3]
VAR ARC_I = [I|A|I|1.3]
VAR ARC_J = [J|A|J|1.3]
VAR SAFE = [SAFEZ|A|Z|1.3]
begin HEADER
"[N] G21 G90"
"[N] T[T] M6"
"[N] G0 [SAFEZ]"
"[N] [S] M3"
begin RAPID_MOVE
"[N] G0 [X] [Y] [Z]"
begin FIRST_FEED_MOVE
"[N] G1 [X] [Y] [Z] [F]"
begin FEED_MOVE
"[N] G1 [X] [Y] [Z]"
begin FIRST_CW_ARC_MOVE
"[N] G2 [X] [Y] [I] [J] [F]"
begin CW_ARC_MOVE
"[N] G2 [X] [Y] [I] [J]"
begin FIRST_CCW_ARC_MOVE
"[N] G3 [X] [Y] [I] [J] [F]"
begin CCW_ARC_MOVE
"[N] G3 [X] [Y] [I] [J]"
begin TOOLCHANGE
"[N] M5"
"[N] T[T] M6"
"[N] [S] M3"
begin FOOTER
"[N] G0 [SAFEZ]"
"[N] M5"
"M30"
"""
    write("gcode_vectric", "example.pp", example.encode() + b"\0" + vectric_tail(moves))
    odd = """LINE_ENDING = "[10][0][300][13"
LINE_NUMBER_INCREMENT = 0
LINE_NUMBER_START = -5
VAR X = [X|A|X]
VAR Y = [Y||  Y  |+1.]
VAR Z = [|C|Z|1.3]
VAR F = [F|c|F|.2|9]
begin\theader
BEGIN header
"[N][n][N] [x] [y] [ZH] [XH] [YH] [H] [unknown] [
"unterminated \xe4\xff
"(Gr\xf6\xdfe) [X]"
G21
+ "comment"
VAR T = [T|A|T|02.0]
begin feed_move
begin first_feed_move
"[F][F]"
"""
    write("gcode_vectric", "odd.pp", odd.encode("latin-1") + b"\0" + vectric_tail(moves))
    write("gcode_vectric", "no_blocks.pp", b"LINE_ENDING = \"[10]\"\0" + vectric_tail([]))
    write("gcode_vectric", "bad_kind.pp", example.encode() + b"\0" + vectric_tail([(1, [0, 0, 5]), (244, [])]))
    for name in VECTRIC_POSTS:
        path = os.path.join(DATA, "vectric-posts", name)
        with open(path, "rb") as f:
            text = f.read()
        write("gcode_vectric", name, text + b"\0" + vectric_tail(moves))

    # nest: parts count, sheet w h, per part (shape byte, w, h, vertices), then
    # queries, pieces, mode, passes and moves; the tail holds the optimiser's
    # budget and seed, the offsets and the spacing and margin.
    def nest_input(parts, sheet_w, sheet_h, queries, pieces, mode, passes=1, tail=b""):
        out = b(len(parts)) + b(sheet_w) + b(sheet_h)
        for p in parts:
            if p == "rect":
                raise ValueError
            shape, w, h, verts = p
            out += b(shape) + b(w) + b(h)
            if shape < 0xE0:
                for x, y in verts:
                    out += struct.pack("<bb", x, y)
        out += b(len(queries))
        for a, c in queries:
            out += b(a) + b(0) + b(c) + b(0)
        out += b(len(pieces))
        for alts in pieces:
            out += b(len(alts)) + b"".join(b(a) for a in alts)
        out += b(mode) + b(passes + 1)
        out += b(0) * len(pieces)
        return out + tail

    def rect(w, h):
        return (0xF0, w, h, [])

    write("nest", "rectangles_mode0", nest_input([rect(30, 20)], 100, 50, [(0, 0)], [[0]] * 3, 0))
    write("nest", "rectangles_mode3", nest_input([rect(30, 20)], 100, 50, [], [[0]] * 4, 3))
    write("nest", "shelf_mode4", nest_input([rect(30, 20), rect(20, 30)], 100, 50, [],
                                            [[0, 1]] * 5, 4))
    write("nest", "shelf_mode5", nest_input([rect(30, 20), rect(40, 20)], 100, 50, [],
                                            [[0], [1], [0], [1], [0]], 5, 2))
    lshape = (6, 60, 60, [(0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60)])
    write("nest", "l_shape", nest_input([rect(120, 80), lshape], 127, 127, [(0, 1), (1, 0), (1, 1)],
                                        [[1], [1], [0, 1]], 1, 3))
    write("nest", "empty_outline", nest_input([(0, 10, 10, []), rect(20, 20), (0xE5, 5, 5, [])],
                                              60, 40, [(0, 1), (2, 2)], [[0], [1], [2], [0, 1, 2]], 2))
    write("nest", "bad_index", nest_input([rect(10, 10)], 50, 50, [(0, 1)], [[0], [255]], 0))
    write("nest", "no_parts", nest_input([], 50, 50, [(0, 0)], [[], []], 0))
    # Optimised with a progress function and six evaluations, the first two
    # outlines grown by 10 and shrunk by 10, then spaced by 4 with a margin of 2.
    triangle = (3, 30, 20, [(0, 0), (30, 0), (0, 20)])
    write("nest", "optimised_offset_and_spaced",
          nest_input([rect(20, 10), triangle, lshape], 100, 60, [(0, 1)],
                     [[0], [1, 2], [2], [0], [1, 0], [2]], 0, 2,
                     tail=bytes([0x85, 3, 0x14, 0x08, 0xEC, 0x00, 4, 2])))
    for fname in ESICUP:
        with open(os.path.join(DATA, "esicup", "json", fname)) as f:
            inst = json.load(f)
        parts = []
        for item in inst["items"]:
            pts = item["shape"]["data"]
            if len(pts) > 1 and pts[0] == pts[-1]:
                pts = pts[:-1]
            if len(pts) > 10:
                continue
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            ext = max(max(xs) - min(xs), max(ys) - min(ys)) or 1
            scale = 40.0 / ext
            verts = [(int(round((x - min(xs)) * scale)), int(round((y - min(ys)) * scale)))
                     for x, y in pts]
            w = max(p[0] for p in verts)
            h = max(p[1] for p in verts)
            parts.append((len(verts), w, h, verts))
            if len(parts) == 6:
                break
        n = len(parts)
        pieces = [[i % n] for i in range(8)] + [[0, n - 1]]
        write("nest", "esicup_" + fname.replace(".json", ""),
              nest_input(parts, 120, 90, [(0, 1 % n), (n - 1, 0)], pieces[:10], 0, 2))

    # findspot: cx cy cz weight min_support mode only, boxes, candidates, items
    def L(x):
        return b(int(x * 2))

    def findspot(c, weight, support, mode, only, boxes, cands, items):
        out = L(c[0] - 1) + L(c[1] - 1) + L(c[2] - 1) + L(weight) + b(int(support * 200))
        out += b(mode) + b(only + 1)
        out += b(len(boxes)) + b"".join(L(x) for box in boxes for x in box)
        out += b(len(cands)) + b"".join(L(x + 2) for p in cands for x in p)
        out += b(len(items)) + b"".join(L(x) for it in items for x in it)
        return out

    write("findspot", "floor", findspot((100, 100, 100), 1, 0.5, 0, -1, [], [(0, 0), (50, 50)],
                                        [(10, 10, 10)]))
    write("findspot", "on_box", findspot((100, 100, 100), 1, 0.5, 0, -1,
                                         [(0, 0, 0, 20, 20, 20, 100, 0)], [(0, 0), (15, 0)],
                                         [(10, 10, 10)]))
    write("findspot", "overload", findspot((100, 100, 100), 3, 0.5, 1, -1,
                                           [(0, 0, 0, 20, 20, 20, 10, 8)], [(0, 0), (20, 0)],
                                           [(10, 10, 10), (5, 5, 5)]))
    write("findspot", "only_item", findspot((60, 40, 30), 1, 0.6, 2, 1,
                                            [(0, 0, 0, 20, 20, 10, 100, 0), (20, 0, 0, 20, 20, 15, 100, 0)],
                                            [(0, 0), (20, 0), (0, 20), (40, 20)],
                                            [(10, 10, 10), (20, 20, 15), (40, 40, 40)]))


def clamp(x):
    return max(-4095.0, min(4095.0, x))


def examples():
    """Seeds from the examples/ folder: the router post and its toolpath,
    the Vectric toolpath, the nest and find-spot jobs (scaled down to the
    targets' small numbers)."""
    with open(os.path.join(EXAMPLES, "gcode", "router.post"), "rb") as f:
        router = f.read()
    names = {"toolchange": 0, "rapid": 1, "linearfrom": 2, "linear": 3, "arc": 4,
             "position": 5, "drillhole": 6}
    settings, records = [], []
    with open(os.path.join(EXAMPLES, "gcode", "router.csv")) as f:
        for line in f:
            line = line.strip()
            if line.startswith("#settings"):
                settings = [float(x) for x in line.split(None, 1)[1].split(",")]
            if not line or line.startswith("#"):
                continue
            cells = line.split(",")
            t = names.get(cells[0].lower(), None)
            t = int(cells[0]) if t is None else t
            records.append((t, [float(x) for x in cells[1:] if x.strip()]))
    records = records[:12]
    tail = b(0) + b"".join(v(clamp(x)) for x in settings) + b(len(records))
    for t, fields in records:
        fields = fields + [0] * (12 - len(fields))
        tail += b(t) + b"".join(v(clamp(x)) for x in fields)
    write("cam_gcode_legacy", "example_router", router + b"\0" + tail)
    write("cam_parse_probe", "example_router.post", router)
    run_tail = b(5) + b"".join(struct.pack("<h", n) for n in (10, 12, 20, 80, 15))
    values = [1, 18000 / 8, 100, 200, -3]
    run_tail += b(len(values)) + b"".join(v(x) for x in values) + b(1)
    write("cam_runsection", "example_router", router + b"\0T\nS\nAX\nAY\nAZ\0MACHINE\0ROUTER\0" + run_tail)

    moves = []
    kinds = {"toolchange": 0, "rapid": 1, "feed": 2, "arc": 3}
    with open(os.path.join(EXAMPLES, "vectric", "toolpath.csv")) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            cells = line.split(",")
            moves.append((kinds[cells[0].lower()], [float(x) for x in cells[1:]]))
    moves = moves[:16]
    with open(os.path.join(CORPUS, "gcode_vectric", "example.pp"), "rb") as f:
        pp = f.read().split(b"\0")[0]
    out = v(18000 / 8) + v(1) + v(5) + b(len(moves))
    for kind, fields in moves:
        fields = fields + [0] * (7 - len(fields))
        out += b(kind) + b"".join(v(clamp(x)) for x in fields[:7])
    write("gcode_vectric", "example_toolpath", pp + b"\0" + out)

    with open(os.path.join(EXAMPLES, "nest", "job.json")) as f:
        job = json.load(f)
    k = 20.0
    parts = []
    for p in job["parts"]:
        if "outline" in p:
            verts = [(int(round(x / k)), int(round(y / k))) for x, y in p["outline"]]
            parts.append((len(verts), max(x for x, _ in verts), max(y for _, y in verts), verts))
        else:
            parts.append((0xF0, int(p["width"] / k), int(p["height"] / k), []))
    out = b(len(parts)) + b(int(job["sheet"]["width"] / k)) + b(int(job["sheet"]["height"] / k))
    for shape, w, h, verts in parts:
        out += b(shape) + b(w) + b(h)
        for x, y in verts:
            out += struct.pack("<bb", x, y)
    pieces = [[i] for i, p in enumerate(job["parts"]) for _ in range(p["quantity"])][:10]
    out += b(1) + b(2) + b(0) + b(3) + b(0)
    out += b(len(pieces)) + b"".join(b(1) + b(a[0]) for a in pieces)
    out += b(job["mode"]) + b(3) + b(0) * len(pieces)
    write("nest", "example_job", out)

    with open(os.path.join(EXAMPLES, "findspot", "job.json")) as f:
        job = json.load(f)
    k = 10.0
    c = job["container"]
    out = b(int(2 * (c["x"] / k - 1))) + b(int(2 * (c["y"] / k - 1))) + b(int(2 * (c["z"] / k - 1)))
    out += b(int(2 * job["weight"] / k)) + b(int(job["min_support"] * 200)) + b(job["mode"]) + b(0)
    out += b(len(job["boxes"]))
    for bx in job["boxes"]:
        vals = [bx["x"], bx["y"], bx["z"], bx["size_x"], bx["size_y"], bx["size_z"]]
        out += b"".join(b(int(2 * x / k)) for x in vals)
        out += b(int(2 * bx["load_limit"] / k)) + b(int(2 * bx["load"] / k))
    out += b(len(job["candidates"])) + b"".join(b(int(2 * (x / k + 2))) for p in job["candidates"] for x in p)
    out += b(len(job["items"])) + b"".join(b(int(2 * x / k)) for it in job["items"] for x in it)
    write("findspot", "example_job", out)


if __name__ == "__main__":
    main()
    examples()
