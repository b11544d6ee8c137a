#!/usr/bin/env python3
"""Checks that docs/messages.md lists every message text of the library,
and nothing else.

A message text is a string literal of src/ (adjacent literals joined) that
reads as prose: it holds a blank and a word of two or more lower-case
letters. Texts of exceptions (a literal inside a throw statement) never
reach a caller and are left out. Each text must appear in docs/messages.md
byte for byte; a message built from pieces ("GOTO nhan " ... " khong ton
tai.") is checked piece by piece.

Usage: check_messages.py SOURCE_DIR
"""

import pathlib
import re
import sys

LITERAL_RUN = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
PROSE = re.compile(r"[a-z]{2,}")


def strip_comments(code: str) -> str:
    """Blanks out comments and character literals, keeping string literals
    and line numbers."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            # Character literals are blanked: a '"' would open a string.
            out.append(code[i:j + 1] if c == '"' else " " * (j + 1 - i))
            i = j + 1
        elif code.startswith("//", i):
            j = code.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", code[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def unescape(text: str) -> str:
    return bytes(text, "utf-8").decode("unicode_escape")


def message_texts(source_dir: pathlib.Path):
    """Yields (file, line, text) for every message text of the sources."""
    for path in sorted((source_dir / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        code = strip_comments(path.read_text(encoding="utf-8"))
        for run in LITERAL_RUN.finditer(code):
            text = "".join(unescape(m.group(1)) for m in LITERAL.finditer(run.group(0)))
            if " " not in text or not PROSE.search(text):
                continue
            statement_start = max(code.rfind(c, 0, run.start()) for c in ";{}")
            if re.search(r"\bthrow\b", code[statement_start + 1:run.start()]):
                continue
            yield path.relative_to(source_dir), code.count("\n", 0, run.start()) + 1, text


def main() -> int:
    source_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    doc = (source_dir / "docs" / "messages.md").read_text(encoding="utf-8")
    texts = list(message_texts(source_dir))
    if not texts:
        print("check_messages: no message texts found in src/", file=sys.stderr)
        return 1
    missing = [(f, line, t) for f, line, t in texts if t not in doc]
    for f, line, text in missing:
        print(f"check_messages: {f}:{line}: {text!r} is not in docs/messages.md", file=sys.stderr)
    # The other way round: every message of the tables comes from the
    # sources, its parts in angle brackets being filled in by the library.
    joined = "\n".join(t for _, _, t in texts)
    stale = []
    for row in re.findall(r"^\| `([^`]+)` \|", doc, re.M):
        pieces = [p for p in re.split(r"<[a-z]+>", row) if p.strip()]
        if not pieces or any(p not in joined for p in pieces):
            stale.append(row)
    for row in stale:
        print(f"check_messages: docs/messages.md lists {row!r}, which no source raises",
              file=sys.stderr)
    if not missing and not stale:
        print(f"check_messages: {len(texts)} message texts, all in docs/messages.md")
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())
