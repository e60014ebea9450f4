#!/usr/bin/env python3
"""Cuts the game's fonts down to the letters it writes, for the web site.

    python3 web/subset_fonts.py --assets assets --out DIR

The letters are those the desktop's font check asks a font to draw (InterfaceCodePoints in
core/Language.cpp): printable ASCII, the score's star, the correction's dot, and every drawn
character of the shipped texts; and the replacement character, which the glyph atlas draws for
any letter a font lacks. The outlines keep no hinting: the browser's reader (stb_truetype)
draws them unhinted. The desktop keeps its fonts whole. Needs pyftsubset (Debian's fonttools).
"""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

EXTRA_CODE_POINTS = [*range(0x20, 0x7F), 0x2605, 0x00B7, 0xFFFD]
FONT = re.compile(r"\.(ttf|otf)$")


def drawn(c):
    """Characters that are drawn, as Drawn() in core/Language.cpp has them: no controls, no
    soft hyphen, none of the marks that only steer text."""
    return (c >= 0x20 and not 0x7F <= c <= 0x9F and c != 0xAD and not 0x200B <= c <= 0x200F
            and not 0x2028 <= c <= 0x202E and not 0x2060 <= c <= 0x206F and c != 0xFEFF
            and c != 0xFFFD)


def code_points(assets):
    """Every letter the game may write, sorted."""
    points = set(EXTRA_CODE_POINTS)
    for text in sorted(Path(assets).rglob("*.txt")):
        points.update(c for c in map(ord, text.read_bytes().decode("utf-8", "replace"))
                      if drawn(c))
    return sorted(points)


def subset_font(pyftsubset, font, points, work):
    """The bytes of `font` with only the glyphs of `points`."""
    work = Path(work)
    unicodes = work / "unicodes.txt"
    unicodes.write_text("\n".join(f"U+{c:04X}" for c in points) + "\n")
    out = work / ("subset-" + Path(font).name)
    subprocess.run([pyftsubset, str(font), f"--unicodes-file={unicodes}", f"--output-file={out}",
                    "--no-hinting", "--notdef-outline", "--name-IDs=*", "--drop-tables+=FFTM"],
                   check=True)
    return out.read_bytes()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", required=True, type=Path, help="the game's assets")
    parser.add_argument("--out", required=True, type=Path, help="where the cut fonts go")
    parser.add_argument("--pyftsubset", default=shutil.which("pyftsubset"))
    args = parser.parse_args()
    if not args.pyftsubset:
        sys.exit("subset_fonts.py: pyftsubset is missing (tools/setup.sh --web installs fonttools)")
    points = code_points(args.assets)
    args.out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="mirvane-fonts-") as work:
        for font in sorted(args.assets.rglob("*")):
            if FONT.search(font.name):
                (args.out / font.name).write_bytes(subset_font(args.pyftsubset, font, points, work))


if __name__ == "__main__":
    main()
