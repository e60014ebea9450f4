#!/usr/bin/env python3
"""Makes the answer cues assets/Sounds/won.ogg and lost.ogg.

Each cue is a few sine partials under a soft envelope (a raised-cosine attack, an
exponential fall and a short fade to silence), so nothing clicks and nothing buzzes:
  won   a bright bell-like note that rises a little, short
  lost  a low round note that sinks a little, slightly longer
The samples are written with Python's own wave module and compressed by oggenc
(vorbis-tools, installed by tools/setup.sh --dev) with a fixed stream serial, so running
it again on the same tools reproduces the files byte for byte.

The files are quiet on purpose (peaks at -14 dBFS); the game plays them at the voice
volume setting and lower again (kCueGain, core/Correction.cpp), below the voice.

Re-runnable; the output is committed so a build needs no tool.
Usage: tools/make_cues.py [OUT_DIR]   (default: assets/Sounds)
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
PEAK = 0.2  # -14 dBFS

# name -> (seconds, attack seconds, decay time constant, pitch glide over the cue as a
# ratio, partials as (frequency Hz, amplitude)), and its Ogg stream serial.
CUES = {
    "won": (0.16, 0.006, 0.055, 1.06, [(880.0, 1.0), (1320.0, 0.45), (2640.0, 0.12)], 9001),
    "lost": (0.24, 0.018, 0.09, 0.9, [(294.0, 1.0), (588.0, 0.3), (882.0, 0.08)], 9002),
}
# Every cue ends in silence: the last part of it fades out whatever the decay left.
FADE_OUT = 0.03


def samples(seconds, attack, decay, glide, partials):
    count = int(seconds * RATE)
    phases = [0.0] * len(partials)
    out = []
    for i in range(count):
        t = i / RATE
        # The pitch glides evenly (in cents) from the start to `glide` at the end.
        ratio = glide ** (t / seconds)
        value = 0.0
        for k, (freq, amp) in enumerate(partials):
            phases[k] += 2.0 * math.pi * freq * ratio / RATE
            value += amp * math.sin(phases[k])
        env = math.exp(-max(0.0, t - attack) / decay)
        if t < attack:
            env *= 0.5 - 0.5 * math.cos(math.pi * t / attack)
        left = seconds - t
        if left < FADE_OUT:
            env *= 0.5 - 0.5 * math.cos(math.pi * left / FADE_OUT)
        out.append(value * env)
    top = max(abs(v) for v in out)
    return [v / top * PEAK for v in out]


def write_wav(path, values):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(v * 32767))) for v in values))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Sounds")
    if shutil.which("oggenc") is None:
        sys.exit("make_cues: oggenc is missing (tools/setup.sh --dev installs it)")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, (seconds, attack, decay, glide, partials, serial) in CUES.items():
            wav = os.path.join(work, name + ".wav")
            write_wav(wav, samples(seconds, attack, decay, glide, partials))
            ogg = os.path.join(out_dir, name + ".ogg")
            subprocess.run(["oggenc", "-Q", "-q", "3", "--serial", str(serial), "-o", ogg, wav],
                           check=True)
            print(f"{ogg}: {seconds:.2f} s, {os.path.getsize(ogg)} bytes")


if __name__ == "__main__":
    main()
