#!/usr/bin/env python3
"""Makes the web site from the program, the assets and the page's files.

    python3 web/make_site.py --web web --assets assets --js build/web/program/mirvane.js \\
        --wasm build/web/program/mirvane.wasm --out build/web/site

What a first visit needs comes first and small: the program, and the core pack (texts,
pictures, sounds, the fonts cut down to the letters the game writes). The voice clips of each
learned language (Languages/N/*.ogg, and each folder of clips under it) are a pack of their own that the page fetches when the
game asks for it. Everything is made from the files' contents only, so the same inputs give
the same site byte for byte:
  - the fonts are cut down to the letters the game writes (web/subset_fonts.py);
  - the program and the packs are named after their contents (mirvane.<hash>.wasm,
    core.<hash>.pack, voices-2.<hash>.pack): a name never changes meaning, so a browser may
    keep such a file for good;
  - the site's version is a hash over every file; the offline worker (sw.js) and the loader
    (loader.js) carry it with the list of files, sizes and SHA-256 sums;
  - each file that shrinks gets a gzip copy (.gz) and, with the brotli program, a brotli
    copy (.br) beside it, for servers that send precompressed files;
  - a file whose bytes are unchanged is not written again (its time stays, so that a
    server's validators stay too), and files of an earlier build that are no longer part of
    the site are removed.

A pack is a small format of our own, read by web/loader.js:
    8 bytes   "MVPACK1\\n"
    4 bytes   n, the length of the index (unsigned, little-endian)
    n bytes   the index: a UTF-8 JSON array of [path, size], paths relative to assets/
    then      the files' bytes, back to back in the index's order (sorted by path)
"""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from subset_fonts import FONT, code_points, subset_font

PACK_MAGIC = b"MVPACK1\n"
# A folder of clips: a language's (Languages/2) or one under it (a variant's, a slow voice's:
# Languages/6/br/slow). Each is a pack of its own, named after the folder
# (voices-6-br-slow), as a learner hears only one of them at a time.
VOICE = re.compile(r"^(Languages/\d+(?:/[a-z]+)*)/[^/]+\.(ogg|wav)$")
# Copies smaller than this share of the original are worth their bytes.
WORTH_COMPRESSING = 0.95


def fail(message):
    sys.exit(f"make_site.py: {message}")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def make_pack(files):
    """`files`: {path: bytes}. The pack's bytes, paths in sorted order."""
    names = sorted(files)
    index = json.dumps([[n, len(files[n])] for n in names], ensure_ascii=False,
                       separators=(",", ":")).encode("utf-8")
    return b"".join([PACK_MAGIC, struct.pack("<I", len(index)), index,
                     *(files[n] for n in names)])


def hashed_name(stem, suffix, data):
    return f"{stem}.{sha256(data)[:12]}{suffix}"


def entry(name, data):
    return {"name": name, "size": len(data), "sha256": sha256(data)}


def page_references(html):
    """The site's own files the page loads by itself (scripts, icons, the manifest)."""
    refs = []
    for ref in re.findall(r'(?:src|href)="([^":?#]+)"', html):
        if ref not in refs:
            refs.append(ref)
    return refs


def compressed(data, brotli):
    """{".gz": bytes, ".br": bytes} for the copies worth keeping."""
    out = {}
    gz = gzip.compress(data, compresslevel=9, mtime=0)
    if len(gz) < len(data) * WORTH_COMPRESSING:
        out[".gz"] = gz
    if brotli:
        br = subprocess.run([brotli, "--stdout", "--quality=11", "-"], input=data,
                            capture_output=True, check=True).stdout
        if len(br) < len(data) * WORTH_COMPRESSING:
            out[".br"] = br
    return out


def write_site(out, files):
    """Writes `files` ({relative path: bytes}) into `out`: only those that differ, and
    removes what an earlier build left that is not among them (dot files stay)."""
    if out.exists() and any(out.iterdir()) and not (out / "sw.js").is_file():
        fail(f"{out} is not empty and holds no site (no sw.js): give an empty or a site folder")
    out.mkdir(parents=True, exist_ok=True)
    for rel, data in files.items():
        path = out / rel
        if path.is_file() and path.read_bytes() == data:
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        part = path.with_name(path.name + ".part")
        part.write_bytes(data)
        os.replace(part, path)
    for path in sorted(out.rglob("*"), reverse=True):
        rel = path.relative_to(out).as_posix()
        if any(p.startswith(".") for p in Path(rel).parts):
            continue
        if path.is_dir():
            if not any(path.iterdir()):
                path.rmdir()
        elif rel not in files:
            path.unlink()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True, type=Path, help="the page's files (web/)")
    parser.add_argument("--assets", required=True, type=Path, help="the game's assets")
    parser.add_argument("--js", required=True, type=Path, help="the program's mirvane.js")
    parser.add_argument("--wasm", required=True, type=Path, help="the program's mirvane.wasm")
    parser.add_argument("--out", required=True, type=Path, help="the site folder to write")
    parser.add_argument("--pyftsubset", default=shutil.which("pyftsubset"))
    parser.add_argument("--brotli", default=shutil.which("brotli"),
                        help="without it the site gets gzip copies only")
    args = parser.parse_args()
    if not args.pyftsubset:
        fail("pyftsubset is missing (tools/setup.sh --web installs fonttools)")
    for path in (args.js, args.wasm, args.web / "index.html", args.web / "loader.js",
                 args.web / "sw.js.in"):
        if not path.is_file():
            fail(f"{path} is missing")
    if not args.assets.is_dir():
        fail(f"{args.assets} is not a folder")

    # The packs.
    points = code_points(args.assets)
    core, voices = {}, {}
    with tempfile.TemporaryDirectory(prefix="mirvane-site-") as work:
        for path in sorted(p for p in args.assets.rglob("*") if p.is_file()):
            rel = path.relative_to(args.assets).as_posix()
            if any(part.startswith(".") for part in Path(rel).parts):
                continue
            voice = VOICE.match(rel)
            if voice:
                voices.setdefault(voice.group(1), {})[rel] = path.read_bytes()
            elif FONT.search(rel):
                core[rel] = subset_font(args.pyftsubset, path, points, Path(work))
            else:
                core[rel] = path.read_bytes()

    site = {}  # every file of the site but sw.js, by its path in the site
    table = {"version": None, "voices": {}}
    for key, stem, suffix, data in [("js", "mirvane", ".js", args.js.read_bytes()),
                                    ("wasm", "mirvane", ".wasm", args.wasm.read_bytes()),
                                    ("core", "core", ".pack", make_pack(core))]:
        name = hashed_name(stem, suffix, data)
        site[name] = data
        table[key] = entry(name, data)
    for folder in sorted(voices):
        data = make_pack(voices[folder])
        stem = "voices-" + folder.removeprefix("Languages/").replace("/", "-")
        name = hashed_name(stem, ".pack", data)
        site[name] = data
        table["voices"][folder] = entry(name, data)

    # The page's own files.
    html = (args.web / "index.html").read_text(encoding="utf-8")
    for path in sorted(p for p in args.web.rglob("*") if p.is_file()):
        rel = path.relative_to(args.web).as_posix()
        if rel in ("index.html", "manifest.webmanifest") or (rel.startswith("icons/") and
                                                              rel.endswith(".png")):
            site[rel] = path.read_bytes()
    shell = ["index.html"] + [r for r in page_references(html) if r != "loader.js"]
    for ref in shell:
        if ref not in site and ref != "loader.js":
            fail(f"index.html loads {ref}, which the site does not have")

    # The version: every file's name and contents, the loader's and worker's templates too.
    loader_source = (args.web / "loader.js").read_text(encoding="utf-8")
    worker_source = (args.web / "sw.js.in").read_text(encoding="utf-8")
    listing = "".join(f"{sha256(site[n])}  {n}\n" for n in sorted(site))
    listing += f"{sha256(loader_source.encode())}  loader.js\n"
    listing += f"{sha256(worker_source.encode())}  sw.js\n"
    version = sha256(listing.encode())[:16]
    table["version"] = version

    placeholder = "/*@SITE@*/ null"
    if loader_source.count(placeholder) != 1:
        fail(f"web/loader.js must hold {placeholder} once, where the site's table goes")
    site["loader.js"] = loader_source.replace(placeholder, json.dumps(table, indent=1)).encode()
    shell.insert(1, "loader.js")

    worker = worker_source
    for key, value in [("@SITE@", json.dumps(table, indent=1)), ("@SITE_SHELL@", json.dumps(shell))]:
        if worker.count(key) != 1:
            fail(f"web/sw.js.in must hold {key} once")
        worker = worker.replace(key, value)
    site["sw.js"] = worker.encode()

    files = dict(site)
    # Brotli's best is slow on the voice packs: one file per core, at most six.
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        copies = pool.map(lambda data: compressed(data, args.brotli), site.values())
        for name, made in zip(list(site), copies):
            for suffix, copy in made.items():
                files[name + suffix] = copy
    write_site(args.out, files)
    print(f"site {args.out}: version {version}, {len(site)} files, core "
          f"{table['core']['size']} bytes, {len(voices)} voice packs")


if __name__ == "__main__":
    main()
