#!/bin/sh
# Takes the pictures of docs/screens again from the current build, in one go:
#   docs/screens/update.sh [BUILD_DIR]
# - the new player's walkthrough (first_*.png) from its scenario test,
# - the board, opponent and upgrade views (merge_*.png) from the screenshot test,
# - the cards, wheel, missions and achievements pages (cards_and_rewards.sh),
# - the lane battle and its win screen, and the pages below, with lashkar-sim from taps.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
sim="$build/apps/lashkar-sim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

LASHKAR_UPDATE_SCREENS=1 "$build/tests/test_scenario" --gtest_filter='NewPlayer.*' >/dev/null
"$build/tests/test_unit_mergeui" --gtest_filter='MergeScreenshots.*' >/dev/null
for f in merge_board merge_opponent merge_upgrades; do cp "$build/mergeui_shots/$f.png" "$here/$f.png"; done
"$here/cards_and_rewards.sh" "$build"

# The lane: a battle a bot plays, and the win screen it leaves open.
rm -rf "$work/lane"
"$sim" --data-dir "$work/lane" --seconds 17 --set tutorial.skip=true --set lane.start=true --set lane.bot=true \
  --screenshot "$here/lane_battle.png" >/dev/null 2>&1
rm -rf "$work/lane"
"$sim" --data-dir "$work/lane" --seconds 40 --set tutorial.skip=true --set lane.start=true --set lane.bot=true \
  --set lane.close=false --screenshot "$here/lane_win.png" >/dev/null 2>&1
# A lane battle nobody plays is lost: the loss screen.
rm -rf "$work/lane"
"$sim" --data-dir "$work/lane" --seconds 120 --set tutorial.skip=true --set lane.start=true \
  --screenshot "$here/lane_loss.png" >/dev/null 2>&1

# A player of some weeks: four-digit amounts, and fuel spent so its countdown runs.
veteran() {
  rm -rf "$work/$1"
  "$sim" --data-dir "$work/$1" --seconds 0.2 --set tutorial.skip=true >/dev/null 2>&1
  sqlite3 "$work/$1/prefs.sqlite3" "update prefs set value='4.321' where key='currencyMantissa_Merge_Currency';
    update prefs set value='3' where key='currencyExponen_Merge_Currency';
    update prefs set value='1.234' where key='currencyMantissa_Gem'; update prefs set value='3' where key='currencyExponen_Gem';
    update prefs set value='1.2' where key='currencyMantissa_Energy'; update prefs set value='1' where key='currencyExponen_Energy';"
}
newcomer() {
  rm -rf "$work/$1"
  "$sim" --data-dir "$work/$1" --seconds 0.2 --set tutorial.skip=true >/dev/null 2>&1
}
taps() {  # taps FILE AT:X:Y ...
  out=$1; shift; : >"$out"
  for t in "$@"; do
    at=${t%%:*}; rest=${t#*:}; x=${rest%%:*}; y=${rest#*:}
    up=$(awk "BEGIN { print $at + 0.08 }")
    printf '{"at":%s,"touch":"down","x":%s,"y":%s}\n{"at":%s,"touch":"up","x":%s,"y":%s}\n' \
      "$at" "$x" "$y" "$up" "$x" "$y" >>"$out"
  done
}
shot() {  # shot DIR SECONDS PICTURE [INPUT]
  input=${4:+--input $4}
  # shellcheck disable=SC2086
  "$sim" --data-dir "$work/$1" --seconds "$2" --set tutorial.skip=true $input --screenshot "$here/$3" >/dev/null 2>&1
}

veteran header; shot header 3 header_amounts.png
# Each tab (the rank tab is still locked for a newcomer), the settings page and the upgrade list.
taps "$work/cards.jsonl" 0:412:1820;   newcomer t; shot t 1 tab_cards.png "$work/cards.jsonl"
taps "$work/rank.jsonl" 0:145:1820;    newcomer t; shot t 1 tab_rank.png "$work/rank.jsonl"
taps "$work/upgrade.jsonl" 0:680:1820; newcomer t; shot t 1 tab_upgrade.png "$work/upgrade.jsonl"
taps "$work/setting.jsonl" 0:85:100;   newcomer t; shot t 1 settings.png "$work/setting.jsonl"
# Floating messages beside what raised them: the play button with no army (right edge), a row's
# price the wallet cannot pay (left edge), the make button with an empty wallet (bottom middle).
taps "$work/play.jsonl" 0:900:1585;    newcomer t; shot t 0.6 message_right.png "$work/play.jsonl"
taps "$work/row.jsonl" 0:680:1820 0.5:275:1030; newcomer t; shot t 1.1 message_left.png "$work/row.jsonl"
newcomer t
sqlite3 "$work/t/prefs.sqlite3" "update prefs set value='0' where key='currencyMantissa_Merge_Currency';"
taps "$work/make.jsonl" 0:540:1560;    shot t 0.6 message_bottom.png "$work/make.jsonl"
echo "docs/screens: pictures taken from $build"
