#!/usr/bin/env bash
# The game's cost in a real window under Xvfb: the idle board of the real `lashkar` (CPU of the
# main thread and of all threads from /proc, resident memory), then lashkar-window-bench on the
# idle board, in an N v N battle where nobody dies (every hit's flash and number keep coming: the
# worst case) and in one fought with the soldiers' own hit points (pacing, CPU, memory).
#   bench/window/measure.sh [BUILD_DIR] [BATTLE_N] [SECONDS]
set -euo pipefail
BUILD=${1:-$(dirname "$0")/../../build}
N=${2:-100}
SECONDS_MEASURED=${3:-10}
BUILD=$(cd "$BUILD" && pwd)
command -v Xvfb >/dev/null || { echo "measure: Xvfb is not installed (package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{ s = $0; sub(/^.*\) /, "", s); split(s, f, " "); print f[12] + f[13] }' "$1"; }
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# The real game, a returning player's board: started, left alone to settle, then measured.
"$BUILD/apps/lashkar" --data-dir "$work/data" --set tutorial.skip=true >"$work/game.log" 2>&1 &
game=$!
sleep 5
hz=$(getconf CLK_TCK)
m0=$(ticks "/proc/$game/task/$game/stat"); a0=$(ticks "/proc/$game/stat"); t0=$(date +%s.%N)
sleep "$SECONDS_MEASURED"
m1=$(ticks "/proc/$game/task/$game/stat"); a1=$(ticks "/proc/$game/stat"); t1=$(date +%s.%N)
threads=$(ls "/proc/$game/task" | wc -l)
echo "lashkar idle board: main $(echo "scale=1; 100 * ($m1 - $m0) / $hz / ($t1 - $t0)" | bc) %," \
  "all threads $(echo "scale=1; 100 * ($a1 - $a0) / $hz / ($t1 - $t0)" | bc) % ($threads threads), rss $(rss_mb "$game") MB"
kill "$game"; wait "$game" 2>/dev/null || true; game=

"$BUILD/bench/lashkar-window-bench" --data-dir "$work/bench-idle" --seconds "$SECONDS_MEASURED" 2>/dev/null | tail -1
"$BUILD/bench/lashkar-window-bench" --data-dir "$work/bench-battle" --battle "$N" --seconds "$SECONDS_MEASURED" 2>/dev/null | tail -1
"$BUILD/bench/lashkar-window-bench" --data-dir "$work/bench-mortal" --battle "$N" --mortal --warmup 1 --seconds 6 2>/dev/null | tail -1
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
