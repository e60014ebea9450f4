#!/usr/bin/python3
"""Compares the ways of making a slow voice, as tools/make_voices.sh chose between them.

For a sample of numbers in each learnable language it says the number with espeak-ng at the
normal rate (130) and at the slow one (80), and stretches the normal clip to 1.5 times its
length with sox's tempo, ffmpeg's rubberband and ffmpeg's atempo (each keeps the pitch), all
trimmed as the voice maker trims. Then it prints, against the normal clip:
  - the length ratio (median over the numbers);
  - the shift of the pitch, in semitones (median F0 of the voiced frames, by autocorrelation);
  - how much longer the vowel-like frames (voiced, few zero crossings), the noise frames
    (fricatives, the bursts of plosives: many zero crossings) and the gaps (under the clip's
    level by 30 dB) get, summed over the numbers: slow speech lengthens vowels and pauses more
    than consonants;
  - the first noise run of the numbers that start with one (six, sept, seis, sechs...), in ms;
  - the spectral flux per 5 ms frame of the sound and the harmonicity of the vowels (the mean
    autocorrelation peak of their frames), where a stretch's artefacts show.

Usage: tools/compare_voice_speeds.py   (needs espeak-ng, sox, ffmpeg and Debian's python3-numpy,
hence the system's python3; tools/setup.sh --dev installs them). Everything it makes stays in a
temporary folder.
"""
import statistics
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

VOICES = ["en-gb", "es", "fr", "de", "pt"]
NUMBERS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 17, 21, 34, 47, 58, 66, 72, 85, 99]
# Numbers whose word starts with a fricative or a plosive in most of these languages.
STARTS = [6, 7, 17]
METHODS = {
    "espeak -s 80": None,
    "sox tempo": ["sox", "{a}", "{out}", "tempo", "-s", "0.6667"],
    "rubberband": ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", "{a}", "-af",
                   "rubberband=tempo=0.6667", "{out}"],
    "atempo": ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", "{a}", "-af",
               "atempo=0.6667", "{out}"],
}


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def say(work, voice, k, rate):
    raw = work / f"{voice}-{k}-{rate}-raw.wav"
    out = work / f"{voice}-{k}-{rate}.wav"
    run(["espeak-ng", "-v", voice, "-s", str(rate), "-w", str(raw), str(k)])
    run(["sox", str(raw), str(out), "silence", "1", "0.02", "0.5%", "reverse", "silence", "1",
         "0.02", "0.5%", "reverse"])
    return out


def read(path):
    with wave.open(str(path)) as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).astype(np.float64)
        return x / 32768.0, w.getframerate()


def frames(x, sr, win_s, hop_s):
    win, hop = int(win_s * sr), int(hop_s * sr)
    return np.array([x[i:i + win] for i in range(0, len(x) - win, hop)]), hop / sr


def peak(f, sr):
    f = f - f.mean()
    ac = np.correlate(f, f, "full")[len(f) - 1:]
    ac = ac / (ac[0] + 1e-12)
    lo, hi = int(sr / 400), int(sr / 60)
    lag = lo + int(np.argmax(ac[lo:hi]))
    return ac[lag], sr / lag


def analyse(path):
    x, sr = read(path)
    fr, step = frames(x, sr, 0.020, 0.005)
    db = 20 * np.log10(np.sqrt((fr ** 2).mean(1)) + 1e-9)
    zcr = (np.abs(np.diff(np.sign(fr), axis=1)) > 0).mean(1)
    active = db > db.max() - 30
    noise = active & (zcr > 0.25)
    vowel = active & (zcr <= 0.25)
    first = 0
    for n in noise:
        if n:
            first += 1
        elif first:
            break
    spectrum = np.abs(np.fft.rfft(fr * np.hanning(fr.shape[1]), axis=1))
    spectrum /= np.linalg.norm(spectrum, axis=1, keepdims=True) + 1e-12
    flux = ((spectrum[1:] - spectrum[:-1]) ** 2).sum(1)[active[1:] & active[:-1]]
    # The vowels' pitch and harmonicity, over 30 ms frames within 20 dB of the loudest.
    f0s, harmonic = [], []
    top = db.max()
    for f in frames(x, sr, 0.030, 0.010)[0]:
        level = 20 * np.log10(np.sqrt((f * f).mean()) + 1e-9)
        if level < top - 20 or (np.abs(np.diff(np.sign(f))) > 0).mean() > 0.25:
            continue
        p, f0 = peak(f, sr)
        harmonic.append(p)
        if p > 0.5:
            f0s.append(f0)
    return {
        "length": len(x) / sr, "vowel": vowel.sum() * step, "noise": noise.sum() * step,
        "gap": (~active).sum() * step, "first": first * step * 1000,
        "flux": float(flux.mean()) if len(flux) else 0.0,
        "harmonic": float(np.mean(harmonic)) if harmonic else float("nan"),
        "f0": float(np.median(f0s)) if f0s else float("nan"),
    }


def main():
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        got = {}
        for voice in VOICES:
            for k in NUMBERS:
                a = say(work, voice, k, 130)
                clips = {"espeak -s 130": a, "espeak -s 80": say(work, voice, k, 80)}
                for name, cmd in METHODS.items():
                    if cmd:
                        out = work / f"{voice}-{k}-{name.replace(' ', '_')}.wav"
                        run([c.format(a=a, out=out) for c in cmd])
                        clips[name] = out
                got[(voice, k)] = {name: analyse(p) for name, p in clips.items()}
        base = "espeak -s 130"
        rows = list(got.values())
        total = lambda key, m: sum(r[m][key] for r in rows)
        print(f"{len(rows)} numbers in {', '.join(VOICES)}; ratios against {base}")
        print(f"{'method':14} {'length':>7} {'F0 st':>6} {'vowels':>7} {'noise':>6} {'gaps':>6}"
              f" {'first noise ms':>15} {'flux':>6} {'harmonic':>9}")
        for m in [base] + list(METHODS):
            shift = [12 * np.log2(r[m]["f0"] / r[base]["f0"]) for r in rows
                     if r[m]["f0"] == r[m]["f0"] and r[base]["f0"] == r[base]["f0"]]
            first = [got[(v, k)][m]["first"] for v in VOICES for k in STARTS]
            print(f"{m:14} {statistics.median(r[m]['length'] / r[base]['length'] for r in rows):7.2f}"
                  f" {statistics.median(shift):+6.2f} {total('vowel', m) / total('vowel', base):7.2f}"
                  f" {total('noise', m) / total('noise', base):6.2f}"
                  f" {total('gap', m) / total('gap', base):6.2f}"
                  f" {statistics.median(first):15.0f}"
                  f" {np.mean([r[m]['flux'] for r in rows]):6.3f}"
                  f" {np.nanmean([r[m]['harmonic'] for r in rows]):9.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
