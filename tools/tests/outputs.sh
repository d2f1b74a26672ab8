#!/bin/bash
# A program asked to write files, started in a fresh folder: OUT relative to that folder, made
# when missing; exit 1 when it wrote nothing it was asked for, or OUT cannot be made.
#   outputs.sh SCENEFRAMES TRANSFRAMES
set -u
sceneframes=$1 transframes=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tool-outputs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home"
failures=0
expect() { # expected-exit description command...
  local expected=$1 what=$2
  shift 2
  (cd "$scratch" && timeout 300 "$@" >"$scratch/log" 2>&1)
  local code=$?
  if [ "$code" -ne "$expected" ]; then
    echo "FAIL $what: exit $code, not $expected"
    sed 's/^/  | /' "$scratch/log" | tail -5
    failures=$((failures + 1))
  fi
}
expect 0 "a relative OUT, made" "$sceneframes" out/nested
n=$(ls "$scratch/out/nested" 2>/dev/null | grep -c '^frame-.*\.bmp$')
[ "$n" -eq 50 ] || { echo "FAIL: $n frames in ./out/nested, not 50"; failures=$((failures + 1)); }
touch "$scratch/plain-file"
expect 1 "an OUT that cannot be made" "$sceneframes" plain-file/out
expect 1 "nothing written of what was asked for" "$transframes" none --only no-such-effect
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
