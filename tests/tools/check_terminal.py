#!/usr/bin/env python3
"""Checks `moltra nest` in a long run: on a terminal (a pseudo-terminal here)
it shows a progress line and wipes it before the summary; off a terminal it
shows none; Ctrl-C (SIGINT) in the middle leaves every output as it was.
The long run comes from the stand-in library, whose packing takes two
seconds in its "slow" mode. With --time the real library searches: the
line then shows the best layout so far, and Ctrl-C ends the search with
the best layout written.

usage: check_terminal.py MOLTRA FAKE_LIBRARY SOURCE_DIR CASE
"""
import os
import pty
import re
import signal
import subprocess
import sys
import tempfile
import time

MOLTRA, FAKE, SOURCE = sys.argv[1], sys.argv[2], sys.argv[3]
JOB = os.path.join(SOURCE, "tests", "tools", "data", "small_job.json")
ENV = dict(os.environ, LD_PRELOAD=FAKE, MOLTRA_FAKE="slow",
           ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1")


def fail(message):
    print("check_terminal: " + message)
    sys.exit(1)


def case_progress_on_terminal(tmp):
    master, slave = pty.openpty()
    p = subprocess.Popen([MOLTRA, "nest", JOB, "--out", os.path.join(tmp, "nest.json")],
                         stdout=subprocess.PIPE, stderr=slave, env=ENV)
    os.close(slave)
    seen = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closed with the process
            break
        if not chunk:
            break
        seen += chunk
    out, _ = p.communicate(timeout=60)
    os.close(master)
    if p.returncode != 0:
        fail(f"exit status {p.returncode}")
    if re.search(rb"\r\x1b\[Knest: packing 3 pieces, [0-9]+ s", seen) is None:
        fail(f"no progress line on the terminal: {seen!r}")
    if not seen.endswith(b"\r\x1b[K"):
        fail(f"the progress line was not wiped at the end: {seen!r}")
    if b"pieces placed: 3 of 3" not in out:
        fail("no summary")


def case_no_progress_off_terminal(tmp):
    r = subprocess.run([MOLTRA, "nest", JOB], capture_output=True, env=ENV, timeout=60)
    if r.returncode != 0:
        fail(f"exit status {r.returncode}")
    if r.stderr != b"":
        fail(f"progress written to a pipe: {r.stderr!r}")


def case_interrupt(tmp):
    out = os.path.join(tmp, "nest.json")
    svg = os.path.join(tmp, "nest.svg")
    for path in (out, svg):
        with open(path, "w") as f:
            f.write("as it was\n")
    p = subprocess.Popen([MOLTRA, "nest", JOB, "--out", out, "--svg", svg],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
    time.sleep(0.5)  # inside the two seconds of packing
    p.send_signal(signal.SIGINT)
    p.communicate(timeout=60)
    if p.returncode != -signal.SIGINT:
        fail(f"ended with {p.returncode}, not by the interrupt")
    for path in (out, svg):
        with open(path) as f:
            if f.read() != "as it was\n":
                fail(f"{path} was changed")
    left = sorted(set(os.listdir(tmp)) - {"nest.json", "nest.svg"})
    if left:
        fail(f"files left behind: {left}")


REAL_ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=1")


def read_terminal(master):
    seen = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closed with the process
            break
        if not chunk:
            break
        seen += chunk
    return seen


def case_progress_while_searching(tmp):
    master, slave = pty.openpty()
    p = subprocess.Popen([MOLTRA, "nest", JOB, "--time", "2", "--out", os.path.join(tmp, "nest.json")],
                         stdout=subprocess.PIPE, stderr=slave, env=REAL_ENV)
    os.close(slave)
    seen = read_terminal(master)
    out, _ = p.communicate(timeout=60)
    os.close(master)
    if p.returncode != 0:
        fail(f"exit status {p.returncode}")
    if re.search(rb"\r\x1b\[Knest: searching: best [^\r]* layouts tried, [0-9]+ s", seen) is None:
        fail(f"no progress line of the search on the terminal: {seen!r}")
    if not seen.endswith(b"\r\x1b[K"):
        fail(f"the progress line was not wiped at the end: {seen!r}")
    if b"pieces placed: 3 of 3" not in out:
        fail("no summary")


def case_interrupt_search(tmp):
    out = os.path.join(tmp, "nest.json")
    # Without the interrupt the search would run for an hour.
    p = subprocess.Popen([MOLTRA, "nest", JOB, "--time", "3600", "--out", out],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=REAL_ENV)
    time.sleep(0.5)
    p.send_signal(signal.SIGINT)
    summary, _ = p.communicate(timeout=60)
    if p.returncode != 0:
        fail(f"ended with {p.returncode}, not with the best layout written")
    if b"pieces placed: 3 of 3" not in summary:
        fail("no summary")
    with open(out) as f:
        if '"placements"' not in f.read():
            fail("no layout written")


def main():
    case = globals().get("case_" + sys.argv[4])
    if case is None:
        fail(f"unknown case {sys.argv[4]}")
    with tempfile.TemporaryDirectory() as tmp:
        case(tmp)
    print(f"check_terminal: {sys.argv[4]}: ok")


if __name__ == "__main__":
    main()
