#!/usr/bin/env bash
# The menu scenes' openings as a player makes them, in a real window under Xvfb: for each game
# folder given (default: the one `./build.sh run` makes), RUNS times, interleaved, each opening in
# a fresh X server and a fresh start of the game.
#   bench/window/openings.sh [GAME...]     RUNS=3, CORES=2-3 the processors the game runs on,
#                                          SCENES="settings load cg replay music" the openings
# The first start (size question) is passed once a game by bench_GameWindow (built with the
# benchmarks into build/release/bench/window); every opening then starts the game on a copy of
# that user data: logos, title, a click on the prompt, the menu (and the extras menu), then the
# click that opens the scene. Figures, % of a core from /proc:
#   opening  the second from the click: the scene's loading and its 30-frame fade (60 for load)
#   standing 3 s from 2 s after the click: the scene standing, the cursor still
# Prints each opening's figures, then the median of each a game. PERF=DIR records the opening's
# second with perf (DIR/<game index>.<scene>.<run>.data; PERF_OPTIONS, "-F 999 -g" by default);
# SHOTS=DIR keeps a picture of each scene open (DIR/<game index>.<scene>.<run>.xwd) to check that
# the clicks opened what they should.
# The title is taken as reached (its intro over, the prompt shown) once the window stayed bright
# TITLE_WAIT seconds (5 by default); the other waits are fixed (menus 3 and 2 s).
set -euo pipefail
cd "$(dirname "$0")/../.."
scenes=(${SCENES:-settings load cg replay music})

# Where each scene opens from: the title's main menu rows (centres at 1280 x 720, 57 pixels
# apart from y 208), the extras ones on the extras menu.
menu_row() { # scene -> "extras? row"
  case $1 in
    load) echo "0 1" ;; settings) echo "0 3" ;;
    cg) echo "1 0" ;; replay) echo "1 1" ;; music) echo "1 2" ;;
    *) echo "unknown scene: $1" >&2; exit 2 ;;
  esac
}

# Process CPU seconds (user + system) from /proc.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }

# The mean byte value of an xwd picture on stdin (every 97th byte of its pixels), 0 when unread.
brightness() {
  python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
if len(d) < 100: print(0); sys.exit()
h = struct.unpack(">25I", d[:100])
pixels = d[h[0] + h[19] * 12:]
sample = pixels[::97]
print(int(sum(sample) / max(1, len(sample))))'
}

# One opening inside an X server: the game started on USERDATA, the scene opened, figures printed.
if [ "${1:-}" = --inside ]; then
  game=$2 userData=$3 scene=$4 perfOut=$5 shot=$6
  read -r extras row <<<"$(menu_row "$scene")"
  mkdir -p "$userData/runtime"
  (cd "$game" && XDG_RUNTIME_DIR="$userData/runtime" XDG_DATA_HOME="$userData" SDL_AUDIODRIVER=dummy \
    exec taskset -c "${CORES:-2-3}" ./Velmora >/dev/null 2>&1) &
  pid=$!
  click() { # x y
    local w; w=$(xdotool search --onlyvisible --pid "$pid" | head -n1)
    xdotool mousemove --window "$w" "$1" "$2" sleep 0.1 click 1
  }
  # The title: the window's picture bright (the logos are dark) for TITLE_WAIT seconds, by then
  # its intro has ended in the prompt.
  brightSince=
  for ((tries = 0; tries < 300; ++tries)); do
    sleep 0.2
    w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) || true
    if [ -z "$w" ] || [ "$(xwd -silent -id "$w" | brightness)" -lt 90 ]; then
      brightSince=
    elif [ -z "$brightSince" ]; then
      brightSince=$SECONDS
    elif ((SECONDS - brightSince >= ${TITLE_WAIT:-5})); then
      break
    fi
  done
  click 640 400
  sleep 3
  if [ "$extras" = 1 ]; then click 976 322; sleep 2; fi
  w=$(xdotool search --onlyvisible --pid "$pid" | head -n1)
  xdotool mousemove --window "$w" 976 $((208 + 57 * row))
  sleep 1
  perfPid=
  if [ -n "$perfOut" ]; then
    perf record -q ${PERF_OPTIONS:--F 999 -g} -p "$pid" -o "$perfOut" -- sleep 1 >/dev/null 2>&1 &
    perfPid=$!
  fi
  from=$(cpu "$pid") start=$(date +%s.%N)
  xdotool click 1
  sleep 1
  opened=$(cpu "$pid") mid=$(date +%s.%N)
  sleep 1
  standFrom=$(cpu "$pid") standStart=$(date +%s.%N)
  sleep 3
  standTo=$(cpu "$pid") standEnd=$(date +%s.%N)
  [ -n "$shot" ] && xwd -silent -id "$w" >"$shot"
  awk -v s="$scene" -v a="$from" -v b="$opened" -v t0="$start" -v t1="$mid" \
    -v c="$standFrom" -v d="$standTo" -v t2="$standStart" -v t3="$standEnd" 'BEGIN {
      printf "%-28s%8.1f %%core\n", s " opening", 100 * (b - a) / (t1 - t0)
      printf "%-28s%8.1f %%core\n", s " standing", 100 * (d - c) / (t3 - t2) }'
  [ -z "$perfPid" ] || wait "$perfPid" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 0
fi

. bench/window/common.sh

# Each game's first start, once.
for i in "${!games[@]}"; do
  games[$i]=$(realpath "${games[$i]}")
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    nice taskset -c "${CORES:-2-3}" "$watcher" "${games[$i]}" "$work/user.$i" >"$work/first.$i" 2>&1 || true
  [ -n "$(ls -A "$work/user.$i" 2>/dev/null)" ] ||
    { echo "the first start of ${games[$i]} kept no user data" >&2; exit 1; }
done

for ((run = 1; run <= runs; ++run)); do
  for scene in "${scenes[@]}"; do
    for i in "${!games[@]}"; do
      rm -rf "$work/run" && cp -a "$work/user.$i" "$work/run" && rm -rf "$work/run/runtime"
      perfOut=${PERF:+$PERF/$i.$scene.$run.data}
      shot=${SHOTS:+$SHOTS/$i.$scene.$run.xwd}
      SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
        nice "$0" --inside "${games[$i]}" "$work/run" "$scene" "$perfOut" "$shot" >>"$work/$i.$run" 2>&1 || true
    done
  done
  for i in "${!games[@]}"; do
    echo "== ${games[$i]}, run $run"
    cat "$work/$i.$run"
  done
done

echo
for i in "${!games[@]}"; do
  echo "== median of $runs runs: ${games[$i]}"
  medians "$work/$i".*
done
