#!/usr/bin/env python3
"""Runs `moltra nest` on strip instances with and without --compact and
checks that compaction never uses more sheets or a longer strip, for the
default mode and for modes that leave room to compact.

usage: check_compaction.py MOLTRA WORK_DIR INSTANCE.json...
"""
import json
import os
import subprocess
import sys


def run(moltra, instance, out, extra):
    done = subprocess.run([moltra, "nest", instance, "--out", out] + extra,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
    if done.returncode not in (0, 4):
        print(f"check_compaction: {instance} {' '.join(extra)}: exit {done.returncode}\n{done.stderr}")
        sys.exit(1)
    with open(out, encoding="utf-8") as f:
        result = json.load(f)
    lengths = [s.get("length_used", 0.0) for s in result["sheet_summary"]]
    return result["placed"], result["sheets"], max(lengths, default=0.0)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    moltra, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = 0
    for instance in sys.argv[3:]:
        name = os.path.splitext(os.path.basename(instance))[0]
        for mode in ([], ["--mode", "0"], ["--mode", "1"]):
            packed = run(moltra, instance, os.path.join(work, name + "_packed.json"), mode)
            compacted = run(moltra, instance, os.path.join(work, name + "_compacted.json"),
                            mode + ["--compact", "3"])
            label = f"{name} {' '.join(mode) or 'default mode'}"
            if compacted[0] != packed[0] or compacted[1] > packed[1] or compacted[2] > packed[2] + 1e-9:
                print(f"check_compaction: {label}: packed (placed, sheets, length) {packed}, "
                      f"compacted {compacted}")
                failures += 1
            else:
                print(f"check_compaction: {label}: length {packed[2]} -> {compacted[2]}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
