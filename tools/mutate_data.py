#!/usr/bin/env python3
"""Plays the game on damaged copies of its data folder and counts what goes wrong.

    tools/mutate_data.py [--runs N] [--seed S] [--jobs J] [--program PATH] [--keep DIR]

Each run links the shipped assets/ into a temporary folder, damages one file of it (bytes
flipped or zeroed, cut short, grown, emptied, swapped for another file's bytes), and starts
the program on it: headless for one level, or, for pictures and fonts, which only the window
draws, in a window under Xvfb for a few seconds of frames. A run is fine when the program
exits 0, or refuses with a message and exit status 1 or 2; a signal, an abort or a sanitizer
report is a crash, and a run past its time limit a hang. With --keep, the data of each bad run
is kept there for replaying. Not part of the test command: a campaign takes minutes.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
ASSETS = os.path.join(ROOT, "assets")
WINDOW_ONLY = ("pictures/", "fonts/")


def shipped_files():
    out = []
    for top, _, files in os.walk(ASSETS):
        for name in files:
            out.append(os.path.relpath(os.path.join(top, name), ASSETS))
    return sorted(out)


def damage(data, rng, others):
    """Returns the damaged bytes and a short description of what was done."""
    kind = rng.choice(["flip", "zero", "cut", "grow", "empty", "swap", "flip-head"])
    b = bytearray(data)
    if kind == "flip" and b:
        for _ in range(rng.randint(1, 8)):
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
    elif kind == "flip-head" and b:
        # The first bytes hold the headers every decoder reads first.
        for _ in range(rng.randint(1, 3)):
            b[rng.randrange(min(len(b), 64))] = rng.randrange(256)
    elif kind == "zero" and b:
        at = rng.randrange(len(b))
        n = rng.randint(1, max(1, len(b) // 8))
        b[at:at + n] = bytes(min(n, len(b) - at))
    elif kind == "cut" and b:
        b = b[:rng.randrange(len(b))]
    elif kind == "grow":
        b += bytes(rng.randrange(256) for _ in range(rng.randint(1, 4096)))
    elif kind == "empty":
        b = bytearray()
    elif kind == "swap":
        with open(os.path.join(ASSETS, rng.choice(others)), "rb") as f:
            b = bytearray(f.read())
    return bytes(b), kind


def one_run(index, args, files):
    rng = random.Random(args.seed * 1_000_003 + index)
    target = rng.choice(files)
    with tempfile.TemporaryDirectory(prefix="mirvane_mutate_") as tmp:
        data = os.path.join(tmp, "data")
        for rel in files:
            dst = os.path.join(data, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if rel != target:
                os.symlink(os.path.join(ASSETS, rel), dst)
        with open(os.path.join(ASSETS, target), "rb") as f:
            damaged, kind = damage(f.read(), rng, files)
        with open(os.path.join(data, target), "wb") as f:
            f.write(damaged)
        store = os.path.join(tmp, "s.sqlite3")
        window = target.startswith(WINDOW_ONLY)
        cmd = [args.program, "--data", data, "--store", store, "--seed", str(index)]
        if window:
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24"] + cmd + ["--frames", "240"]
        else:
            cmd += ["--headless", "--autoplay", "1"]
        env = dict(os.environ, ALSOFT_DRIVERS="null", LP_NUM_THREADS="1")
        try:
            p = subprocess.run(cmd, capture_output=True, timeout=args.timeout, env=env)
            code, err = p.returncode, p.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            code, err = None, "(timed out)"
        if code is None:
            verdict = "hang"
        elif code in (0, 1, 2) and "ERROR: AddressSanitizer" not in err and \
                "runtime error:" not in err:
            verdict = "ok" if code == 0 else "refused"
        else:
            verdict = "crash"
        if verdict in ("crash", "hang") and args.keep:
            keep = os.path.join(args.keep, f"run{index:05d}")
            shutil.copytree(data, keep, symlinks=False)
            with open(keep + ".txt", "w") as f:
                f.write(f"{target} {kind} exit {code}\n{' '.join(cmd)}\n{err}")
        return verdict, target, kind, code, err.strip().splitlines()[-1:] if err.strip() else []


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--program", default=os.path.join(ROOT, "build/default/mirvane"))
    ap.add_argument("--keep", help="folder for the data of crashing or hanging runs")
    args = ap.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"mutate_data: no program at {args.program} (build it first)")
    files = shipped_files()
    counts = {}
    with ThreadPoolExecutor(args.jobs) as pool:
        for n, (verdict, target, kind, code, last) in enumerate(
                pool.map(lambda i: one_run(i, args, files), range(args.runs)), 1):
            counts[verdict] = counts.get(verdict, 0) + 1
            if verdict in ("crash", "hang"):
                print(f"{verdict}: {target} ({kind}) exit {code}: {' '.join(last)}", flush=True)
            if n % 50 == 0:
                print(f"{n} runs: {counts}", file=sys.stderr, flush=True)
    print(f"{args.runs} runs: " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    return 1 if counts.get("crash") or counts.get("hang") else 0


if __name__ == "__main__":
    sys.exit(main())
