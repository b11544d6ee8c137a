#!/usr/bin/env python3
"""Checks how `moltra` writes its outputs when they are not plain files:
FIFOs and other non-regular files are written, never replaced; symbolic
links are followed and stay links; permissions survive; and a lost write to
standard output is a failure. Everything happens in a temporary folder: a
FIFO there stands in for a device, so no real device file is touched.

usage: check_outputs.py MOLTRA SOURCE_DIR CASE
"""
import os
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

MOLTRA, SOURCE = sys.argv[1], sys.argv[2]
DATA = os.path.join(SOURCE, "tests", "tools", "data")
GOLDEN = os.path.join(SOURCE, "tests", "tools", "golden")
VECTRIC = ["vectric", "--post", os.path.join(SOURCE, "examples", "vectric", "example.pp"),
           "--toolpath", os.path.join(DATA, "example_moves.csv")]


def fail(message):
    print("check_outputs: " + message)
    sys.exit(1)


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


def run(args, **kw):
    return subprocess.run([MOLTRA] + args, capture_output=True, timeout=60, **kw)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def fifo_reader(path):
    """Starts a thread that reads everything written to the FIFO."""
    got = {}

    def read():
        with open(path, "rb") as f:
            got["data"] = f.read()

    t = threading.Thread(target=read, daemon=True)
    t.start()
    return t, got


def leftovers(folder):
    return [n for n in os.listdir(folder) if n.endswith(".tmp")]


def case_fifo(tmp):
    """A FIFO output (as a device would be) is written, and stays a FIFO."""
    fifo = os.path.join(tmp, "device")
    os.mkfifo(fifo)
    reader, got = fifo_reader(fifo)
    r = run(VECTRIC + ["-o", fifo])
    reader.join(10)
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr!r}")
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        fail("the FIFO was replaced by a regular file")
    if got.get("data") != golden("example.nc"):
        fail(f"the FIFO's reader got {got.get('data')!r}")
    if leftovers(tmp):
        fail(f"temporary files left: {leftovers(tmp)}")


def case_fifo_failed_run(tmp):
    """A run that fails leaves a FIFO output alone (nobody opens it)."""
    fifo = os.path.join(tmp, "device")
    os.mkfifo(fifo)
    # Opened without blocking, the reader sees a writer only if one comes.
    fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    r = run(["vectric", "--post", os.path.join(SOURCE, "examples", "vectric", "example.pp"),
             "--toolpath", os.path.join(DATA, "bad_kind.csv"), "-o", fifo])
    if r.returncode != 1:
        fail(f"exit status {r.returncode}, expected 1")
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        fail("the FIFO was replaced")
    if os.read(fd, 100) != b"":
        fail("something was written to the FIFO")
    os.close(fd)


def case_nest_fifo_and_file(tmp):
    """Two outputs of one run: the FIFO is written directly, the file
    replaced whole."""
    fifo = os.path.join(tmp, "result.json")
    svg = os.path.join(tmp, "nest.svg")
    os.mkfifo(fifo)
    with open(svg, "w") as f:
        f.write("old")
    reader, got = fifo_reader(fifo)
    r = run(["nest", os.path.join(SOURCE, "examples", "nest", "job.json"), "--out", fifo,
             "--svg", svg], cwd=SOURCE)
    reader.join(30)
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr!r}")
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        fail("the FIFO was replaced")
    if not got.get("data", b"").startswith(b"{\n  \"job\": "):
        fail(f"the FIFO's reader got {got.get('data')!r}")
    if not read_file(svg).startswith(b"<?xml"):
        fail("the picture was not written")


def case_link(tmp):
    """A symbolic link is followed: its target (in another folder) gets the
    program and the link stays a link to it."""
    a, b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
    os.mkdir(a)
    os.mkdir(b)
    target = os.path.join(b, "program.nc")
    with open(target, "w") as f:
        f.write("old program\n")
    link = os.path.join(a, "current.nc")
    os.symlink(os.path.join("..", "b", "program.nc"), link)
    second = os.path.join(a, "second.nc")
    os.symlink("current.nc", second)  # a link to a link
    r = run(VECTRIC + ["-o", second])
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr!r}")
    for path, points_to in ((link, os.path.join("..", "b", "program.nc")),
                            (second, "current.nc")):
        if not os.path.islink(path) or os.readlink(path) != points_to:
            fail(f"{path} is no longer the link it was")
    if read_file(target) != golden("example.nc"):
        fail("the link's target does not hold the program")
    if leftovers(a) or leftovers(b):
        fail("temporary files left behind")


def case_dangling_link(tmp):
    """A link to a file that does not exist yet creates that file."""
    link = os.path.join(tmp, "out.nc")
    os.symlink("made.nc", link)
    r = run(VECTRIC + ["-o", link])
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr!r}")
    if not os.path.islink(link):
        fail("the link was replaced")
    if read_file(os.path.join(tmp, "made.nc")) != golden("example.nc"):
        fail("the file the link names does not hold the program")


def case_permissions(tmp):
    """Replacing a regular file keeps its permissions."""
    path = os.path.join(tmp, "program.nc")
    with open(path, "w") as f:
        f.write("old\n")
    os.chmod(path, 0o640)
    r = run(VECTRIC + ["-o", path])
    if r.returncode != 0:
        fail(f"exit status {r.returncode}: {r.stderr!r}")
    mode = stat.S_IMODE(os.stat(path).st_mode)
    if mode != 0o640:
        fail(f"permissions became {oct(mode)}")
    if read_file(path) != golden("example.nc"):
        fail("the file does not hold the program")


def case_interrupt_while_writing(tmp):
    """Ctrl-C while the outputs are being written: the picture is ready
    under a temporary name while the tool waits for the FIFO's reader. The
    interrupt must remove it and leave the old picture."""
    fifo = os.path.join(tmp, "result.json")
    svg = os.path.join(tmp, "nest.svg")
    os.mkfifo(fifo)
    with open(svg, "w") as f:
        f.write("old")
    p = subprocess.Popen([MOLTRA, "nest", os.path.join(SOURCE, "examples", "nest", "job.json"),
                          "--out", fifo, "--svg", svg], cwd=SOURCE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Wait until the temporary picture exists: the tool then blocks on the FIFO.
    for _ in range(600):
        if leftovers(tmp) or p.poll() is not None:
            break
        time.sleep(0.05)
    if not leftovers(tmp):
        fail("the tool never prepared the picture")
    p.send_signal(signal.SIGINT)
    p.communicate(timeout=60)
    if p.returncode != -signal.SIGINT:
        fail(f"ended with {p.returncode}, not by the interrupt")
    if read_file(svg) != b"old":
        fail("the picture was replaced")
    if leftovers(tmp):
        fail(f"temporary files left: {leftovers(tmp)}")


# Commands that print their result on standard output.
STDOUT_COMMANDS = [
    VECTRIC,
    ["gcode", "--post", os.path.join(DATA, "tiny.post"), "--toolpath",
     os.path.join(DATA, "tiny.csv")],
    ["nest", os.path.join(SOURCE, "examples", "nest", "job.json")],
    ["findspot", os.path.join(SOURCE, "examples", "findspot", "job.json")],
    ["post-info", os.path.join(DATA, "tiny.post")],
    ["eval", "1+1"],
    ["help"],
]


def case_stdout_closed(tmp):
    """Standard output is a pipe whose reader has gone. SIGPIPE is ignored
    in the tool (as a caller such as a service manager may leave it), so
    every write fails with EPIPE; the tool must say so and exit 1. This
    stands in for a full disk, which a test cannot make safely."""
    for args in STDOUT_COMMANDS:
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            r = subprocess.run([MOLTRA] + args, stdout=write_end, stderr=subprocess.PIPE,
                               timeout=60, cwd=SOURCE,
                               preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        finally:
            os.close(write_end)
        err = r.stderr.decode("utf-8", "replace")
        if r.returncode != 1:
            fail(f"moltra {' '.join(args)}: exit status {r.returncode}, expected 1")
        if not err.endswith("moltra: standard output: cannot write: Broken pipe\n"):
            fail(f"moltra {' '.join(args)}: standard error {err!r}")
        if err.count("moltra:") != 1:
            fail(f"moltra {' '.join(args)}: more than one error line: {err!r}")


def main():
    name = sys.argv[3]
    case = globals().get("case_" + name)
    if case is None:
        fail(f"unknown case {name}")
    with tempfile.TemporaryDirectory() as tmp:
        case(tmp)
    print(f"check_outputs: {name}: ok")


if __name__ == "__main__":
    main()
