"""MoltraCore for Python: nesting, box placement and NC programs.

A thin layer over the library's C exports (ctypes, no compiled part): the
functions take and return Python values (lists of points, dictionaries of
variables, dataclasses), texts come back as str without any buffer handling,
and a failed call raises MoltraError carrying the library's result code.
Arguments that the library would refuse without saying which one (a NaN in
a move, a sheet of no size, an outline of fewer than three points) are
refused here first, with the argument or record named.

The shared library is found, in this order: at the path given to load();
at the path in the environment variable MOLTRACORE_LIBRARY; where the
_moltracore_library.py beside this module says (a library bundled by
`pip install` with MOLTRACORE_BUNDLE_LIBRARY set, or the library of the
same prefix for a copy put there by cmake --install); and by the system's
own search (LD_LIBRARY_PATH, the ldconfig cache; PATH on Windows).

    import moltracore as mt
    layout = mt.nest([[(0, 0), (100, 0), (100, 50), (0, 50)]] * 3,
                     sheet_width=250, sheet_height=120, rotations=(0, 90))
    for p in layout.placements:
        print(p.shape, p.rotation, p.sheet, p.x, p.y)
"""

from __future__ import annotations

import ctypes
import ctypes.util
import math
import os
import re
import sys
from dataclasses import dataclass
from enum import IntEnum
from typing import Iterable, Mapping, Optional, Sequence, Tuple, Union

__all__ = [
    "MoltraError", "BadArguments", "UnknownKind", "InternalError", "ToolChangeNotWritable",
    "BasePostMissing", "FeedNotWritable", "MoveNotWritable", "DwellNotWritable", "NotAPost",
    "RotaryPost",
    "OK", "EBADARGS", "EBUFS", "EKIND", "EINTERNAL", "ETOOLCHANGE", "ENOBASE", "EFEED",
    "EMOVE", "EDWELL", "EPOST", "EROTARY",
    "load", "library_path", "version", "version_info", "probes",
    "sum_values", "format_number", "evaluate", "PostInfo", "post_info",
    "SectionOutput", "run_sections", "format_coordinate", "format_rate",
    "format_integer", "RecordType", "Record", "JobSettings", "Program",
    "gcode", "MoveKind", "Move", "vectric_gcode", "Part", "Placement",
    "PackResult", "OptimiseProgress", "MAX_THREADS", "Nest", "offset_outline", "Shape", "NestPlacement", "Layout", "rotate_outline",
    "nest", "Box", "Spot", "find_spot", "SelfTestResult", "selftest",
    "MAX_COORDINATE", "MM_PER_INCH", "UNITS", "scale", "unscale",
]

# Result codes of the C interface (moltracore.h).
OK = 0
EBADARGS = -1
EBUFS = -2
EKIND = -3
EINTERNAL = -4
ETOOLCHANGE = -5
ENOBASE = -6
EFEED = -7
EMOVE = -8
EDWELL = -9
EPOST = -10
EROTARY = -11

_CODE_NAMES = {
    EBADARGS: "MT_EBADARGS",
    EBUFS: "MT_EBUFS",
    EKIND: "MT_EKIND",
    EINTERNAL: "MT_EINTERNAL",
    ETOOLCHANGE: "MT_ETOOLCHANGE",
    ENOBASE: "MT_ENOBASE",
    EFEED: "MT_EFEED",
    EMOVE: "MT_EMOVE",
    EDWELL: "MT_EDWELL",
    EPOST: "MT_EPOST",
    EROTARY: "MT_EROTARY",
}


class MoltraError(Exception):
    """A call of the library failed; `code` is its MT_ result code."""

    def __init__(self, function: str, code: int, detail: str = ""):
        self.function = function
        self.code = code
        self.code_name = _CODE_NAMES.get(code, str(code))
        text = f"{function} failed with {self.code_name} ({code})"
        if detail:
            text += f": {detail}"
        super().__init__(text)


class BadArguments(MoltraError, ValueError):
    """MT_EBADARGS: the library refused the arguments (nothing was computed)."""


class UnknownKind(MoltraError, ValueError):
    """MT_EKIND: a Vectric move record of an unknown kind."""


class InternalError(MoltraError):
    """MT_EINTERNAL: memory ran out or coordinates left the polygon library's range."""


class ToolChangeNotWritable(MoltraError, ValueError):
    """MT_ETOOLCHANGE: a change of tool after the first cut that the Vectric
    post has no block for."""


class BasePostMissing(MoltraError, ValueError):
    """MT_ENOBASE: the Vectric post names a base post (POST_BASE) that was
    not given, or the base names one of its own."""


class FeedNotWritable(MoltraError, ValueError):
    """MT_EFEED: a move's feed differs from the one in force and the Vectric
    post has no field to write it."""


class MoveNotWritable(MoltraError, ValueError):
    """MT_EMOVE: a rapid or feed move that the post has no section or block
    for."""


class DwellNotWritable(MoltraError, ValueError):
    """MT_EDWELL: a dwell, and the Vectric post has no DWELL_MOVE block."""


class NotAPost(MoltraError, ValueError):
    """MT_EPOST: the text is no usable post of its language: a binary file,
    a post of the other language, no motion section or block, or a line cut
    short."""


class RotaryPost(MoltraError, ValueError):
    """MT_EROTARY: the Vectric post wraps an axis round a rotary one
    (ROTARY_WRAP_X, ROTARY_WRAP_Y), which the library does not write."""


_ERRORS = {EBADARGS: BadArguments, EKIND: UnknownKind, EINTERNAL: InternalError,
           ETOOLCHANGE: ToolChangeNotWritable, ENOBASE: BasePostMissing,
           EFEED: FeedNotWritable, EMOVE: MoveNotWritable, EDWELL: DwellNotWritable,
           EPOST: NotAPost, EROTARY: RotaryPost}


def _raise(function: str, code: int, detail: str = "") -> None:
    cls = _ERRORS.get(code, MoltraError)
    raise cls(function, code, detail)


# ------------------------------------------------------------- the library

_c_int32 = ctypes.c_int32
_c_int64 = ctypes.c_int64
_c_double = ctypes.c_double
_c_char_p = ctypes.c_char_p
_p_int32 = ctypes.POINTER(ctypes.c_int32)
_p_int64 = ctypes.POINTER(ctypes.c_int64)
_p_double = ctypes.POINTER(ctypes.c_double)

# mt_nest_progress_fn.
_PROGRESS_FN = ctypes.CFUNCTYPE(_c_int32, ctypes.c_void_p, _c_int64, _c_double, _c_int32,
                                _c_int64, _c_int32, _p_int32, _p_int32, _p_int64, _p_int64)

# Every export with its result type and argument types, as moltracore.h
# declares them.
_SIGNATURES = {
    "mt_version": (_c_int32, []),
    "mt_probe": (_c_int32, []),
    "mt_cam_probe": (_c_int32, []),
    "mt_nest_probe": (_c_int32, []),
    "mt_sum": (_c_int32, [_p_double, _c_int32, _p_double]),
    "mt_gcode_fmt": (_c_int32, [_c_double, _c_int32, _c_int32, ctypes.c_void_p, _c_int32]),
    "mt_cam_eval": (_c_int32, [_c_char_p, _c_char_p, _p_double, _c_int32, _p_double]),
    "mt_cam_parse_probe": (_c_int32, [_c_char_p, _p_double, _c_int32, ctypes.c_void_p,
                                      _c_int32, _p_int32]),
    "mt_cam_runsection": (_c_int32, [_c_char_p, _p_int32, _c_int32, _c_char_p, _p_double,
                                     _c_int32, _c_char_p, _c_char_p, _c_int32,
                                     ctypes.c_void_p, _c_int32, _p_int32, _p_int32]),
    "mt_cam_fmtcoord": (_c_int32, [_c_double, _c_int32, _c_int32, ctypes.c_char,
                                   ctypes.c_void_p, _c_int32]),
    "mt_cam_fmtfeed": (_c_int32, [_c_double, _c_int32, _c_double, _c_double, ctypes.c_char,
                                  ctypes.c_void_p, _c_int32]),
    "mt_cam_fmtint": (_c_int32, [_c_double, ctypes.c_void_p, _c_int32]),
    "mt_cam_gcode_legacy": (_c_int32, [_c_char_p, _p_int32, _p_double, _c_int32, _p_double,
                                       _c_int32, ctypes.c_void_p, _c_int32, _p_int32,
                                       _p_int32, ctypes.c_void_p, _c_int32, _p_int32]),
    "mt_gcode_vectric": (_c_int32, [_c_char_p, _p_int32, _p_double, _c_int32, _c_double,
                                    _c_double, _c_double, ctypes.c_void_p, _c_int32,
                                    _p_int32, _p_int32]),
    "mt_gcode_vectric_job": (_c_int32, [_c_char_p, _c_char_p, _c_char_p, _p_int32, _p_double,
                                        _c_int32, _c_double, _c_double, _c_double,
                                        ctypes.c_void_p, _c_int32, _p_int32, _p_int32]),
    "mt_nest_optimise": (_c_int32, [ctypes.c_void_p, _p_int32, _p_int32, _p_int32, _c_int32,
                                    _c_double, ctypes.c_int64, ctypes.c_int64, _c_int32,
                                    _PROGRESS_FN, ctypes.c_void_p, _p_int32, _p_int32,
                                    _p_int64, _p_int64, _p_int32, _p_int32]),
    "mt_nest_create": (ctypes.c_void_p, [_p_int64, _p_int32, _p_int32, _p_int64, _p_int64,
                                         _c_int32, _c_int64, _c_int64]),
    "mt_nest_create_spaced": (ctypes.c_void_p, [_p_int64, _p_int32, _p_int32, _p_int64,
                                                _p_int64, _c_int32, _c_int64, _c_int64,
                                                _c_int64, _c_int64]),
    "mt_nest_offset": (_c_int32, [_p_int64, _c_int32, ctypes.c_int64, _c_double, _p_int64,
                                  _c_int32, _p_int32, _c_int32, _p_int32]),
    "mt_nest_destroy": (None, [ctypes.c_void_p]),
    "mt_nest_nfp": (_c_int32, [ctypes.c_void_p, _c_int32, _c_int32, _p_int64, _c_int32,
                               _p_int32, _c_int32, _p_int32]),
    "mt_nest_pack": (_c_int32, [ctypes.c_void_p, _p_int32, _p_int32, _p_int32, _c_int32,
                                _c_int32, _p_int32, _p_int32, _p_int64, _p_int64, _p_int32,
                                _p_int32]),
    "mt_nest_compact": (_c_int32, [ctypes.c_void_p, _p_int32, _p_int32, _p_int64, _p_int64,
                                   _c_int32, _c_int32, _p_int64, _p_int64]),
    "mt_findspot": (_c_int32, [_p_double, _c_int32, _p_double, _c_int32, _p_double,
                               _c_int32, _c_int32, _c_double, _c_double, _c_double,
                               _c_double, _c_double, _c_int32, _p_double]),
    "mt_nest_selftest": (_c_int32, [_c_int32, _p_int64]),
}

_lib: Optional[ctypes.CDLL] = None
_lib_path: Optional[str] = None


def _library_names() -> Sequence[str]:
    if sys.platform == "win32":
        return ["moltracore.dll"]
    if sys.platform == "darwin":
        return ["libmoltracore.dylib"]
    return ["libmoltracore.so", "libmoltracore.so.0"]


def _candidates() -> Iterable[str]:
    env = os.environ.get("MOLTRACORE_LIBRARY")
    if env:
        yield env
        return
    # An installed module has the library's place beside it, relative to
    # its own folder (written by cmake --install).
    here = os.path.dirname(os.path.abspath(__file__))
    location = os.path.join(here, "_moltracore_library.py")
    if os.path.isfile(location):
        with open(location, encoding="utf-8") as f:
            match = re.search(r'^LIBRARY = "(.*)"$', f.read(), re.M)
        if match:
            yield os.path.normpath(os.path.join(here, match.group(1)))
    found = ctypes.util.find_library("moltracore")
    if found:
        yield found
    yield from _library_names()


def load(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the shared library (once) and declares every export.

    path: the library file; without it the search of the module's
    documentation applies. Raises OSError when no library can be loaded.
    """
    global _lib, _lib_path
    if path is None and _lib is not None:
        return _lib
    errors = []
    for candidate in [path] if path is not None else _candidates():
        try:
            lib = ctypes.CDLL(candidate)
        except OSError as exc:
            errors.append(f"{candidate}: {exc}")
            continue
        for name, (restype, argtypes) in _SIGNATURES.items():
            fn = getattr(lib, name, None)
            if fn is None:
                continue  # an older library; calling the export raises below
            fn.restype = restype
            fn.argtypes = argtypes
        _lib, _lib_path = lib, candidate
        return lib
    raise OSError("moltracore: cannot load the shared library (set MOLTRACORE_LIBRARY):\n  "
                  + "\n  ".join(errors))


def library_path() -> str:
    """The path or name the library was loaded from."""
    load()
    assert _lib_path is not None
    return _lib_path


def _fn(name: str):
    lib = load()
    fn = getattr(lib, name, None)
    if fn is None:
        raise AttributeError(f"the loaded library {_lib_path} has no export {name}")
    return fn


def _bytes(text: Union[str, bytes], what: str) -> bytes:
    """Texts go to the library as bytes; str is encoded as UTF-8."""
    if isinstance(text, bytes):
        data = text
    elif isinstance(text, str):
        data = text.encode("utf-8")
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(text).__name__}")
    if b"\0" in data:
        raise ValueError(f"{what} holds a NUL byte; the library would stop reading there")
    return data


def _text(data: bytes) -> str:
    # Results are byte strings; the library copies bytes of the post texts
    # unchanged, so anything not UTF-8 is kept by surrogate escapes.
    return data.decode("utf-8", errors="surrogateescape")


def _array(ctype, values):
    values = list(values)
    return (ctype * max(len(values), 1))(*values)


def _call_text(function: str, call, first_cap: int = 256) -> Tuple[int, bytes]:
    """Runs an export by the output-buffer protocol: call(buf, cap, out_len)
    returns the result code; on MT_EBUFS it retries with the reported length
    plus one. Returns (result, text bytes)."""
    cap = first_cap
    for _ in range(4):
        buf = ctypes.create_string_buffer(cap)
        out_len = _c_int32(-1)
        rc = call(buf, cap, out_len)
        if rc == EBUFS:
            if out_len.value < 0 or out_len.value >= 2**31 - 1:
                _raise(function, rc, "result text too long for the interface")
            cap = out_len.value + 1
            continue
        if rc < 0:
            _raise(function, rc)
        return rc, buf.raw[: out_len.value]
    _raise(function, EBUFS, "the text kept changing length between calls")
    raise AssertionError("unreachable")


# ------------------------------------------------------------------ frame

def version() -> str:
    """The library's version as "major.minor.patch"."""
    major, minor, patch = version_info()
    return f"{major}.{minor}.{patch}"


def version_info() -> Tuple[int, int, int]:
    """The library's version as (major, minor, patch), from mt_version."""
    number = _fn("mt_version")()
    return number // 10000, number // 100 % 100, number % 100


def probes() -> Tuple[int, int, int]:
    """(mt_probe, mt_cam_probe, mt_nest_probe): (3, 4, 4) for a sound library."""
    return _fn("mt_probe")(), _fn("mt_cam_probe")(), _fn("mt_nest_probe")()


def sum_values(values: Sequence[float]) -> float:
    """The sum of values, added strictly left to right from +0.0 (mt_sum)."""
    values = [float(v) for v in values]
    out = _c_double()
    rc = _fn("mt_sum")(_array(_c_double, values), len(values), ctypes.byref(out))
    if rc < 0:
        _raise("mt_sum", rc)
    return out.value


def format_number(value: float, decimals: int, min_int_digits: int = 1) -> str:
    """A number as NC text (mt_gcode_fmt): exactly `decimals` decimals (0 to
    15), rounded half away from zero, the integer part padded with zeros to
    min_int_digits, no sign on zero, a point as decimal mark."""
    if not 0 <= decimals <= 15 or min_int_digits < 0:
        _raise("mt_gcode_fmt", EBADARGS, "decimals must be 0..15, min_int_digits >= 0")
    fn = _fn("mt_gcode_fmt")
    cap = 32
    while True:
        buf = ctypes.create_string_buffer(cap)
        rc = fn(float(value), min_int_digits, decimals, buf, cap)
        if rc == EBUFS and cap < 1 << 20:
            cap *= 4  # no out-length: grow until it fits
            continue
        if rc < 0:
            _raise("mt_gcode_fmt", rc)
        return _text(buf.raw[:rc])


# ---------------------------------------------------------- post language

def _names_values(variables: Optional[Mapping[str, float]]):
    if not variables:
        return None, None, 0
    names = []
    for name in variables:
        if "\n" in name:
            raise ValueError(f"variable name {name!r} holds a line feed")
        names.append(name)
    values = [float(variables[n]) for n in names]
    return _bytes("\n".join(names), "variable names"), _array(_c_double, values), len(names)


def evaluate(expression: str, variables: Optional[Mapping[str, float]] = None) -> float:
    """Evaluates an expression of the post language (mt_cam_eval); names are
    matched without regard to case."""
    names, values, count = _names_values(variables)
    out = _c_double()
    rc = _fn("mt_cam_eval")(_bytes(expression, "expression"), names, values, count,
                            ctypes.byref(out))
    if rc < 0:
        _raise("mt_cam_eval", rc)
    return out.value


# Names of the 25 probe values of mt_cam_parse_probe, in slot order.
_PROBE_FIELDS = (
    "section_count", "coord_decimals", "int_721", "feed_decimals", "spindle_decimals",
    "decimal_separator", "plus_sign", "feed_max", "spindle_max", "feed_step",
    "spindle_step", "line_numbering", "line_number_digits", "line_number_start",
    "line_number_step", "flag_530", "real_532", "flag_525", "has_50_and_60",
    "motion_word_count", "abs_word_count", "incr_word_count", "string_var_count",
    "number_var_count", "drill_cycle_count",
)


@dataclass(frozen=True)
class PostInfo:
    """What mt_cam_parse_probe reports about a post of the library's own
    language: the 25 probe values by name, the raw values and the summary."""

    section_count: int
    coord_decimals: int
    int_721: int
    feed_decimals: int
    spindle_decimals: int
    decimal_separator: str
    plus_sign: bool
    feed_max: float
    spindle_max: float
    feed_step: float
    spindle_step: float
    line_numbering: int
    line_number_digits: int
    line_number_start: int
    line_number_step: int
    flag_530: bool
    real_532: float
    flag_525: bool
    has_50_and_60: bool
    motion_word_count: int
    abs_word_count: int
    incr_word_count: int
    string_var_count: int
    number_var_count: int
    drill_cycle_count: int
    values: Tuple[float, ...]
    summary: str

    @property
    def sections(self) -> Tuple[int, ...]:
        """Section numbers of the post, ascending (from the summary)."""
        line = self.summary.split("\n")[0][len("SEC="):]
        return tuple(int(n) for n in line.split(",") if n)

    def summary_lines(self) -> dict:
        """The seven summary lines by label: {"SEC": "10,20", "MOTION": ...}."""
        result = {}
        for line in self.summary.split("\n"):
            label, _, rest = line.partition("=")
            result[label] = rest
        return result


def post_info(post_text: Union[str, bytes]) -> PostInfo:
    """Parses a post of the library's own language and reports its settings
    and a summary (mt_cam_parse_probe)."""
    post = _bytes(post_text, "post_text")
    probe = (_c_double * 25)()
    fn = _fn("mt_cam_parse_probe")
    _, summary = _call_text("mt_cam_parse_probe",
                            lambda buf, cap, out_len: fn(post, probe, 25, buf, cap,
                                                         ctypes.byref(out_len)))
    v = tuple(probe)
    kinds = dict.fromkeys(_PROBE_FIELDS, int)
    kinds.update({"plus_sign": bool, "flag_530": bool, "flag_525": bool,
                  "has_50_and_60": bool, "feed_max": float, "spindle_max": float,
                  "feed_step": float, "spindle_step": float, "real_532": float})
    fields = {}
    for i, name in enumerate(_PROBE_FIELDS):
        if name == "decimal_separator":
            fields[name] = chr(int(v[i]))
        else:
            fields[name] = kinds[name](v[i])
    return PostInfo(**fields, values=v, summary=_text(summary))


@dataclass(frozen=True)
class SectionOutput:
    """Lines that sections of a post produced (mt_cam_runsection)."""

    text: str
    line_count: int

    @property
    def lines(self) -> list:
        return self.text.split("\n") if self.line_count else []


def run_sections(post_text: Union[str, bytes], sections: Sequence[int],
                 numbers: Optional[Mapping[str, float]] = None,
                 texts: Optional[Mapping[str, str]] = None) -> SectionOutput:
    """Runs sections of a post, in order, with the given number and text
    variables (mt_cam_runsection). Names are upper-cased by the library."""
    post = _bytes(post_text, "post_text")
    secs = [int(s) for s in sections]
    num_names, num_values, num_count = _names_values(numbers)
    text_names = text_values = None
    text_count = 0
    if texts:
        keys = list(texts)
        for k in keys:
            if "\n" in k or "\n" in texts[k]:
                raise ValueError(f"text variable {k!r} holds a line feed")
        text_names = _bytes("\n".join(keys), "text names")
        text_values = _bytes("\n".join(texts[k] for k in keys), "text values")
        text_count = len(keys)
    lines = _c_int32(-1)
    fn = _fn("mt_cam_runsection")
    sec_array = _array(_c_int32, secs)
    _, text = _call_text(
        "mt_cam_runsection",
        lambda buf, cap, out_len: fn(post, sec_array, len(secs), num_names, num_values,
                                     num_count, text_names, text_values, text_count, buf, cap,
                                     ctypes.byref(out_len), ctypes.byref(lines)))
    return SectionOutput(_text(text), lines.value)


def _format_short(function: str, call) -> str:
    # The word formatters have no out-length: grow the buffer until it fits.
    cap = 64
    while True:
        buf = ctypes.create_string_buffer(cap)
        rc = call(buf, cap)
        if rc == EBUFS and cap < 1 << 20:
            cap *= 8
            continue
        if rc < 0:
            _raise(function, rc)
        return _text(buf.raw[:rc])


def _separator(separator: str) -> bytes:
    data = _bytes(separator, "separator")
    if len(data) != 1:
        raise ValueError("separator must be one character")
    return data


def format_coordinate(value: float, decimals: int, plus_sign: bool = False,
                      separator: str = ".") -> str:
    """A coordinate word value as a section writes it (mt_cam_fmtcoord)."""
    fn = _fn("mt_cam_fmtcoord")
    sep = _separator(separator)
    return _format_short("mt_cam_fmtcoord", lambda buf, cap: fn(
        float(value), int(decimals), 1 if plus_sign else 0, sep, buf, cap))


def format_rate(value: float, decimals: int, step: float = 0.0, maximum: float = 0.0,
                separator: str = ".") -> str:
    """A feed or spindle value as a section writes it (mt_cam_fmtfeed)."""
    fn = _fn("mt_cam_fmtfeed")
    sep = _separator(separator)
    return _format_short("mt_cam_fmtfeed", lambda buf, cap: fn(
        float(value), int(decimals), float(step), float(maximum), sep, buf, cap))


def format_integer(value: float) -> str:
    """An integer word value, rounded half to even (mt_cam_fmtint)."""
    fn = _fn("mt_cam_fmtint")
    return _format_short("mt_cam_fmtint", lambda buf, cap: fn(float(value), buf, cap))


class RecordType(IntEnum):
    """Toolpath record types of mt_cam_gcode_legacy."""

    TOOL_CHANGE = 0   # tool, spindle speed, feed
    RAPID = 1         # X, Y (at safe Z)
    LINEAR_FROM = 2   # start X, Y, end X, Y, end Z, feed
    LINEAR = 3        # X, Y, Z, feed
    ARC = 4           # end X, Y, Z, I, J, R, centre X, Y, AI, AJ, feed, direction
    POSITION = 5      # X, Y
    DRILL_HOLE = 6    # X, Y, R plane Z, plunge X, Y, bottom Z, feed, cycle preference


@dataclass(frozen=True)
class Record:
    """One toolpath record: a type and up to 12 values (missing ones are 0)."""

    type: int
    values: Tuple[float, ...] = ()

    def __post_init__(self):
        if len(self.values) > 12:
            raise ValueError("a toolpath record holds at most 12 values")


@dataclass(frozen=True)
class JobSettings:
    """The eight job settings of mt_cam_gcode_legacy."""

    safe_z: float
    zm: float = 0.0
    zb: float = 0.0
    zp: float = 0.0
    tool_number: float = 1.0
    spindle_speed: float = 0.0
    feed_rate: float = 0.0
    g83_feed: float = 0.0

    def as_list(self) -> list:
        return [self.safe_z, self.zm, self.zb, self.zp, self.tool_number,
                self.spindle_speed, self.feed_rate, self.g83_feed]


@dataclass(frozen=True)
class Program:
    """An NC program: its text, its line count and the messages raised."""

    text: str
    line_count: int
    messages: Tuple[str, ...] = ()

    @property
    def lines(self) -> list:
        return self.text.splitlines()


RecordLike = Union[Record, Tuple[int, Sequence[float]]]


def _records(records: Iterable[RecordLike], width: int, what: str):
    kinds, data = [], []
    for r in records:
        kind, values = (r.type, r.values) if isinstance(r, (Record, Move)) else r
        values = [float(v) for v in values]
        if len(values) > width:
            raise ValueError(f"{what} {len(kinds)} holds at most {width} values, "
                             f"got {len(values)}")
        kinds.append(int(kind))
        data.extend(values + [0.0] * (width - len(values)))
    return kinds, data


def _kind_name(kinds_enum, kind: int) -> str:
    try:
        return kinds_enum(kind).name
    except ValueError:
        return f"kind {kind}"


def _check_finite(function: str, what: str, kinds: Sequence[int], data: Sequence[float],
                  width: int, fields, kinds_enum,
                  scalars: Sequence[Tuple[str, float]]) -> None:
    """Refuses, naming it, the first value that the library would refuse
    with MT_EBADARGS for not being a finite number: a scalar argument, or a
    field that a record of its kind uses (fields(kind) names them in order;
    the fields after them are not read). A NaN or an infinity has no text in
    a program."""
    for name, value in scalars:
        if not math.isfinite(value):
            raise BadArguments(function, EBADARGS,
                               f"{name} is {value!r}; it must be a finite number")
    for i, kind in enumerate(kinds):
        for k, name in enumerate(fields(kind)):
            value = data[i * width + k]
            if not math.isfinite(value):
                raise BadArguments(
                    function, EBADARGS,
                    f"{what} {i} ({_kind_name(kinds_enum, kind)}) value {k} ({name}) is "
                    f"{value!r}; every value the {what} uses must be a finite number")


# The fields that mt_cam_gcode_legacy reads of each record type; the arc's
# direction (its 12th value) is not among them, any value chooses one.
_RECORD_FIELDS = {
    0: ("tool", "spindle speed", "feed"),
    1: ("X", "Y"),
    2: ("start X", "start Y", "end X", "end Y", "end Z", "feed"),
    3: ("X", "Y", "Z", "feed"),
    4: ("end X", "end Y", "end Z", "I", "J", "R", "centre X", "centre Y", "AI", "AJ", "feed"),
    5: ("X", "Y"),
    6: ("X", "Y", "R plane Z", "plunge X", "plunge Y", "bottom Z", "feed", "cycle preference"),
}

_SETTING_NAMES = ("safe_z", "zm", "zb", "zp", "tool_number", "spindle_speed", "feed_rate",
                  "g83_feed")


def gcode(post_text: Union[str, bytes], records: Iterable[RecordLike],
          settings: Union[JobSettings, Sequence[float]]) -> Program:
    """An NC program from a toolpath with a post of the library's own
    language (mt_cam_gcode_legacy). records: Record objects or
    (type, values) pairs; settings: JobSettings or 8 numbers."""
    post = _bytes(post_text, "post_text")
    kinds, data = _records(records, 12, "toolpath record")
    s = settings.as_list() if isinstance(settings, JobSettings) else [float(v) for v in settings]
    if len(s) < 8:
        _raise("mt_cam_gcode_legacy", EBADARGS, "eight settings are needed")
    _check_finite("mt_cam_gcode_legacy", "record", kinds, data, 12,
                  lambda kind: _RECORD_FIELDS.get(kind, ()), RecordType,
                  [(f"setting {k} ({_SETTING_NAMES[k]})" if k < 8 else f"setting {k}", v)
                   for k, v in enumerate(s[:8])])
    fn = _fn("mt_cam_gcode_legacy")
    types_a, data_a, set_a = _array(_c_int32, kinds), _array(_c_double, data), _array(_c_double, s)
    cap, msg_cap = 4096, 1024
    for _ in range(4):
        buf = ctypes.create_string_buffer(cap)
        msg = ctypes.create_string_buffer(msg_cap)
        out_len, lines, msg_len = _c_int32(-1), _c_int32(-1), _c_int32(-1)
        rc = fn(post, types_a, data_a, len(kinds), set_a, len(s), buf, cap,
                ctypes.byref(out_len), ctypes.byref(lines), msg, msg_cap, ctypes.byref(msg_len))
        if rc == EBUFS:
            cap, msg_cap = out_len.value + 1, msg_len.value + 1
            continue
        if rc < 0:
            # A refused post or move comes with messages that say why.
            detail = ""
            if rc in (EMOVE, EPOST) and 0 <= msg_len.value < msg_cap:
                detail = _text(msg.raw[: msg_len.value])
            _raise("mt_cam_gcode_legacy", rc, detail)
        messages = _text(msg.raw[: msg_len.value])
        return Program(_text(buf.raw[: out_len.value]), lines.value,
                       tuple(messages.split("\n")) if messages else ())
    _raise("mt_cam_gcode_legacy", EBUFS, "the text kept changing length between calls")
    raise AssertionError("unreachable")


# ---------------------------------------------------------------- Vectric

class MoveKind(IntEnum):
    """Move kinds of mt_gcode_vectric."""

    TOOL_CHANGE = 0  # spindle speed, tool number, laser power (job export only)
    RAPID = 1        # X, Y, Z
    FEED = 2         # X, Y, Z, F
    ARC = 3          # X, Y, Z, I, J, F, direction (0 counter-clockwise, else clockwise)
    DWELL = 4        # seconds (job export only)


@dataclass(frozen=True)
class Move:
    """One Vectric move record: a kind and up to 8 values."""

    type: int
    values: Tuple[float, ...] = ()

    def __post_init__(self):
        if len(self.values) > 8:
            raise ValueError("a move record holds at most 8 values")


def _move_fields(kind: int, extended: bool) -> Tuple[str, ...]:
    """The fields of a Vectric move that the writer reads; the arc's
    direction is not among them (any value chooses one)."""
    if kind == MoveKind.TOOL_CHANGE:
        return ("spindle speed", "tool", "power") if extended else ("spindle speed", "tool")
    if kind == MoveKind.DWELL:
        return ("seconds",) if extended else ()
    return {MoveKind.RAPID: ("X", "Y", "Z"), MoveKind.FEED: ("X", "Y", "Z", "F"),
            MoveKind.ARC: ("X", "Y", "Z", "I", "J", "F")}.get(kind, ())


def _job_info(job_info) -> Optional[bytes]:
    if job_info is None:
        return None
    if isinstance(job_info, (str, bytes)):
        return _bytes(job_info, "job_info")
    lines = []
    for name, value in job_info.items():
        text = f"{name}={value}"
        if "\n" in text:
            raise ValueError(f"job_info entry {name!r} holds a line feed")
        lines.append(text)
    return _bytes("\n".join(lines), "job_info")


def vectric_gcode(pp_text: Union[str, bytes],
                  moves: Iterable[Union[Move, Tuple[int, Sequence[float]]]],
                  spindle_speed: float, tool_number: float, safe_z: float,
                  base_text: Optional[Union[str, bytes]] = None,
                  job_info: Optional[Union[Mapping[str, object], str]] = None) -> Program:
    """G-code with a post in Vectric's format. moves: Move objects or
    (kind, values) pairs. base_text is the post that pp_text names with
    POST_BASE; job_info gives template fields such as DATE or TOOLNAME
    ({"TOOLNAME": "6 mm end mill"}, or "NAME=VALUE" lines; "NAME:T" for
    tool T). With either of them, or a dwell, the call goes to
    mt_gcode_vectric_job, else to mt_gcode_vectric. Raises UnknownKind,
    ToolChangeNotWritable, BasePostMissing or FeedNotWritable when the post
    cannot write the toolpath."""
    post = _bytes(pp_text, "pp_text")
    kinds, data = _records(moves, 8, "move")
    kinds_a, data_a = _array(_c_int32, kinds), _array(_c_double, data)
    lines = _c_int32(-1)
    extended = not (base_text is None and job_info is None and MoveKind.DWELL not in kinds)
    _check_finite("mt_gcode_vectric_job" if extended else "mt_gcode_vectric", "move", kinds,
                  data, 8, lambda kind: _move_fields(kind, extended), MoveKind,
                  [("spindle_speed", float(spindle_speed)), ("tool_number", float(tool_number)),
                   ("safe_z", float(safe_z))])
    if not extended:
        fn = _fn("mt_gcode_vectric")
        name = "mt_gcode_vectric"

        def call(buf, cap, out_len):
            return fn(post, kinds_a, data_a, len(kinds), float(spindle_speed),
                      float(tool_number), float(safe_z), buf, cap, ctypes.byref(out_len),
                      ctypes.byref(lines))
    else:
        fn = _fn("mt_gcode_vectric_job")
        name = "mt_gcode_vectric_job"
        base = None if base_text is None else _bytes(base_text, "base_text")
        info = _job_info(job_info)

        def call(buf, cap, out_len):
            return fn(post, base, info, kinds_a, data_a, len(kinds), float(spindle_speed),
                      float(tool_number), float(safe_z), buf, cap, ctypes.byref(out_len),
                      ctypes.byref(lines))
    _, text = _call_text(name, call, first_cap=4096)
    return Program(_text(text), lines.value)


# ---------------------------------------------------------------- nesting

Point = Tuple[int, int]


@dataclass(frozen=True)
class Part:
    """A part of a nest context: an outline (integer points around its
    reference point, the origin) and its width and height. Without width
    and height the outline's largest x and y are taken."""

    outline: Tuple[Point, ...]
    width: Optional[int] = None
    height: Optional[int] = None

    def size(self) -> Tuple[int, int]:
        w = self.width if self.width is not None else max((p[0] for p in self.outline), default=0)
        h = self.height if self.height is not None else max((p[1] for p in self.outline), default=0)
        return int(w), int(h)


@dataclass(frozen=True)
class Placement:
    """Where pack placed piece `piece`: its chosen part (alternative), sheet
    and the translation of the part's outline."""

    piece: int
    part: int
    sheet: int
    x: int
    y: int


@dataclass(frozen=True)
class PackResult:
    placements: Tuple[Placement, ...]
    unplaced: Tuple[int, ...]
    sheets: int


# Most threads Nest.optimise may be asked for (MT_NEST_MAX_THREADS).
MAX_THREADS = 256


@dataclass(frozen=True)
class OptimiseProgress:
    """What Nest.optimise reports while it searches: layouts tried, seconds
    since the start, and the best layout so far (its sheet count, the used
    length of its last sheet and its placements)."""

    evaluations: int
    seconds: float
    sheets: int
    length: int
    placements: Tuple[Placement, ...]


def _read_paths(function: str, call) -> list:
    """Runs an export of the count protocol: call(xy, xy_capacity, counts,
    count_capacity, byref(path_count)) returns the total vertex count. The
    first call learns the sizes, the second copies. Returns the paths as
    lists of (x, y) points."""
    path_count = _c_int32(-1)
    total = call(None, 0, None, 0, ctypes.byref(path_count))
    if total < 0:
        _raise(function, total)
    if path_count.value == 0:
        return []
    xy = (_c_int64 * (2 * total))()
    counts = (_c_int32 * path_count.value)()
    rc = call(xy, 2 * total, counts, path_count.value, ctypes.byref(path_count))
    if rc < 0:
        _raise(function, rc)
    paths, k = [], 0
    for n in counts:
        paths.append([(xy[2 * j], xy[2 * j + 1]) for j in range(k, k + n)])
        k += n
    return paths


def offset_outline(outline: Sequence[Point], delta: int, arc_tolerance: float = 0.0) -> list:
    """Offsets a closed outline by delta (outwards when positive) with round
    joins (mt_nest_offset): a list of paths, outer boundaries
    counter-clockwise, holes clockwise; empty when the outline vanishes.
    arc_tolerance: largest distance of an arc's edges from the true offset
    (0 or less: 0.25 units)."""
    points = [_int(v, "outline coordinate") for point in outline for v in point]
    fn = _fn("mt_nest_offset")
    xy = _array(_c_int64, points)
    return _read_paths("mt_nest_offset", lambda out, cap, counts, count_cap, paths: fn(
        xy, len(points) // 2, _int(delta, "delta"), float(arc_tolerance), out, cap, counts,
        count_cap, paths))


def _int(value, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        if isinstance(value, float) and value.is_integer():
            return int(value)
        raise TypeError(f"{what} must be an integer, got {value!r}")
    return value


def _check_outline(outline: Sequence[Point], what: str, box: bool = False,
                   hint: str = "") -> None:
    """Refuses an outline that encloses nothing: fewer than three points.
    The library would place it by its box alone. An empty outline is a
    box-only part when the caller gives its width and height (box)."""
    if box and len(outline) == 0:
        return
    if len(outline) < 3:
        count = len(outline)
        raise ValueError(f"{what}: its outline has {count} point{'' if count == 1 else 's'}; "
                         f"an outline needs at least 3{hint}")


class Nest:
    """A nest context (mt_nest_create ... mt_nest_destroy): parts and one
    sheet size, with the cache of no-fit polygons. Use it in a with block,
    or call close(). Coordinates are integers in a unit of your choice.
    spacing keeps that distance between placed outlines, margin that
    distance between the parts' boxes and the sheet edges
    (mt_nest_create_spaced); positions stay those of the original outlines
    on the whole sheet. A sheet needs a positive width and height and an
    outline at least three points (an empty outline with the part's width
    and height given is a box-only part); ValueError names what is not."""

    def __init__(self, parts: Sequence[Union[Part, Sequence[Point]]], sheet_width: int,
                 sheet_height: int, spacing: int = 0, margin: int = 0):
        self.parts = tuple(p if isinstance(p, Part) else Part(tuple(map(tuple, p)))
                           for p in parts)
        points, offsets, counts, widths, heights = [], [], [], [], []
        for i, part in enumerate(self.parts):
            _check_outline(part.outline, f"part {i}",
                           box=part.width is not None and part.height is not None,
                           hint=" (an empty outline with a width and height is a box)")
            offsets.append(len(points) // 2)
            counts.append(len(part.outline))
            for x, y in part.outline:
                points += [_int(x, f"part {i} x"), _int(y, f"part {i} y")]
            w, h = part.size()
            widths.append(w)
            heights.append(h)
        self.sheet_width = _int(sheet_width, "sheet_width")
        self.sheet_height = _int(sheet_height, "sheet_height")
        for name, size in (("sheet_width", self.sheet_width), ("sheet_height", self.sheet_height)):
            if size <= 0:
                # The library takes any size and places nothing on such a
                # sheet; a caller means something else.
                raise ValueError(f"{name} is {size}; a sheet needs a positive width and height")
        self.spacing = _int(spacing, "spacing")
        self.margin = _int(margin, "margin")
        if self.spacing < 0 or self.margin < 0:
            raise ValueError("spacing and margin must not be negative")
        arrays = (_array(_c_int64, points), _array(_c_int32, offsets), _array(_c_int32, counts),
                  _array(_c_int64, widths), _array(_c_int64, heights), len(self.parts),
                  self.sheet_width, self.sheet_height)
        if self.spacing or self.margin:
            function = "mt_nest_create_spaced"
            handle = _fn(function)(*arrays, self.spacing, self.margin)
        else:
            function = "mt_nest_create"
            handle = _fn(function)(*arrays)
        if not handle:
            _raise(function, EINTERNAL, "no context (memory or coordinate range)")
        self._handle = ctypes.c_void_p(handle)

    def close(self) -> None:
        """Frees the context; further calls raise ValueError."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            _fn("mt_nest_destroy")(handle)

    def __enter__(self) -> "Nest":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def _live(self):
        if not self._handle:
            raise ValueError("the nest context is closed")
        return self._handle

    def _part_index(self, i: int, what: str) -> int:
        i = _int(i, what)
        if not 0 <= i < len(self.parts):
            raise IndexError(f"{what} {i} is not a part index (0..{len(self.parts) - 1})")
        return i

    def nfp(self, a: int, b: int) -> list:
        """No-fit polygon of part b around part a: a list of paths, each a
        list of (x, y) points (mt_nest_nfp)."""
        a = self._part_index(a, "a")
        b = self._part_index(b, "b")
        fn = _fn("mt_nest_nfp")
        return _read_paths("mt_nest_nfp", lambda xy, xy_cap, counts, count_cap, paths: fn(
            self._live(), a, b, xy, xy_cap, counts, count_cap, paths))

    def _pieces(self, pieces):
        candidates, starts, counts = [], [], []
        for i, piece in enumerate(pieces):
            alts = [piece] if isinstance(piece, int) else list(piece)
            starts.append(len(candidates))
            counts.append(len(alts))
            candidates += [self._part_index(a, f"piece {i} part") for a in alts]
        return (_array(_c_int32, candidates), _array(_c_int32, starts),
                _array(_c_int32, counts), len(starts))

    @staticmethod
    def _outputs(n: int):
        return ((_c_int32 * max(n, 1))(), (_c_int32 * max(n, 1))(),
                (_c_int64 * max(n, 1))(), (_c_int64 * max(n, 1))())

    @staticmethod
    def _result(n, outputs, sheets) -> PackResult:
        out_part, out_sheet, out_x, out_y = outputs
        result, unplaced = [], []
        for i in range(n):
            if out_part[i] < 0:
                unplaced.append(i)
            else:
                result.append(Placement(i, out_part[i], out_sheet[i], out_x[i], out_y[i]))
        return PackResult(tuple(result), tuple(unplaced), sheets)

    def pack(self, pieces: Sequence[Union[int, Sequence[int]]], mode: int = 0) -> PackResult:
        """Packs pieces in order (mt_nest_pack); each piece is a part index
        or a sequence of part indexes, its alternatives."""
        candidates, starts, counts, n = self._pieces(pieces)
        outputs = self._outputs(n)
        placed, sheets = _c_int32(), _c_int32()
        rc = _fn("mt_nest_pack")(self._live(), candidates, starts, counts, n, _int(mode, "mode"),
                                 *outputs, ctypes.byref(placed), ctypes.byref(sheets))
        if rc < 0:
            _raise("mt_nest_pack", rc)
        return self._result(n, outputs, sheets.value)

    def optimise(self, pieces: Sequence[Union[int, Sequence[int]]], seconds: float = 0.0,
                 max_evaluations: int = 0, seed: int = 0, threads: int = 1,
                 progress=None) -> PackResult:
        """Searches for a smaller layout than pack finds: fewer sheets, then
        a shorter last sheet (mt_nest_optimise). seconds and max_evaluations
        are budgets (0: none; give one, or a progress function). progress is
        called with an OptimiseProgress after every improvement and about
        every 0.25 s; a true answer stops the search with the best layout so
        far. An exception in it stops the search and is raised again here;
        so is a KeyboardInterrupt that arrives while the search runs.
        threads: 1 searches on the calling thread only; 0 on one thread per
        CPU the process may use. One thread, one seed and an evaluation
        budget give the same layout every time."""
        candidates, starts, counts, n = self._pieces(pieces)
        outputs = self._outputs(n)
        placed, sheets = _c_int32(), _c_int32()
        errors = []

        def report(_user, evaluations, secs, best_sheets, length, count, part, sheet, x, y):
            try:
                best = tuple(Placement(i, part[i], sheet[i], x[i], y[i])
                             for i in range(count) if part[i] >= 0)
                return 1 if progress(OptimiseProgress(evaluations, secs, best_sheets, length,
                                                      best)) else 0
            except BaseException as exc:  # noqa: B902 - handed back to the caller below
                errors.append(exc)
                return 1

        callback = _PROGRESS_FN(report) if progress is not None else _PROGRESS_FN()
        rc = _fn("mt_nest_optimise")(self._live(), candidates, starts, counts, n,
                                     float(seconds), _int(max_evaluations, "max_evaluations"),
                                     _int(seed, "seed"), _int(threads, "threads"), callback,
                                     None, *outputs, ctypes.byref(placed), ctypes.byref(sheets))
        if errors:
            raise errors[0]
        if rc < 0:
            _raise("mt_nest_optimise", rc)
        return self._result(n, outputs, sheets.value)

    def compact(self, placements: Sequence[Placement], passes: int = 1) -> Tuple[Placement, ...]:
        """Moves placed items lower and further left, each on its sheet
        (mt_nest_compact); returns the placements at their new positions."""
        placements = list(placements)
        n = len(placements)
        out_x = (_c_int64 * max(n, 1))()
        out_y = (_c_int64 * max(n, 1))()
        rc = _fn("mt_nest_compact")(
            self._live(), _array(_c_int32, [p.part for p in placements]),
            _array(_c_int32, [p.sheet for p in placements]),
            _array(_c_int64, [p.x for p in placements]),
            _array(_c_int64, [p.y for p in placements]), n, _int(passes, "passes"),
            out_x, out_y)
        if rc < 0:
            _raise("mt_nest_compact", rc)
        return tuple(Placement(p.piece, p.part, p.sheet, out_x[i], out_y[i])
                     for i, p in enumerate(placements))


# The engine's range: outline points, sheet sizes and everything the
# polygon work makes of them stay within +-2^25 units.
MAX_COORDINATE = 2 ** 25

MM_PER_INCH = 25.4

# Millimetres per unit, by the names scale() and unscale() take.
UNITS = {"mm": 1.0, "cm": 10.0, "m": 1000.0, "inch": MM_PER_INCH, "in": MM_PER_INCH}


def _mm_per(unit: str) -> float:
    try:
        return UNITS[unit]
    except (KeyError, TypeError):
        raise ValueError(f"unit {unit!r} is none of {', '.join(UNITS)}") from None


def _per_mm(per_mm: float) -> float:
    per_mm = float(per_mm)
    if not (math.isfinite(per_mm) and per_mm > 0):
        raise ValueError(f"per_mm is {per_mm!r}; it must be a positive number")
    return per_mm


def _round_down(x: float, digits: int = 4) -> str:
    """x rounded down to `digits` significant digits, as short text."""
    q = 10.0 ** (digits - 1 - math.floor(math.log10(x)))
    return f"{math.floor(x * q) / q:g}"


def scale(value, unit: str = "mm", per_mm: float = 100.0):
    """Lengths in mm or inches (unit: "mm", "cm", "m", "inch" or "in") as
    engine units: integers, per_mm of them to the millimetre (default 100,
    hundredths of a millimetre), rounded to the nearest. value is a number,
    a point (x, y) or an outline (a sequence of points); the result has the
    same shape, with tuples for points and lists for outlines.

        mt.scale(2440, "mm")            # 244000
        mt.scale([(0, 0), (12, 0), (12, 6.5)], "inch", per_mm=10)
                                        # [(0, 0), (3048, 0), (3048, 1651)]

    Raises ValueError for a value that is no finite number or whose units
    leave the engine's range (+-MAX_COORDINATE); the message says which value
    and how small a per_mm would keep it in range."""
    factor = _mm_per(unit) * _per_mm(per_mm)

    def one(v, where: str) -> int:
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise TypeError(f"{where} must be a number, got {v!r}")
        if not math.isfinite(v):
            raise ValueError(f"{where} is {v!r}; it must be a finite number")
        units = round(v * factor)
        if abs(units) > MAX_COORDINATE:
            raise ValueError(f"{where} {v} {unit} is {units} engine units at {per_mm:g} per mm, "
                             f"beyond the engine's range of {MAX_COORDINATE} (2^25) units: "
                             f"give per_mm={_round_down(MAX_COORDINATE / abs(v * factor) * per_mm)}"
                             " or less")
        return units

    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return one(value, "value")
    if isinstance(value, (str, bytes)):
        raise TypeError(f"value must be a number, a point or an outline, got {value!r}")
    items = list(value)
    if len(items) == 2 and all(isinstance(v, (int, float)) and not isinstance(v, bool)
                               for v in items):
        return (one(items[0], "x"), one(items[1], "y"))
    result = []
    for i, point in enumerate(items):
        coords = list(point)
        if len(coords) != 2:
            raise ValueError(f"point {i} has {len(coords)} coordinates, not 2")
        result.append((one(coords[0], f"point {i} x"), one(coords[1], f"point {i} y")))
    return result


def unscale(value, unit: str = "mm", per_mm: float = 100.0):
    """The inverse of scale(): engine units (a number, a point or an outline)
    as lengths in unit, as floats."""
    factor = _mm_per(unit) * _per_mm(per_mm)
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return value / factor
    items = list(value)
    if len(items) == 2 and all(isinstance(v, (int, float)) for v in items):
        return (items[0] / factor, items[1] / factor)
    return [(x / factor, y / factor) for x, y in items]


def _cos_sin(degrees: float) -> Tuple[float, float]:
    turns = degrees % 360.0
    exact = {0.0: (1, 0), 90.0: (0, 1), 180.0: (-1, 0), 270.0: (0, -1)}
    if turns in exact:
        return exact[turns]  # no rounding for the quarter turns
    return math.cos(math.radians(turns)), math.sin(math.radians(turns))


def rotate_outline(outline: Sequence[Tuple[float, float]],
                   degrees: float) -> Tuple[Tuple[Point, ...], Point]:
    """Turns an outline counter-clockwise by `degrees` about the origin,
    rounds it to integers and moves it so that its lowest x and y are 0.
    Returns the new outline and the shift applied after turning."""
    c, s = _cos_sin(degrees)
    turned = [(round(x * c - y * s), round(x * s + y * c)) for x, y in outline]
    if not turned:
        return (), (0, 0)
    dx = -min(p[0] for p in turned)
    dy = -min(p[1] for p in turned)
    return tuple((x + dx, y + dy) for x, y in turned), (dx, dy)


@dataclass(frozen=True)
class Shape:
    """A shape to nest: an outline (a list of points) and how many copies."""

    outline: Sequence[Tuple[float, float]]
    quantity: int = 1
    name: str = ""
    rotations: Optional[Sequence[float]] = None  # overrides nest()'s rotations


@dataclass(frozen=True)
class NestPlacement:
    """A placed copy: which shape and copy, its rotation in degrees, the sheet,
    and the outline as it lies on the sheet."""

    shape: int
    copy: int
    rotation: float
    sheet: int
    x: int
    y: int
    outline: Tuple[Point, ...]
    # The 2 x 3 matrix ((a, b, tx), (c, d, ty)) taking the shape's own
    # coordinates to the sheet: turn, then shift (before rounding).
    transform: Tuple[Tuple[float, float, float], Tuple[float, float, float]]


@dataclass(frozen=True)
class Layout:
    """The result of nest(): placed copies, unplaced ones (shape, copy) and
    the number of sheets used."""

    placements: Tuple[NestPlacement, ...]
    unplaced: Tuple[Tuple[int, int], ...]
    sheets: int
    sheet_width: int
    sheet_height: int


def nest(shapes: Sequence[Union[Shape, Sequence[Tuple[float, float]]]], sheet_width: int,
         sheet_height: int, rotations: Sequence[float] = (0,), mode: int = 0,
         compact_passes: int = 0, seconds: float = 0.0, max_evaluations: int = 0,
         seed: int = 0, threads: int = 1, progress=None, spacing: int = 0,
         margin: int = 0) -> Layout:
    """Nests copies of shapes on sheets. Each rotation (degrees,
    counter-clockwise) of a shape becomes an alternative part; the library
    picks the one that fits best. Outlines are rounded to integers after
    turning, so choose a unit well below the cutting tolerance.
    With a budget (seconds, max_evaluations) or a progress function the
    layout is searched for with Nest.optimise (mode is then not used),
    otherwise packed once in `mode`. compact_passes > 0 compacts the layout
    afterwards. spacing and margin are those of Nest. An outline of fewer
    than three points, or a sheet size that is not positive, raises
    ValueError naming the shape or the argument; scale() turns mm or inches
    into the integer units."""
    shapes = [s if isinstance(s, Shape) else Shape(s) for s in shapes]
    parts, part_info, alternatives = [], [], []
    for si, shape in enumerate(shapes):
        label = f"shape {si}" + (f" ({shape.name})" if shape.name else "")
        if _int(shape.quantity, f"{label} quantity") < 0:
            raise ValueError(f"{label}: negative quantity")
        _check_outline(shape.outline, label)
        alts = []
        seen = set()
        for degrees in (shape.rotations if shape.rotations is not None else rotations):
            outline, shift = rotate_outline(shape.outline, float(degrees))
            if outline in seen:
                continue  # a symmetric shape needs no second copy of a turn
            seen.add(outline)
            alts.append(len(parts))
            parts.append(Part(outline))
            part_info.append((float(degrees) % 360.0, outline, shift))
        if not alts:
            raise ValueError(f"{label}: no rotations given")
        alternatives.append(alts)
    pieces, owners = [], []
    for si, shape in enumerate(shapes):
        for copy in range(shape.quantity):
            pieces.append(alternatives[si])
            owners.append((si, copy))
    with Nest(parts, sheet_width, sheet_height, spacing, margin) as ctx:
        if seconds or max_evaluations or progress is not None:
            packed = ctx.optimise(pieces, seconds, max_evaluations, seed, threads, progress)
        else:
            packed = ctx.pack(pieces, mode)
        placed = packed.placements
        if compact_passes > 0 and placed:
            placed = ctx.compact(placed, compact_passes)
    result = []
    for p in placed:
        degrees, outline, (dx, dy) = part_info[p.part]
        shape_index, copy = owners[p.piece]
        c, s = _cos_sin(degrees)
        matrix = ((float(c), float(-s), float(dx + p.x)), (float(s), float(c), float(dy + p.y)))
        result.append(NestPlacement(shape_index, copy, degrees, p.sheet, p.x, p.y,
                                    tuple((x + p.x, y + p.y) for x, y in outline), matrix))
    return Layout(tuple(result), tuple(owners[i] for i in packed.unplaced), packed.sheets,
                  int(sheet_width), int(sheet_height))


# -------------------------------------------------------------- find spot

@dataclass(frozen=True)
class Box:
    """A box already in the container: lowest corner, sizes, the weight it
    may carry and the weight it carries."""

    x: float
    y: float
    z: float
    size_x: float
    size_y: float
    size_z: float
    load_limit: float = math.inf
    load: float = 0.0


@dataclass(frozen=True)
class Spot:
    """Where find_spot puts the item: the size alternative and its corner."""

    item: int
    x: float
    y: float
    z: float


def find_spot(boxes: Sequence[Box], candidates: Sequence[Tuple[float, float]],
              items: Sequence[Tuple[float, float, float]],
              container: Tuple[float, float, float], weight: float = 0.0,
              min_support: float = 1.0, mode: int = 0,
              only_item: Optional[int] = None) -> Optional[Spot]:
    """Where one more item rests among boxes in a container (mt_findspot),
    or None when it fits nowhere. items: (w, d, h) size alternatives."""
    b = [v for box in boxes for v in (box.x, box.y, box.z, box.size_x, box.size_y, box.size_z,
                                      box.load_limit, box.load)]
    c = [float(v) for point in candidates for v in point]
    it = [float(v) for item in items for v in item]
    out = (_c_double * 4)()
    rc = _fn("mt_findspot")(_array(_c_double, b), len(boxes), _array(_c_double, c),
                            len(candidates), _array(_c_double, it), len(items),
                            -1 if only_item is None else _int(only_item, "only_item"),
                            float(weight), float(container[0]), float(container[1]),
                            float(container[2]), float(min_support), _int(mode, "mode"), out)
    if rc < 0:
        _raise("mt_findspot", rc)
    if rc == 0:
        return None
    return Spot(int(out[0]), out[1], out[2], out[3])


@dataclass(frozen=True)
class SelfTestResult:
    paths: int
    vertices: int
    sum_x: int
    sum_y: int
    area: int


def selftest(which: int) -> SelfTestResult:
    """Runs fixed self-test case 0, 1 or 2 of the nesting engine (mt_nest_selftest)."""
    out = (_c_int64 * 5)()
    rc = _fn("mt_nest_selftest")(_int(which, "which"), out)
    if rc == EBUFS:
        raise BadArguments("mt_nest_selftest", rc, f"no self-test case {which}")
    if rc < 0:
        _raise("mt_nest_selftest", rc)
    return SelfTestResult(*out)
