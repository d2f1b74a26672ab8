#!/bin/bash
# The worked example of docs/talkscript.md, taken from the page itself, checked against the tools
# so that the page cannot drift from them: the example assembles without a warning; with the
# misspelt character the page describes, talkframes previews it (as the page shows it) and prints
# the report and the log line the page quotes, word for word.
#   docs_examples.sh TALKSCRIPT.md VOSTTALK TALKFRAMES
set -u
page=$1 vosttalk=$2 talkframes=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/docs-examples.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The first fenced block after the heading "## A worked example".
awk '/^## A worked example/ { on = 1; next }
     on && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$page" >"$scratch/scene.txt"
[ -s "$scratch/scene.txt" ] || { echo "FAIL: no worked example in $page"; exit 1; }
# The lines the page quotes, indented four blanks: the preview command, the preview's report of a
# missing file and the game's log line of it.
quoted() { sed -n "s/^    \($1.*\)$/\1/p" "$page" | head -n 1; }
command=$(quoted 'talkframes out --script ')
report=$(quoted 'scene.txt:[0-9]*: .*: no such file in the demo data')
logged=$(quoted 'scenario.user.bin: record ')
[ -n "$command" ] && [ -n "$report" ] && [ -n "$logged" ] || fail "the page quotes no preview command, report or log line"

(cd "$scratch" && "$vosttalk" asm scene.txt scene.bin >asm.out 2>asm.err)
[ $? -eq 0 ] && [ ! -s "$scratch/asm.err" ] || fail "the worked example does not assemble cleanly: $(cat "$scratch/asm.err")"

# The misspelt form the page describes: the character c009 in place of c001.
grep -q 'c001_000' "$scratch/scene.txt" || fail "the worked example names no chr\\c001_000.bmp"
sed -i 's/c001_000/c009_000/' "$scratch/scene.txt"
read -r -a words <<<"$command"
(cd "$scratch" && timeout 500 "$talkframes" "${words[@]:1}" >preview.out 2>&1)
code=$?
[ "$code" -eq 0 ] || fail "\"$command\" exits $code"
grep -q ' frames of 1280 x 720 written to ' "$scratch/preview.out" || fail "\"$command\" wrote no frames"
grep -qxF -- "$report" "$scratch/preview.out" || fail "the preview does not report \"$report\""
grep -qxF -- "$logged" "$scratch/preview.out" || fail "the talk player does not log \"$logged\""
if [ "$failures" -gt 0 ]; then
  sed 's/^/  | /' "$scratch/preview.out" | grep -v '^  | $' | head -20
  exit 1
fi
echo "the worked example of $page matches the tools"
