#!/bin/sh
# Screenshots of the card screen, the reward wheel, the daily missions and the achievements, taken
# by lashkar-sim from taps (the *_input.txt files here). A returning player with coins is made by
# writing the store before the runs, as a player of some weeks would have it.
#   docs/screens/cards_and_rewards.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
sim="$build/apps/lashkar-sim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

player() {  # a fresh returning player with 5000 coins, in $work/$1
  "$sim" --data-dir "$work/$1" --seconds 0.2 --set tutorial.skip=true >/dev/null 2>&1
  sqlite3 "$work/$1/prefs.sqlite3" "update prefs set value='5' where key='currencyMantissa_Merge_Currency';
    update prefs set value='3' where key='currencyExponen_Merge_Currency';"
}
shot() {  # shot DIR INPUT SECONDS PICTURE
  "$sim" --data-dir "$work/$1" --seconds "$3" --set tutorial.skip=true --input "$here/$2" --screenshot "$here/$4" \
    >/dev/null 2>&1
}

for t in 2.6:cards_reveal.png 7:cards_screen.png 7.4:cards_detail.png 8.2:cards_upgraded.png 10.5:cards_opponent.png; do
  player cards; shot cards cards_input.txt "${t%%:*}" "${t#*:}"; rm -rf "$work/cards"
done
for t in 0.9:wheel.png 3:wheel_spin.png 5.6:wheel_prize.png; do
  player wheel; shot wheel wheel_input.txt "${t%%:*}" "${t#*:}"; rm -rf "$work/wheel"
done

# Missions: the day's first mission is done and waits for its claim; the first achievement too.
rewards() {
  player rewards
  today=$(date +%F)
  sqlite3 "$work/rewards/prefs.sqlite3" "update prefs set value = json_set(json_set(value, '\$.day', '$today'),
      '\$.items[0].now', json_extract(value, '\$.items[0].capecity')) where key='DailyMissions';
    update prefs set value='{\"now\":1,\"level\":0,\"finish\":false,\"readyReward\":true}' where key='Achivment_Win_Battle';"
}
for t in 1:missions.png 2.6:missions_claim.png 4.2:achievements.png 5.2:achievements_claim.png; do
  rewards; shot rewards rewards_input.txt "${t%%:*}" "${t#*:}"; rm -rf "$work/rewards"
done

# The day's current mission on the lane: in a battle, and in the lane menu after it.
for t in 12:missions_lane_battle.png 70:missions_lane_menu.png; do
  rm -rf "$work/lane"
  "$sim" --data-dir "$work/lane" --seconds "${t%%:*}" --set tutorial.skip=true --set lane.start=true --set lane.bot=true \
    --screenshot "$here/${t#*:}" >/dev/null 2>&1
done
