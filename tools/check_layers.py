#!/usr/bin/env python3
"""Checks the include lines of the tree against the layering in ARCHITECTURE.md.

    tools/check_layers.py [ROOT]          every arrow that breaks the rule, exit 1 if any
    tools/check_layers.py --graph [ROOT]  the folder-to-folder arrows with their counts

A file may include its own folder and the folders below it:

    platform rooms  base < data < system < text < scene < ui
    backends        headless, desktop, gl, openal, web: any room; desktop and web also the
                    renderer (gl) and the sound (openal) they share
    game leaves     mesh < menu, diagnostics: the rooms only (menu also mesh)
    game            core, world, screens: one layer, the rooms and the leaves
    scenes          the game
    app             everything but tests and tools; tests, bench, fuzz and tools: anything

Only app/, tests, bench, fuzz and tools include a backend, or the libraries a backend wraps
(<sqlite3.h>, <GLFW/...>, ...). The exceptions below are the whole list, each with its reason.
"""

import os
import re
import sys

ROOMS = ["base", "data", "system", "text", "scene", "ui"]
BACKENDS = ["headless", "desktop", "gl", "openal", "web"]
LEAVES = ["mesh", "menu", "diagnostics"]
GAME = ["core", "world", "screens"]
TOP = ["tests", "bench", "fuzz", "tools"]

# What each folder may include besides itself.
ALLOWED = {}
for i, room in enumerate(ROOMS):
    ALLOWED["platform/" + room] = {"platform/" + r for r in ROOMS[:i]}
platform = {"platform/" + r for r in ROOMS}
for backend in BACKENDS:
    ALLOWED["platform/" + backend] = set(platform)
for shared_user in ("platform/desktop", "platform/web"):
    ALLOWED[shared_user] |= {"platform/gl", "platform/openal"}
ALLOWED["mesh"] = set(platform)
ALLOWED["menu"] = platform | {"mesh"}
ALLOWED["diagnostics"] = set(platform)
for game in GAME:
    ALLOWED[game] = platform | set(LEAVES) | set(GAME)
ALLOWED["scenes"] = platform | set(LEAVES) | set(GAME)
ALLOWED["app"] = ALLOWED["scenes"] | {"scenes"} | {"platform/" + b for b in BACKENDS}
EVERYTHING = set(ALLOWED) | set(TOP) | {"app", "scenes"}
for top in TOP:
    ALLOWED[top] = EVERYTHING

# The libraries behind the backends: only a backend (and what may include one) reaches them.
BACKEND_LIBRARIES = re.compile(
    r"^(sqlite3\.h|ft2build\.h|freetype/|fontconfig/|vorbis/|GLFW/|GLES\d?/|EGL/|GL/|AL/|"
    r"emscripten|stb_image|stb_vorbis|stb_truetype)")

# (file, included file): why the arrow is there.
EXCEPTIONS = {
    ("platform/scene/Engine.h", "platform/ui/UiInput.h"):
        "the engine runs the interface's pointer dispatch first in every frame and owns it",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".cpp", ".h")
SKIP_DIRS = {"build", "node_modules", ".git"}


def folder_of(path):
    """The layer a repository path belongs to, or None when it is outside every layer."""
    parts = path.split("/")
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) > 2 else None
    return parts[0] if parts[0] in ALLOWED else None


def arrows(root):
    """(file, line number, included, kind) for every include of the tree."""
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS)
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            full = os.path.join(top, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        yield rel, number, m.group(2), m.group(1)


def problems(root):
    found = []
    for path, number, included, kind in arrows(root):
        source = folder_of(path)
        if source is None or source in TOP:
            continue
        if (path, included) in EXCEPTIONS:
            continue
        if kind == "<":
            may_reach_libraries = source == "app" or source in ["platform/" + b for b in BACKENDS]
            if BACKEND_LIBRARIES.match(included) and not may_reach_libraries:
                found.append(f"{path}:{number}: includes <{included}>, a backend's library")
            continue
        target = folder_of(included)
        if target is None or target == source or target in ALLOWED[source]:
            continue
        found.append(f"{path}:{number}: includes {included} ({source} may not include {target})")
    return found


def graph(root):
    counts, excepted = {}, set()
    for path, _, included, kind in arrows(root):
        source, target = folder_of(path), folder_of(included) if kind == '"' else None
        if source and target and source != target and source not in TOP:
            counts[(source, target)] = counts.get((source, target), 0) + 1
            if (path, included) in EXCEPTIONS:
                excepted.add((source, target))
    for (source, target), n in sorted(counts.items()):
        mark = ""
        if target not in ALLOWED[source]:
            mark = "   (listed exception)" if (source, target) in excepted else "   <- breaks the rule"
        print(f"{source:20} -> {target:20} {n:3}{mark}")


def main(argv):
    show_graph = "--graph" in argv
    args = [a for a in argv if a != "--graph"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if show_graph:
        graph(root)
        return 0
    found = problems(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layering (ARCHITECTURE.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
