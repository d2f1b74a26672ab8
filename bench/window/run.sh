#!/usr/bin/env bash
# The whole game as a player runs it, under Xvfb: each game folder given (default: the one
# `./build.sh run` makes) RUNS times, interleaved, each run in a fresh X server at 1280x1024.
#   bench/window/run.sh [GAME...]          RUNS=3 by default
# Prints each run's figures, then the median of each figure a folder. Needs xvfb-run and xdotool,
# and bench_GameWindow (built with the benchmarks into build/release/bench/window).
# Where the peer engine `onscripter` is installed, it says so; it is a measuring stick only.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-3}
watcher=${WATCHER:-build/release/bench/window/bench_GameWindow}
games=("$@")
[ ${#games[@]} -gt 0 ] || games=(build/release/Velmora)
for tool in xvfb-run xdotool "$watcher"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
if command -v onscripter >/dev/null; then
  echo "onscripter is installed, but this script has no scene of its own for it yet: skipped"
else
  echo "onscripter is not installed: its figures are skipped"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((run = 1; run <= runs; ++run)); do
  for i in "${!games[@]}"; do
    game=$(realpath "${games[$i]}")
    out="$work/$i.$run"
    # The sound goes nowhere: the machine may have no sound device.
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
      nice taskset -c "${CORES:-2-7}" "$(realpath "$watcher")" "$game" "$work/user.$i" >"$out" 2>&1 || true
    echo "== $game, run $run"
    cat "$out"
  done
done
# The median of each figure of each folder.
echo
for i in "${!games[@]}"; do
  echo "== median of $runs runs: ${games[$i]}"
  cat "$work/$i".* | awk '$(NF-1) ~ /^[0-9.]+$/ && NF > 2 {
      key = $0; sub(/ +[0-9.]+ [^ ]+$/, "", key)
      if (!(key in v)) names[++n] = key
      v[key] = v[key] " " $(NF-1); unit[key] = $NF }
    END { for (k = 1; k <= n; ++k) { key = names[k]; c = split(v[key], a, " ")
      for (i = 2; i <= c; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      printf "%-28s %8s %s\n", key, a[int((c + 1) / 2)], unit[key] } }'
done
