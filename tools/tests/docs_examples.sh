#!/bin/bash
# The worked example of docs/talkscript.md, taken from the page itself, checked against the tools
# so that the page cannot drift from them: the example assembles without a warning; a file name
# with 〜 is refused as the page quotes it; with the
# misspelt character the page describes, talkframes previews it (as the page shows it) and prints
# the report and the log line the page quotes, word for word. The "Questions" walkthrough names
# only scripts, story positions, a flag and a picture row the demo does not use yet, so that
# following it overwrites nothing.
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

# The walkthrough's section and its route rows (the first fenced block in it); the row it changes
# says "was".
root=$(cd "$(dirname "$page")/.." && pwd)
route=$root/game/scene/StoryRoute.cpp
questions=$(awk '/^## Questions/ { on = 1; next } on && /^## / { exit } on { print }' "$page")
rows=$(awk '/^ *```/ { if (inside) exit; inside = 1; next } inside && !/was / { print }' <<<"$questions")
[ -n "$rows" ] || fail "the Questions walkthrough shows no route rows"
files=$(grep -oE 'VELM_[A-Za-z0-9_]+\.txt' <<<"$questions" | LC_ALL=C sort -u)
[ -n "$files" ] || fail "the Questions walkthrough names no script file"
for file in $files; do
  name=${file#VELM_}
  name=${name%.txt}
  [ ! -e "$root/demo/scenario/story/$file" ] || fail "Questions: demo/scenario/story/$file is there already"
  ! grep -qF "\"$name\"" "$route" || fail "Questions: the route names $name already"
  grep -qF "\"$name\"" <<<"$rows" || fail "Questions: $file is in no route row of the walkthrough"
done
for position in $(grep -oE 't\.(Add|ChoicePair)\([0-9]+' <<<"$rows" | grep -oE '[0-9]+$'); do
  for used in $position $((position + 1)); do
    ! grep -qE "\b$used\b" "$route" || fail "Questions: position $used is used by the route already"
  done
done
for flag in $(grep -oE '\bS\([0-9]+' <<<"$rows" | grep -oE '[0-9]+$' | LC_ALL=C sort -u); do
  ! grep -qE "\bS\($flag," "$route" || fail "Questions: flag $flag is set by the route already"
done
count=$(sed -n 's/.*kChoicePictureCount = \([0-9]*\);.*/\1/p' "$root/tools/demodata/DemoData.h")
picture=$(grep -oE 'ChoicePair\([0-9]+, "[0-9]{3}"' <<<"$rows" | grep -oE '"[0-9]{3}"' | tr -d '"')
[ -n "$count" ] && [ "$picture" = "$(printf '%03d' "$count")" ] ||
  fail "Questions: the picture row \"$picture\" is not the next new row ($count rows exist)"

(cd "$scratch" && "$vosttalk" asm scene.txt scene.bin >asm.out 2>asm.err)
[ $? -eq 0 ] && [ ! -s "$scratch/asm.err" ] || fail "the worked example does not assemble cleanly: $(cat "$scratch/asm.err")"

# The refusal of a file name Shift-JIS does not spell, as the page quotes it for a line 3.
refusal=$(quoted 'vosttalk: scene.txt:3:16: the file name ')
mkdir "$scratch/wave" && printf '// one\n// two\nLoadBg s0="bg\\\\〜.bmp"\n' >"$scratch/wave/scene.txt"
(cd "$scratch/wave" && "$vosttalk" asm scene.txt scene.bin 2>asm.err)
[ $? -eq 1 ] && [ -n "$refusal" ] && grep -qxF -- "$refusal" "$scratch/wave/asm.err" ||
  fail "the file name the page quotes is not refused so: $(cat "$scratch/wave/asm.err")"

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
