#!/usr/bin/env bash
# Makes the voice clips assets/Languages/<slot>/<k>.ogg, k = 0..99, for every
# learnable language slot (with --slow the slow voice's, in <slot>/slow/<k>.ogg): espeak-ng says the number in the slot's language,
# sox trims the silence at both ends, ffmpeg brings every clip to one loudness
# (so that no language or number sounds quieter than another), sox fades its
# first and last few milliseconds (a clip cut at full level ticks on
# headphones; the fades keep every sample, so each clip keeps its length and
# levels lay out as before), oggenc compresses it.
#
# Re-runnable; the output is committed so a build needs no synthesizer.
# Each clip gets a fixed Ogg stream serial, so running it again on the same
# tool versions reproduces the same files byte for byte.
#
# Usage: tools/make_voices.sh [--slow] [slot...]   (default: all learnable slots)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
languages="$root/assets/Languages"

# slot -> espeak-ng voice
declare -A voices=([0]=en-gb [2]=es [3]=fr [4]=de [6]=pt)
# Words per minute. espeak's default (175) is quick for a learner and says the
# shortest French words ("un", "deux") in well under 0.2 s; 130 stays natural.
rate=130
# The slow voice: the same voice at a slower rate, kept in a folder of its own under the
# language's. A slower rate lengthens the vowels and the pauses (1.6 times) more than the
# noise of the consonants (1.3), as a person who speaks slowly does, at the same pitch; a time
# stretch of the normal clips (sox tempo, ffmpeg atempo or rubberband) lengthens all of them
# alike, and rubberband blurs the vowels (tools/compare_voice_speeds.py measures it all). 80 is
# as slow as espeak-ng goes (80 to 84 come out the same); its clips last about 1.5 times the
# normal ones (German's 1.4).
slow_rate=80
speed_folder=
serial_base=1
if [[ ${1:-} == --slow ]]; then
  shift
  rate=$slow_rate
  speed_folder=slow
  serial_base=501
fi
# Integrated loudness of every clip, in LUFS (EBU R 128), and the ceiling its
# samples stay under after the gain: a lookahead limiter holds the peaks
# that would pass it (0.794328 = -2 dBFS: Vorbis overshoots the peaks of
# these clips by up to 1 dB).
loudness=-16
ceiling=0.794328
# Half-sine fades, in seconds, long enough that the first and the last
# millisecond stay 20 dB under the clip's level once Vorbis has spread its
# noise over them (the fade out needs longer: the codec's last block smears
# more of the sound before it into the end).
fade_in=0.010
fade_out=0.030

for tool in espeak-ng sox soxi oggenc ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_voices: $tool is missing (tools/setup.sh --dev installs it)" >&2
    exit 1
  fi
done

slots=("$@")
if ((${#slots[@]} == 0)); then
  slots=(0 2 3 4 6)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Integrated loudness of a clip in LUFS. The measure gates 400 ms blocks and
# most clips are shorter: the clip is played eight times over, which leaves
# its loudness as it is and fills the blocks.
measure() {
  ffmpeg -hide_banner -nostats -stream_loop 7 -i "$1" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ { on = 1 } on && $1 == "I:" { print $2; exit }'
}

# What espeak-ng is given for number k: the digits, or a phoneme spelling
# where the voice's own reading of the digits is wrong.
#   pt: the digits end in "um" for 1, 21, ..., 91 as a plain u and m; the
#       word is the nasal vowel, which the voice has for "um" written out
#       (u~N) but not in its number rules.
#   de: 21-99 come out as two words, "ein | und zwanzig", with a break and a
#       second main stress; said as the one word they are, the break goes and
#       the tens take the secondary stress.
number_text() {
  local voice=$1 k=$2 p
  case $voice in
    pt)
      p=$(espeak-ng -q -x -v pt "$k")
      if [[ $p == *um ]]; then
        echo "[[${p%um}u~N]]"
        return
      fi
      ;;
    de)
      if ((k > 20 && k % 10 != 0)); then
        p=$(espeak-ng -q -x -v de "$k")
        if [[ $p == *" _|Unt"* ]]; then
          local units=${p%% _|Unt*} tens=${p#* _|Unt}
          echo "[[${units}Unt${tens/\'/,}]]"
          return
        fi
      fi
      ;;
  esac
  echo "$k"
}

# Brings a 16-bit clip to the loudness, in place. The limiter lowers what it
# holds back, so the gain is measured again and corrected until it is within
# 0.1 LU (a few rounds at most).
normalise() {
  local clip=$1 tmp="$1.gain.wav" now gain round
  now=$(measure "$clip")
  gain=$(awk -v t="$loudness" -v n="$now" 'BEGIN { printf "%.2f", t - n }')
  for ((round = 0; round < 4; round++)); do
    ffmpeg -hide_banner -loglevel error -y -i "$clip" -fflags +bitexact -map_metadata -1 \
      -af "volume=${gain}dB,alimiter=limit=$ceiling:level=false:latency=true" \
      -c:a pcm_s16le -flags +bitexact "$tmp"
    now=$(measure "$tmp")
    if awk -v t="$loudness" -v n="$now" 'BEGIN { d = t - n; exit !(d < 0.1 && d > -0.1) }'; then
      break
    fi
    gain=$(awk -v g="$gain" -v t="$loudness" -v n="$now" 'BEGIN { printf "%.2f", g + t - n }')
  done
  mv "$tmp" "$clip"
}

# Where a slot's clips of the chosen speed go.
clip_folder() {
  echo "$languages/$1${speed_folder:+/$speed_folder}"
}

make_slot() {
  local slot=$1 voice=$2 out k raw cut
  out=$(clip_folder "$slot")
  mkdir -p "$out"
  for ((k = 0; k < 100; k++)); do
    raw="$work/$slot-$k-raw.wav"
    cut="$work/$slot-$k.wav"
    espeak-ng -v "$voice" -s "$rate" -w "$raw" "$(number_text "$voice" "$k")"
    # Trim from the front, reverse, trim again, reverse back: both ends lose
    # everything quieter than 0.5% until 20 ms of sound have passed.
    sox "$raw" "$cut" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
    normalise "$cut"
    # -D: no dither, which would fill the faded ends with noise; -R: nothing
    # random, so two runs write the same samples.
    sox -D -R "$cut" "$cut.fade.wav" fade h "$fade_in" -0 "$fade_out"
    mv "$cut.fade.wav" "$cut"
    oggenc -Q -q 3 --serial $((slot * 1000 + serial_base + k)) -o "$out/$k.ogg" "$cut"
    rm -f "$raw" "$cut"
  done
}

pids=()
for slot in "${slots[@]}"; do
  voice=${voices[$slot]:-}
  if [[ -z $voice ]]; then
    echo "make_voices: slot $slot has no voice (learnable slots: ${!voices[*]})" >&2
    exit 1
  fi
  make_slot "$slot" "$voice" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
((status == 0)) || exit 1

# Report the clip lengths and the loudness of the clips as shipped, so that a
# bad trim or gain shows at once.
for slot in "${slots[@]}"; do
  out=$(clip_folder "$slot")
  for ((k = 0; k < 100; k++)); do
    echo "$(soxi -D "$out/$k.ogg") $(measure "$out/$k.ogg")"
  done | awk -v slot="$slot" -v speed="${speed_folder:+/$speed_folder}" -v voice="${voices[$slot]}" '
    NR == 1 { dmin = dmax = $1; lmin = lmax = $2 }
    { if ($1 < dmin) dmin = $1; if ($1 > dmax) dmax = $1
      if ($2 < lmin) lmin = $2; if ($2 > lmax) lmax = $2; sum += $2 }
    END { printf "slot %s%s (%s): 100 clips, %s s to %s s, %.1f LUFS (%.1f to %.1f)\n",
                 slot, speed, voice, dmin, dmax, sum / NR, lmin, lmax }'
done

# A slow clip must give the learner more time than the normal one: each is compared with its
# normal clip, and the lengths' ratios are reported.
if [[ -n $speed_folder ]]; then
  for slot in "${slots[@]}"; do
    out=$(clip_folder "$slot")
    for ((k = 0; k < 100; k++)); do
      echo "$k $(soxi -D "$languages/$slot/$k.ogg") $(soxi -D "$out/$k.ogg")"
    done | awk '{ printf "%.4f %s\n", $3 / $2, $1 }' | sort -g | awk -v slot="$slot" -v speed="/$speed_folder" '
      { ratio[NR] = $1; if ($1 <= 1) { short++; which = which " " $2 } }
      END {
        printf "slot %s%s: %.2f to %.2f times the normal length (median %.2f)\n",
               slot, speed, ratio[1], ratio[NR], (ratio[int((NR + 1) / 2)] + ratio[int(NR / 2) + 1]) / 2
        if (short) { printf "make_voices: slot %s%s: not longer than the normal clip:%s\n",
                            slot, speed, which > "/dev/stderr"; exit 1 }
      }'
  done
fi
