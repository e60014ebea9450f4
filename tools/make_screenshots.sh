#!/usr/bin/env bash
# Makes the README's screenshots in docs/: builds tools/docs_screenshots and runs it in a
# virtual 1080 x 1920 screen. The run taps through the game from an empty store with a fixed
# seed and fixed frame steps, so the pictures only change when the game's looks do. A second
# run of it, on a new empty store in a 412 x 915 phone-shaped window, takes the first level's
# steering hint (first_hint.png), a third the settings with the slow voice chosen and a level
# it says (slow_voice_settings.png, slow_voice.png).
# The practice entry and the progress grid need a record: the pilot makes one with fixed
# seeds in a throwaway store (both parts, some misses), and screen_tour shows it. The chart
# of the last days needs days: the pilot plays on eleven dates of two weeks (--today), a few
# levels each, and screen_tour shows the progress screen as of the last one, on a phone.
#   tools/make_screenshots.sh [OUT_DIR]   (default: docs)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
tools/setup.sh --dev
cmake --preset default >/dev/null
cmake --build --preset default --target docs_screenshots screen_tour mirvane
mkdir -p "$out"
# No sound card is needed: OpenAL's null driver plays into nothing.
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/docs_screenshots --out "$out"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/default/mirvane --headless --autoplay 40 --miss 0.25 --seed 3 --store "$work/record.db" >/dev/null
# The same learner goes on in the part 10-99 (the pilot plays the part the play screen shows).
dest="$(sqlite3 "$work/record.db" "SELECT value FROM prefs WHERE key = '0_dest'")"
sqlite3 "$work/record.db" "INSERT OR REPLACE INTO prefs VALUES ('0_part_$dest', 1), ('0_level_$dest', 9)"
build/default/mirvane --headless --autoplay 25 --miss 0.2 --seed 4 --store "$work/record.db" >/dev/null
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/tour" --screen 1080x1920 --lang 0 "$dest" \
  --store "$work/record.db"
cp "$work/tour/play.png" "$out/practice_entry.png"
cp "$work/tour/progress.png" "$out/progress.png"
# A phone on its side, 915 x 412 CSS pixels: a level, and the settings, whose list scrolls.
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/wide" --screen 915x412 --lang 0 3
cp "$work/wide/level.png" "$out/landscape_level.png"
# The languages whose words came last: a level in Russian, one in Brazilian Portuguese, and
# the languages screen with Portugal's or Brazil's Portuguese to choose (a 20:9 phone, where
# the chooser shows without scrolling).
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/ru" --screen 540x960 --lang 0 1 --number 97
cp "$work/ru/level.png" "$out/level_ru.png"
sqlite3 "$work/record.db" "INSERT OR REPLACE INTO prefs VALUES ('0_pt_variant', 1)"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/br" --screen 540x960 --lang 0 6 --number 17 \
  --store "$work/record.db"
cp "$work/br/level.png" "$out/level_br.png"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/br_tall" --screen 540x1200 --lang 0 6 --number 17 \
  --store "$work/record.db"
cp "$work/br_tall/languages.png" "$out/languages_pt_variant.png"
cp "$work/wide/settings.png" "$out/landscape_menu.png"
# The drill chooser on a phone held upright, 412 x 915 CSS pixels, with the same record.
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/phone" --screen 412x915 --lang 0 "$dest" \
  --store "$work/record.db"
cp "$work/phone/drills.png" "$out/drills.png"
# Eleven days of two weeks, a gap now and then, one to three levels a day.
seed=10
for played in 13:2 14:1 16:3 17:2 18:1 20:2 21:3 23:1 24:2 25:3 26:2; do
  day="${played%%:*}" levels="${played##*:}"
  build/default/mirvane --headless --autoplay "$levels" --miss 0.$((day % 4 + 1)) \
    --seed $((seed++)) --today "2026-12-$day" --store "$work/days.db" >/dev/null
done
days_dest="$(sqlite3 "$work/days.db" "SELECT value FROM prefs WHERE key = '0_dest'")"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1080x1920x24" \
  build/default/screen_tour --out "$work/days" --screen 412x915 --lang 0 "$days_dest" \
  --store "$work/days.db" --today 2026-12-26
cp "$work/days/progress_days.png" "$out/progress_days.png"
