#!/bin/bash
# The stand-in giving up: with no game it says so at once; a game it started that ends with a
# failure, or without reporting into the game's own block, fails the run at once; one that never
# reports is ended with it, so that it holds no lock afterwards. Started with another block, whose
# reports the game never writes, a game that ends with 0 played its scripts: not blamed.
#   gives_up.sh VOSTSCRIPTEDITOR SILENT_GAME
set -u
editor=$1 game=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/editor-gives-up.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The game's own block is named alike on every machine: this run's lives in a folder of its own.
mkdir -m 700 "$scratch/runtime" && export XDG_RUNTIME_DIR="$scratch/runtime"
block="vost-editor-test-$$"
failures=0
# Each waits up to 60 s for an end: these must not wait.
timeout 30 "$editor" --block "$block" >/dev/null 2>"$scratch/stderr"
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit $code without a game, not 1"; failures=$((failures + 1)); }
grep -q "^vostscripteditor: no game is running" "$scratch/stderr" || { echo "FAIL: did not say no game is running"; cat "$scratch/stderr"; failures=$((failures + 1)); }
VOST_SILENT_GAME_PID="$scratch/pid" VOST_SILENT_GAME_STATUS=3 timeout 30 "$editor" --block "$block" --run "$game" \
  >/dev/null 2>"$scratch/stderr"
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit $code when the game ended with status 3, not 1"; failures=$((failures + 1)); }
grep -q "^vostscripteditor: the game ended with status 3" "$scratch/stderr" || { echo "FAIL: did not give the game's status"; cat "$scratch/stderr"; failures=$((failures + 1)); }
VOST_SILENT_GAME_PID="$scratch/pid" VOST_SILENT_GAME_STATUS=0 timeout 30 "$editor" --run "$game" \
  >/dev/null 2>"$scratch/stderr"
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit $code when the game ended without reporting, not 1"; failures=$((failures + 1)); }
grep -q "^vostscripteditor: the game ended without reporting" "$scratch/stderr" || { echo "FAIL: did not say the game never reported its end"; cat "$scratch/stderr"; failures=$((failures + 1)); }
VOST_SILENT_GAME_PID="$scratch/pid" VOST_SILENT_GAME_STATUS=0 timeout 30 "$editor" --block "$block" --run "$game" \
  >/dev/null 2>"$scratch/stderr"
code=$?
[ "$code" -eq 0 ] || { echo "FAIL: exit $code when the game reporting into its own block ended with 0, not 0"; failures=$((failures + 1)); }
grep -q "^vostscripteditor: $block: not the game's own block" "$scratch/stderr" && ! grep -q "without reporting" "$scratch/stderr" ||
  { echo "FAIL: did not say the game reports elsewhere, or blamed it"; cat "$scratch/stderr"; failures=$((failures + 1)); }
VOST_SILENT_GAME_PID="$scratch/pid" "$editor" --block "$block" --seconds 2 --run "$game" >/dev/null 2>"$scratch/stderr"
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit $code when the game never reported, not 1"; failures=$((failures + 1)); }
pid=$(cat "$scratch/pid" 2>/dev/null)
if [ -z "$pid" ]; then
  echo "FAIL: the game was not started"; failures=$((failures + 1))
elif kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the game it started still runs"; kill "$pid"; failures=$((failures + 1))
fi
grep -q "the game it started was ended" "$scratch/stderr" || { echo "FAIL: did not say it ended the game"; cat "$scratch/stderr"; failures=$((failures + 1)); }
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
