#!/usr/bin/env python3
"""Damages copies of a sound settings store in many ways, with a fixed seed, lets the game open
each one, and compares what the game kept with what a plain SQLite read of the damaged copy
gives.

  tools/mutate_stores.py [--game build/default/mirvane] [--count 1800] [--seed 1] [--jobs 8]
                         [--show KIND]

Counted: crashes and hangs; refusals of a file that still carries the game's mark; runs that
lost a value a plain read of the damaged file still gives (and those that kept none where the
plain read gave some); stores that take no write after the game opened them; damaged files
that were not kept aside byte for byte. Each mutation works in a temporary folder of its own,
and the game always runs with --store pointing there. Not part of the test command: it takes
a few minutes.
"""

import argparse
import collections
import multiprocessing
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = 0x4D495256
FORMAT = 1
PAGE = 4096


def make_store(path):
    """A store as the game makes it: marked, rollback journal, a few hundred values."""
    con = sqlite3.connect(path)
    con.execute("PRAGMA journal_mode=DELETE")
    con.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
    con.execute(f"PRAGMA application_id={MARK}")
    con.execute(f"PRAGMA user_version={FORMAT}")
    rows = [("0_src", 0), ("0_dest", 2), ("0_size", 1), ("0_voice", 4), ("0_stars", 57)]
    for lang in (0, 2, 3, 4):
        for n in range(100):
            rows.append((f"0_record_{lang}_{n}", (n * 7919 + lang) % 100000 * 100 + n % 37))
    with con:
        con.executemany("INSERT INTO prefs VALUES(?, ?)", rows)
    con.close()
    return len(rows)


def plain_read(path):
    """key -> the values a plain NOT INDEXED scan gives for it, as far as the scan gets; only
    what the game could have written (a text key, a 32-bit value)."""
    rows = collections.defaultdict(set)
    try:
        con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    except sqlite3.Error:
        return rows
    con.text_factory = bytes
    try:
        cur = con.execute(
            "SELECT key, value, typeof(key), typeof(value) FROM prefs NOT INDEXED")
        while True:
            row = cur.fetchone()
            if row is None:
                break
            key, value, tk, tv = row
            if tk == b"text" and tv == b"integer" and -2**31 <= value < 2**31:
                rows[key].add(value)
    except (sqlite3.Error, OverflowError, ValueError):
        pass
    con.close()
    return rows


def takes_a_write(path):
    """Whether a plain SQLite writer can commit a value to (a copy of) the store."""
    folder = tempfile.mkdtemp(prefix="mirvane-mutate-probe-")
    try:
        copy = os.path.join(folder, "probe")
        shutil.copyfile(path, copy)
        con = sqlite3.connect(copy)
        try:
            with con:
                con.execute("INSERT OR REPLACE INTO prefs VALUES('0_probe', 1)")
            ok = con.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        finally:
            con.close()
        return ok
    except (sqlite3.Error, OSError):
        return False
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def pages_of(data):
    return [data[i:i + PAGE] for i in range(0, len(data), PAGE)]


def page_type(data, n):
    start = (n - 1) * PAGE + (100 if n == 1 else 0)
    return data[start] if start < len(data) else None


def mutate(data, kind, rng):
    """The damaged bytes and a short description of the damage."""
    b = bytearray(data)
    npages = len(b) // PAGE
    if kind == "bit":
        at = rng.randrange(len(b))
        b[at] ^= 1 << rng.randrange(8)
        return bytes(b), f"bit at {at}"
    if kind == "header-bit":
        at = rng.randrange(100)
        b[at] ^= 1 << rng.randrange(8)
        return bytes(b), f"header bit at {at}"
    if kind == "header-byte":
        at = rng.randrange(100)
        b[at] = rng.choice([0, 0xFF, rng.randrange(256)])
        return bytes(b), f"header byte {at}={b[at]}"
    if kind == "byte":
        at = rng.randrange(len(b))
        b[at] = rng.choice([0, rng.randrange(256)])
        return bytes(b), f"byte at {at}"
    if kind == "run":
        at = rng.randrange(len(b))
        n = rng.randrange(1, 65)
        b[at:at + n] = bytes(rng.randrange(256) for _ in range(len(b[at:at + n])))
        return bytes(b), f"run of {n} at {at}"
    if kind == "zero-page":
        p = rng.randrange(npages)
        b[p * PAGE:(p + 1) * PAGE] = bytes(PAGE)
        return bytes(b), f"page {p + 1} zeroed"
    if kind == "garbage-page":
        p = rng.randrange(1, npages)
        b[p * PAGE:(p + 1) * PAGE] = bytes(rng.randrange(256) for _ in range(PAGE))
        return bytes(b), f"page {p + 1} garbage"
    if kind == "swap-pages":
        p, q = rng.sample(range(npages), 2)
        pp = pages_of(bytes(b))
        pp[p], pp[q] = pp[q], pp[p]
        return b"".join(pp), f"pages {p + 1} and {q + 1} swapped"
    if kind == "swap-leaves":
        leaves = [n for n in range(2, npages + 1) if page_type(data, n) == 13]
        p, q = rng.sample(leaves, 2)
        pp = pages_of(bytes(b))
        pp[p - 1], pp[q - 1] = pp[q - 1], pp[p - 1]
        return b"".join(pp), f"table leaves {p} and {q} swapped"
    if kind == "cell-pointer":
        trees = [n for n in range(2, npages + 1) if page_type(data, n) in (2, 5, 10, 13)]
        n = rng.choice(trees)
        start = (n - 1) * PAGE
        cells = struct.unpack(">H", b[start + 3:start + 5])[0]
        head = 12 if b[start] in (2, 5) else 8
        c = rng.randrange(max(cells, 1))
        at = start + head + 2 * c
        b[at:at + 2] = struct.pack(">H", rng.randrange(65536))
        return bytes(b), f"cell pointer {c} of page {n}"
    if kind == "truncate":
        size = rng.choice([rng.randrange(1, npages) * PAGE, rng.randrange(100, len(b))])
        return bytes(b[:size]), f"cut to {size}"
    if kind == "page-count":
        claimed = npages + rng.randrange(1, 5000)
        b[28:32] = struct.pack(">I", claimed)
        return bytes(b), f"header claims {claimed} pages"
    raise ValueError(kind)


KINDS = ["bit", "header-bit", "header-byte", "byte", "run", "zero-page", "garbage-page",
         "swap-pages", "swap-leaves", "cell-pointer", "truncate", "page-count"]


def marked(data):
    return len(data) >= 72 and struct.unpack(">I", data[68:72])[0] == MARK


def one(job):
    index, kind, seed, game, sound = job
    rng = random.Random(seed * 1000003 + index)
    damaged, what = mutate(sound, kind, rng)
    folder = tempfile.mkdtemp(prefix="mirvane-mutate-")
    result = {"index": index, "kind": kind, "what": what, "marked": marked(damaged)}
    try:
        look = os.path.join(folder, "look")
        os.mkdir(look)
        with open(os.path.join(look, "copy"), "wb") as f:
            f.write(damaged)
        plain = plain_read(os.path.join(look, "copy"))
        result["plain"] = sum(1 for _ in plain)

        play = os.path.join(folder, "play")
        tmp = os.path.join(folder, "tmp")
        os.mkdir(play)
        os.mkdir(tmp)
        store = os.path.join(play, "settings.sqlite3")
        with open(store, "wb") as f:
            f.write(damaged)
        env = dict(os.environ, TMPDIR=tmp)
        try:
            run = subprocess.run([game, "--headless", "--autoplay", "0", "--data",
                                  os.path.join(ROOT, "assets"), "--store", store],
                                 env=env, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            result["outcome"] = "hang"
            return result
        err = run.stderr.decode(errors="replace")
        result["err"] = err.strip()
        if run.returncode < 0 or "Sanitizer" in err or "runtime error" in err:
            result["outcome"] = "crash"
            return result
        if run.returncode != 0:
            result["outcome"] = "refused"
            return result
        result["outcome"] = "unsaved" if "without saving" in err else "opened"
        aside = [n for n in os.listdir(play) if ".corrupt-" in n]
        result["salvaged"] = bool(aside)
        if aside:
            with open(os.path.join(play, sorted(aside)[0]), "rb") as f:
                result["aside_intact"] = f.read() == damaged
        kept = plain_read(store)
        lost = [k for k, values in plain.items() if not (kept.get(k, set()) & values)]
        result["lost"] = len(lost)
        result["kept"] = sum(1 for _ in kept)
        result["writes"] = takes_a_write(store)
        return result
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--game", default=os.path.join(ROOT, "build/default/mirvane"))
    parser.add_argument("--count", type=int, default=1800)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--show", default="", help="list every finding of this kind of damage")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="mirvane-mutate-sound-")
    try:
        path = os.path.join(folder, "sound.sqlite3")
        rows = make_store(path)
        with open(path, "rb") as f:
            sound = f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"sound store: {rows} values, {len(sound) // PAGE} pages of {PAGE} bytes; "
          f"{args.count} mutations, seed {args.seed}")

    jobs = [(i, KINDS[i % len(KINDS)], args.seed, args.game, sound) for i in range(args.count)]
    with multiprocessing.Pool(args.jobs) as pool:
        results = pool.map(one, jobs, chunksize=4)

    by_kind = collections.defaultdict(collections.Counter)
    findings = []
    for r in results:
        c = by_kind[r["kind"]]
        c["runs"] += 1
        o = r["outcome"]
        c[o] += 1
        if o in ("crash", "hang"):
            findings.append((r, o))
            continue
        if o == "refused":
            if r["marked"]:
                c["refused-own"] += 1
                findings.append((r, "refused own file"))
            continue
        if o == "unsaved":
            findings.append((r, "plays on without saving"))
        if r.get("salvaged"):
            c["salvaged"] += 1
            if not r.get("aside_intact"):
                c["aside-changed"] += 1
                findings.append((r, "damaged file not kept as found"))
        if r["lost"]:
            c["lost-runs"] += 1
            c["lost-values"] += r["lost"]
            if r["kept"] == 0:
                c["kept-none"] += 1
            findings.append((r, f"lost {r['lost']} of {r['plain']} plainly readable"))
        if not r["writes"] and o == "opened":
            c["no-writes"] += 1
            findings.append((r, "the store takes no write after the open"))

    columns = ["runs", "opened", "salvaged", "unsaved", "refused", "refused-own", "crash", "hang",
               "lost-runs", "lost-values", "kept-none", "no-writes", "aside-changed"]
    print(f"{'damage':<14}" + "".join(f"{c:>14}" for c in columns))
    total = collections.Counter()
    for kind in KINDS:
        c = by_kind[kind]
        total.update(c)
        print(f"{kind:<14}" + "".join(f"{c[k]:>14}" for k in columns))
    print(f"{'all':<14}" + "".join(f"{total[k]:>14}" for k in columns))
    for r, finding in findings:
        if args.show and r["kind"] != args.show and args.show != "all":
            continue
        err = r.get("err", "").splitlines()
        print(f"  #{r['index']} {r['what']}: {finding}" + (f" -- {err[-1]}" if err else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
