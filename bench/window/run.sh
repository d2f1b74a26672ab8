#!/usr/bin/env bash
# The whole game as a player runs it, under Xvfb: each game folder given (default: the one
# `./build.sh run` makes) RUNS times, interleaved, each run in a fresh X server at 1280x1024.
#   bench/window/run.sh [GAME...]          RUNS=3 by default, CORES=2-7 the processors used
# MENUS=1 adds the menu tour after the title (each menu scene's opening and standing CPU),
# SHOTS=DIR keeps each standing scene's picture there (DIR/RUN.GAME/SCENE.ppm).
# Prints each run's figures, then the median of each figure a folder. Needs xvfb-run and xdotool,
# and bench_GameWindow (built with the benchmarks into build/release/bench/window).
# Where the peer engine `onscripter` is installed, each run starts with it on a scene of its own
# (one picture it shows and waits), and each game's first picture is given as a ratio to the
# peer's of the same run. The peer is a measuring stick only.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/window/common.sh

# The peer's scene in FOLDER: a script that shows one 800 x 600 picture at once and waits for a
# click, and the picture, a gradient written here as a 24-bit BMP (a 54-byte header, then the
# rows bottom up, 2400 bytes each).
peer_scene() { # folder
  mkdir -p "$1"
  printf ';mode800\n*define\ngame\n*start\nbg "peer.bmp",1\nclick\nend\n' >"$1/0.txt"
  {
    printf 'BM\x36\xf9\x15\x00\x00\x00\x00\x00\x36\x00\x00\x00'
    printf '\x28\x00\x00\x00\x20\x03\x00\x00\x58\x02\x00\x00\x01\x00\x18\x00'
    printf '\x00\x00\x00\x00\x00\xf9\x15\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    LC_ALL=C awk 'BEGIN { for (y = 0; y < 600; ++y) for (x = 0; x < 800; ++x)
      printf "%c%c%c", 120, 40 + int(x / 4), 40 + int(y / 4) }'
  } >"$1/peer.bmp"
}

# Runs a command in a fresh X server on the chosen processors; its output into FILE.
in_x() { # file, command...
  local out=$1; shift
  # The sound goes nowhere: the machine may have no sound device.
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    nice taskset -c "${CORES:-2-7}" "$@" >"$out" 2>&1 || true
}

# The value of the figure named NAME in FILE, if there.
figure() { # file, name
  awk -v name="$2" 'index($0, name) == 1 { print $(NF-1); exit }' "$1"
}

# Debian puts it in /usr/games, which not every user's PATH holds.
peer=()
engine=$(PATH="$PATH:/usr/games" command -v onscripter || true)
if [ -n "$engine" ]; then
  peer_scene "$work/peer"
  font=$(fc-match -f '%{file}' 'IPAGothic:lang=ja')
  peer=("$engine" --root "$work/peer" --font "$font" --window)
else
  echo "onscripter is not installed: its figures are skipped"
fi

for ((run = 1; run <= runs; ++run)); do
  peerOut="$work/peer.$run"
  if [ ${#peer[@]} -gt 0 ]; then
    in_x "$peerOut" "$watcher" --peer "$work/peer" "${peer[@]}"
    echo "== onscripter, run $run"
    cat "$peerOut"
  fi
  for i in "${!games[@]}"; do
    game=$(realpath "${games[$i]}")
    out="$work/$i.$run"
    shots=""
    if [ -n "${SHOTS:-}" ]; then shots="$SHOTS/$run.$i"; mkdir -p "$shots"; fi
    GAMEWINDOW_MENUS=${MENUS:-0} GAMEWINDOW_SHOTS=$shots in_x "$out" "$watcher" "$game" "$work/user.$i"
    if [ -f "$peerOut" ]; then
      mine=$(figure "$out" "first picture on screen")
      theirs=$(figure "$peerOut" "peer: first picture")
      if [ -n "$mine" ] && [ -n "$theirs" ]; then
        awk -v mine="$mine" -v theirs="$theirs" \
          'BEGIN { printf "%-28s%8.2f x\n", "first picture / the peer'\''s", mine / theirs }' >>"$out"
      fi
    fi
    echo "== $game, run $run"
    cat "$out"
  done
done

echo
if [ ${#peer[@]} -gt 0 ]; then
  echo "== median of $runs runs: onscripter"
  medians "$work"/peer.*
fi
for i in "${!games[@]}"; do
  echo "== median of $runs runs: ${games[$i]}"
  medians "$work/$i".*
done
