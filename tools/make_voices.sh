#!/usr/bin/env bash
# Makes the voice clips assets/Languages/<slot>/<k>.ogg, k = 0..99, for every
# learnable language slot and variant (with --slow the slow voice's, in <slot>/slow/<k>.ogg):
# espeak-ng says the number in the slot's language,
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
# Usage: tools/make_voices.sh [--slow] [folder...]          (default: every folder of clips)
#        tools/make_voices.sh [--slow] --check [folder...]  checks the shipped clips instead
# A folder is a slot (2) or a variant under it (6/br); --slow makes (or checks) the slow
# voice's clips, in <folder>/slow.
#
# --check writes nothing: for every clip, what espeak would be given now must say the
# written number of phrases.txt (the voices that read the words, below), must last exactly
# as long as the shipped clip (a clip left over from other words or another voice would not),
# and the clip must sit at the shared loudness. It prints one line per folder and every
# clip that fails, and exits 1 on any.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
languages="$root/assets/Languages"

# folder -> espeak-ng voice, and the first Ogg stream serial of its clips
declare -A voices=([0]=en-gb [1]=ru [2]=es [3]=fr [4]=de [5]=uk [6]=pt [6/br]=pt-br)
declare -A serials=([0]=1 [1]=1001 [2]=2001 [3]=3001 [4]=4001 [5]=5001 [6]=6001 [6/br]=7001)
all_folders=(0 1 2 3 4 5 6 6/br)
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
  slow=1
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
# The slow voice's last vowels die away more slowly, and 30 ms left one of its clips (Russian
# 92) a quarter of a dB short of the 20: its fade out is longer.
if ((${slow:-0})); then
  fade_out=0.040
fi
# How far a shipped clip may sit from the loudness, in LU: the gain is set within 0.1 LU
# before the fades and the encoder, which move it by a few tenths more.
loudness_tolerance=1.0

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi

for tool in espeak-ng sox soxi oggenc ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_voices: $tool is missing (tools/setup.sh --dev installs it)" >&2
    exit 1
  fi
done

folders=("$@")
if ((${#folders[@]} == 0)); then
  folders=("${all_folders[@]}")
fi
for folder in "${folders[@]}"; do
  if [[ -z ${voices[$folder]:-} ]]; then
    echo "make_voices: $folder has no voice (folders: ${all_folders[*]})" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Integrated loudness of a clip in LUFS. The measure gates 400 ms blocks and
# most clips are shorter: the clip is played eight times over, which leaves
# its loudness as it is and fills the blocks.
measure() {
  ffmpeg -hide_banner -nostats -stream_loop 7 -i "$1" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ { on = 1 } on && $1 == "I:" { print $2; exit }'
}

# Words a voice's letter rules misread, spelled in its phonemes.
#   ru: "сорок" is read with the stress on its last syllable (sVr'ok); it is on the first.
#   uk: the letter rules stress and reduce vowels as in Russian (sVr'ok, 'odin), drop the
#       soft signs and spell the apostrophe out: every number word is said as the voice's
#       own number rules say it (filled in by spelled_words below), but for the five those
#       stress wrongly too: одинадцять, дванадцять, чотирнадцять (on -на-), сімдесят,
#       вісімдесят (on the last syllable); and "три", which they clip so short
#       (under a quarter of a second) that the fades take a sixth of the clip and its
#       loudness with it: said with the stressed vowel held. "два" said alone ends at full
#       level through the fade: alone its vowel is held too (uk_alone); in 22, 32, ... a
#       held vowel would end those loud instead.
#   pt-br: "um" after "e" is read as the article, unstressed; the number is stressed.
declare -A spell_ru=([сорок]="s'orVk")
declare -A spell_uk=()
declare -A spell_pt_br=([um]="'u~N")
uk_stress=([3]="t@-r'i:" [11]="od;in'Adtsjat;" [12]="dvan'Adtsjat;" [14]="tSotirn'Adtsjat;"
  [70]="s;imdesj'at;" [80]="vis;imdesj'at;")
declare -A uk_alone=([2]="dv'A:")

# The written number k of a folder: its line in phrases.txt, before any "|lead", without the
# soft hyphens (marks for the line breaks, not letters).
written() {
  awk -v k="$2" 'NF { if (n++ == k) { sub(/\|.*/, ""); gsub(/\xc2\xad/, ""); print; exit } }' \
    "$languages/$1/phrases.txt"
}

# Fills spell_uk: each word of 0-20 and of the tens as the number rules say it.
spelled_words() {
  local folder=$1 j
  for ((j = 0; j < 100; j++)); do
    if ((j <= 20 || j % 10 == 0)); then
      spell_uk[$(written "$folder" "$j")]=${uk_stress[$j]:-$(espeak-ng -q -x -v uk "$j")}
    fi
  done
}

# The phonemes a word-reading voice is given for a word: its spelling, or none (empty) when
# its letter rules read the word right.
spelling() {
  case $1 in
    ru) echo "${spell_ru[$2]:-}" ;;
    uk) echo "${spell_uk[$2]:-}" ;;
    pt-br) echo "${spell_pt_br[$2]:-}" ;;
  esac
}

# What espeak-ng is given for number k.
#   ru, uk, pt-br: the written number of phrases.txt, word by word, so that the voice says
#       what the screen writes; a word the voice misreads goes in phonemes (above). Their
#       number rules read digits with other words or sounds: ru says "ойдин" for 1, pt-br
#       "catorze" where Brazil writes "quatorze".
#   pt: the digits end in "um" for 1, 21, ..., 91 as a plain u and m; the
#       word is the nasal vowel, which the voice has for "um" written out
#       (u~N) but not in its number rules.
#   de: 21-99 come out as two words, "ein | und zwanzig", with a break and a
#       second main stress; said as the one word they are, the break goes and
#       the tens take the secondary stress.
number_text() {
  local voice=$1 k=$2 folder=$3 p word out=()
  if [[ $voice == uk && -n ${uk_alone[$k]:-} ]]; then
    echo "[[${uk_alone[$k]}]]"
    return
  fi
  case $voice in
    ru | uk | pt-br)
      for word in $(written "$folder" "$k"); do
        p=$(spelling "$voice" "$word")
        if [[ -n $p ]]; then
          out+=("[[$p]]")
        else
          out+=("$word")
        fi
      done
      echo "${out[*]}"
      return
      ;;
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

# The phonemes of the written number k as a word-reading voice says it: the line read as
# the phrase it is (a word alone may read otherwise: Portuguese "e" alone is the letter),
# with the phonemes of each word the voice misreads replaced by its spelling. Empty for the
# voices that are given digits.
written_phonemes() {
  local voice=$1 k=$2 folder=$3 p i words read
  case $voice in
    ru | uk | pt-br) ;;
    *) return ;;
  esac
  if [[ $voice == uk && -n ${uk_alone[$k]:-} ]]; then
    echo "${uk_alone[$k]}"
    return
  fi
  read -r -a words <<<"$(written "$folder" "$k")"
  local spelled=() all=1
  for i in "${!words[@]}"; do
    spelled[i]=$(spelling "$voice" "${words[$i]}")
    [[ -z ${spelled[i]} ]] && all=0
  done
  # Every word spelled (Ukrainian): the letter rules have nothing left to read.
  if ((all)); then
    echo "${spelled[*]}"
    return
  fi
  read -r -a read <<<"$(espeak-ng -q -x -v "$voice" "${words[*]}")"
  if ((${#read[@]} != ${#words[@]})); then
    echo "(${#read[@]} phoneme words for ${#words[@]} words: ${read[*]})"
    return
  fi
  for i in "${!words[@]}"; do
    [[ -n ${spelled[i]} ]] && read[i]=${spelled[i]}
  done
  echo "${read[*]}"
}

# Phonemes compared without the spaces and pauses between words, which espeak places by
# the phrase as a whole.
bare() {
  local p=${1//[[:space:]]/}
  echo "${p//_/}"
}

# The clip of number k as espeak says it and the trim cuts it, into $4.
synthesise() {
  local voice=$1 k=$2 folder=$3 out=$4 raw="$4.raw.wav"
  espeak-ng -v "$voice" -s "$rate" -w "$raw" "$(number_text "$voice" "$k" "$folder")"
  # Trim from the front, reverse, trim again, reverse back: both ends lose
  # everything quieter than 0.5% until 20 ms of sound have passed.
  sox "$raw" "$out" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
  rm -f "$raw"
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

# Where a folder's clips of the chosen speed go.
clip_folder() {
  echo "$languages/$1${speed_folder:+/$speed_folder}"
}

make_folder() {
  local folder=$1 voice=$2 out k cut
  local tag=${folder//\//-}
  out=$(clip_folder "$folder")
  mkdir -p "$out"
  [[ $voice == uk ]] && spelled_words "$folder"
  for ((k = 0; k < 100; k++)); do
    cut="$work/$tag-$k.wav"
    synthesise "$voice" "$k" "$folder" "$cut"
    normalise "$cut"
    # -D: no dither, which would fill the faded ends with noise; -R: nothing
    # random, so two runs write the same samples.
    sox -D -R "$cut" "$cut.fade.wav" fade h "$fade_in" -0 "$fade_out"
    mv "$cut.fade.wav" "$cut"
    oggenc -Q -q 3 --serial $((${serials[$folder]} + serial_base - 1 + k)) -o "$out/$k.ogg" "$cut"
    rm -f "$cut"
  done
}

# Prints a line for every clip of the folder that fails the checks of --check, then the
# folder's summary; returns 1 when any failed.
check_folder() {
  local folder=$1 voice=$2 dir k cut given spoken level failed=0
  dir=$(clip_folder "$folder")
  local tag=${folder//\//-}
  [[ $voice == uk ]] && spelled_words "$folder"
  for ((k = 0; k < 100; k++)); do
    if [[ ! -f $dir/$k.ogg ]]; then
      echo "$folder/$k.ogg: missing"
      failed=1
      continue
    fi
    spoken=$(written_phonemes "$voice" "$k" "$folder")
    if [[ -n $spoken ]]; then
      given=$(espeak-ng -q -x -v "$voice" "$(number_text "$voice" "$k" "$folder")")
      if [[ $(bare "$given") != "$(bare "$spoken")" ]]; then
        echo "$folder/$k.ogg: the voice is given [$given], the screen writes [$spoken]"
        failed=1
      fi
    fi
    cut="$work/check-$tag-$k.wav"
    synthesise "$voice" "$k" "$folder" "$cut"
    if [[ $(soxi -s "$cut") != "$(soxi -s "$dir/$k.ogg")" ]]; then
      echo "$folder/$k.ogg: $(soxi -s "$dir/$k.ogg") samples, but the voice says" \
        "\"$(written "$folder" "$k")\" in $(soxi -s "$cut"): made from other words?"
      failed=1
    fi
    rm -f "$cut"
    level=$(measure "$dir/$k.ogg")
    if ! awk -v t="$loudness" -v n="$level" -v d="$loudness_tolerance" \
      'BEGIN { exit !(n != "" && n - t <= d && t - n <= d) }'; then
      echo "$folder/$k.ogg: ${level:-no} LUFS, not within $loudness_tolerance of $loudness"
      failed=1
    fi
  done
  if ((failed)); then
    echo "$folder (${voices[$folder]}): FAILED"
    return 1
  fi
  echo "$folder (${voices[$folder]}): 100 clips say the written numbers at $loudness LUFS"
}

if ((check)); then
  pids=()
  for folder in "${folders[@]}"; do
    check_folder "$folder" "${voices[$folder]}" >"$work/check-${folder//\//-}.txt" &
    pids+=($!)
  done
  status=0
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$work/check-${folders[$i]//\//-}.txt"
  done
  exit $status
fi

pids=()
for folder in "${folders[@]}"; do
  make_folder "$folder" "${voices[$folder]}" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
((status == 0)) || exit 1

# Report the clip lengths and the loudness of the clips as shipped, so that a
# bad trim or gain shows at once.
for folder in "${folders[@]}"; do
  out=$(clip_folder "$folder")
  for ((k = 0; k < 100; k++)); do
    echo "$(soxi -D "$out/$k.ogg") $(measure "$out/$k.ogg")"
  done | awk -v slot="$folder" -v speed="${speed_folder:+/$speed_folder}" -v voice="${voices[$folder]}" '
    NR == 1 { dmin = dmax = $1; lmin = lmax = $2 }
    { if ($1 < dmin) dmin = $1; if ($1 > dmax) dmax = $1
      if ($2 < lmin) lmin = $2; if ($2 > lmax) lmax = $2; sum += $2 }
    END { printf "slot %s%s (%s): 100 clips, %s s to %s s, %.1f LUFS (%.1f to %.1f)\n",
                 slot, speed, voice, dmin, dmax, sum / NR, lmin, lmax }'
done

# A slow clip must give the learner more time than the normal one: each is compared with its
# normal clip, and the lengths' ratios are reported.
if [[ -n $speed_folder ]]; then
  for slot in "${folders[@]}"; do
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
