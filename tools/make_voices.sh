#!/usr/bin/env bash
# Makes the voice clips assets/Languages/<slot>/<k>.ogg, k = 0..99, for every
# learnable language slot: espeak-ng says the number in the slot's language,
# sox trims the silence at both ends, oggenc compresses it.
#
# Re-runnable; the output is committed so a build needs no synthesizer.
# Each clip gets a fixed Ogg stream serial, so running it again on the same
# tool versions reproduces the same files byte for byte.
#
# Usage: tools/make_voices.sh [slot...]   (default: all learnable slots)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
languages="$root/assets/Languages"

# slot -> espeak-ng voice
declare -A voices=([0]=en-gb [2]=es [3]=fr [4]=de [6]=pt)
# Words per minute. espeak's default (175) is quick for a learner and says the
# shortest French words ("un", "deux") in well under 0.2 s; 130 stays natural.
rate=130

for tool in espeak-ng sox soxi oggenc; do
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

make_slot() {
  local slot=$1 voice=$2 out="$languages/$1" k raw cut
  mkdir -p "$out"
  for ((k = 0; k < 100; k++)); do
    raw="$work/$slot-$k-raw.wav"
    cut="$work/$slot-$k.wav"
    espeak-ng -v "$voice" -s "$rate" -w "$raw" "$k"
    # Trim from the front, reverse, trim again, reverse back: both ends lose
    # everything quieter than 0.5% until 20 ms of sound have passed.
    sox "$raw" "$cut" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
    oggenc -Q -q 3 --serial $((slot * 1000 + k + 1)) -o "$out/$k.ogg" "$cut"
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

# Report the clip lengths so a bad trim shows at once.
for slot in "${slots[@]}"; do
  min= max=
  for ((k = 0; k < 100; k++)); do
    d=$(soxi -D "$languages/$slot/$k.ogg")
    if [[ -z $min ]] || awk -v a="$d" -v b="$min" 'BEGIN { exit !(a < b) }'; then min=$d; fi
    if [[ -z $max ]] || awk -v a="$d" -v b="$max" 'BEGIN { exit !(a > b) }'; then max=$d; fi
  done
  echo "slot $slot (${voices[$slot]}): 100 clips, $min s to $max s"
done
