#!/bin/bash
# A program asked to write files, started in a fresh folder: OUT relative to that folder, made
# when missing; exit 1 when it wrote nothing it was asked for, or OUT cannot be made.
#   outputs.sh SCENEFRAMES TRANSFRAMES VOSTPACK VOSTTALK DRAWFRAME FRAMEDEMO MAKEDEMODATA
set -u
sceneframes=$1 transframes=$2 vostpack=$3 vosttalk=$4 drawframe=$5 framedemo=$6 makedemodata=$7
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
[ ! -e "$scratch/none" ] || { echo "FAIL: transframes --only no-such-effect wrote $(ls "$scratch/none")"; failures=$((failures + 1)); }
# Files written into folders that are not there yet: the folders are made, and the archive
# builder says what it wrote.
printf 'single\n' >"$scratch/single.txt"
mkdir -p "$scratch/src" && printf 'a\n' >"$scratch/src/a.txt"
printf 'Wait i0=1\n' >"$scratch/a.txt"
expect 0 "vosttalk asm into a missing folder" "$vosttalk" asm a.txt sub/a.bin
expect 0 "vosttalk dis into a missing folder" "$vosttalk" dis sub/a.bin back/a.txt
expect 0 "vostpack dir into a missing folder" "$vostpack" dir src out/x.pak
for made in sub/a.bin back/a.txt out/x.pak; do
  [ -s "$scratch/$made" ] || { echo "FAIL: $made not written"; failures=$((failures + 1)); }
done
# Talk-script warnings name file and line; the script is still written, and said so.
printf 'EndShake i0=3 s0="x"\nLoadBg\n' >"$scratch/warn.txt"
expect 0 "vosttalk asm with warnings" "$vosttalk" asm warn.txt warn.bin
for said in 'warn.txt:1: EndShake does not take i0, s0: ignored' 'warn.txt:2: LoadBg needs s0, which is not given' \
    'warn.bin written'; do
  grep -qxF "$said" "$scratch/log" || { echo "FAIL: vosttalk asm did not say: $said"; failures=$((failures + 1)); }
done
[ -s "$scratch/warn.bin" ] || { echo "FAIL: warn.bin not written"; failures=$((failures + 1)); }
expect 0 "vostpack file" "$vostpack" file single.txt
grep -q "written" "$scratch/log" || { echo "FAIL: vostpack file said nothing of what it wrote"; failures=$((failures + 1)); }
# A picture that is not there fails the run; the demo frame logs no empty line.
expect 1 "drawframe with a missing picture" "$drawframe" --image nothere.bmp --frames 2
expect 0 "framedemo" "$framedemo" --frames 2
if grep -q '^framedemo: *$' "$scratch/log"; then echo "FAIL: framedemo wrote an empty title line"; failures=$((failures + 1)); fi
# Settings to build on that cannot be read: refused before anything is written.
expect 1 "makedemodata with a missing --base" "$makedemodata" data --base nothere.ini
[ ! -e "$scratch/data" ] || { echo "FAIL: makedemodata wrote data before refusing --base"; failures=$((failures + 1)); }
# The sample distribution's installer pictures, drawn into a folder made for them.
expect 0 "makedemodata --installer" "$makedemodata" data --installer dist/sample
for picture in install1.bmp finish.bmp; do
  [ "$(head -c 2 "$scratch/dist/sample/$picture" 2>/dev/null)" = BM ] ||
    { echo "FAIL: dist/sample/$picture is no BMP picture"; failures=$((failures + 1)); }
done
# A game folder laid out again: the loose copies an older layout left of the data beside an
# archive go, a writer's own loose files there (a talk compiled into scr/) stay.
expect 0 "makedemodata --game" "$makedemodata" data --game game
copy=$(cd "$scratch/data/scr" && LC_ALL=C ls | head -1)
mkdir -p "$scratch/game/scr" && cp "$scratch/data/scr/$copy" "$scratch/game/scr/" && printf 'mine' >"$scratch/game/scr/mine.txt"
expect 0 "makedemodata --game again" "$makedemodata" data --game game
[ "$(cat "$scratch/game/scr/mine.txt" 2>/dev/null)" = mine ] || { echo "FAIL: the writer's game/scr/mine.txt was removed"; failures=$((failures + 1)); }
[ ! -e "$scratch/game/scr/$copy" ] || { echo "FAIL: the older layout's game/scr/$copy was left"; failures=$((failures + 1)); }
# A device whose largest texture is below the least frame, or below the size drawn without
# --size, is named with its limit.
(cd "$scratch" && VOST_D3D8_MAX_TEXTURE=0 "$sceneframes" small >/dev/null 2>"$scratch/log")
[ $? -eq 1 ] && grep -q 'VOST_D3D8_MAX_TEXTURE' "$scratch/log" || { echo "FAIL: a largest texture of 0 was not refused"; failures=$((failures + 1)); }
# A side that is no number is refused as 0 is, not taken as the default.
(cd "$scratch" && VOST_D3D8_MAX_TEXTURE=abc "$sceneframes" unread >/dev/null 2>"$scratch/log")
[ $? -eq 1 ] && grep -qxF 'sceneframes: VOST_D3D8_MAX_TEXTURE=abc is no texture side: it takes a whole number of pixels' "$scratch/log" &&
  [ ! -e "$scratch/unread" ] || { echo "FAIL: a largest texture of abc was not refused"; failures=$((failures + 1)); }
(cd "$scratch" && VOST_D3D8_MAX_TEXTURE=320 "$sceneframes" small >/dev/null 2>"$scratch/log")
[ $? -eq 1 ] && grep -q 'below the size drawn without --size, 640 x 480' "$scratch/log" || { echo "FAIL: a largest texture below the default size was not said"; failures=$((failures + 1)); }
# The rule picture transframes writes beside its frames is written as they are: a link in its
# place is refused, named and kept.
mkdir -p "$scratch/rule" && printf 'kept\n' >"$scratch/rule-victim" && ln -s ../rule-victim "$scratch/rule/rule.bmp"
expect 1 "transframes with a link where rule.bmp goes" "$transframes" rule --only Trans_Fade
grep -q '^transframes: .*rule/rule.bmp: is a link, not a file$' "$scratch/log" && [ -L "$scratch/rule/rule.bmp" ] &&
  [ "$(cat "$scratch/rule-victim")" = kept ] || { echo "FAIL: transframes wrote through a link at rule/rule.bmp"; failures=$((failures + 1)); }
# SIGTERM in the middle of a write (an archive of incompressible bytes takes a while to pack) ends
# the program by that signal, with its temporaries removed and the earlier archive as it was. The
# signal is sent once the temporary named by `pattern` is there: the tools' own, so the write has
# begun, or the framework's, which it makes beside that one while it writes the archive into it
# (a short while: a run that ended before it was seen is started again, a few times).
mkdir -p "$scratch/large" && head -c 24M /dev/urandom >"$scratch/large/noise.bin" && printf 'old' >"$scratch/large.pak"
shopt -s nullglob
# Running, not ended (an ended process stays, a zombie, until it is waited for).
running() { local pid comm state; read -r pid comm state _ <"/proc/$1/stat" 2>/dev/null && [ "$state" != Z ]; }
interrupted_pack() { # pattern
  local pattern=$1 attempt packer code seen=() left=()
  for attempt in 1 2 3 4 5; do
    (cd "$scratch" && exec "$vostpack" dir large large.pak >/dev/null 2>&1) &
    packer=$!
    seen=()
    while [ ${#seen[@]} -eq 0 ] && running "$packer"; do seen=("$scratch"/$pattern); done
    kill -TERM "$packer" 2>/dev/null
    wait "$packer"
    code=$?
    [ ${#seen[@]} -eq 0 ] && [ "$code" -eq 0 ] && printf 'old' >"$scratch/large.pak" && continue
    break
  done
  left=("$scratch"/.~* "$scratch"/~vost*)
  [ ${#seen[@]} -gt 0 ] && [ "$code" -eq 143 ] && [ ${#left[@]} -eq 0 ] && [ "$(cat "$scratch/large.pak")" = old ] ||
    { echo "FAIL: SIGTERM while vostpack wrote, once $pattern was there: exit $code, seen: ${#seen[@]}, left: ${left[*]}"; failures=$((failures + 1)); }
}
interrupted_pack '.~*'
interrupted_pack '~vost*'
# A run that ended outright in the middle of the framework's write (past a file size limit, whose
# signal no tool hears) leaves both temporaries; the next run that writes the archive removes them.
# (The shell's own word of that signal silenced with the rest.)
{ (cd "$scratch" && ulimit -f 1024 && exec "$vostpack" dir large large.pak >/dev/null 2>&1); } 2>/dev/null
code=$?
left=("$scratch"/.~* "$scratch"/~vost*)
printf 'a\n' >"$scratch/large/noise.bin"
(cd "$scratch" && exec "$vostpack" dir large large.pak >/dev/null 2>&1)
after=("$scratch"/.~* "$scratch"/~vost*)
[ "$code" -gt 128 ] && [ ${#left[@]} -eq 2 ] && [ ${#after[@]} -eq 0 ] && [ "$(head -c 4 "$scratch/large.pak")" != old ] ||
  { echo "FAIL: the temporaries of a killed vostpack (exit $code, left: ${left[*]}) were not removed by the next run: ${after[*]}"; failures=$((failures + 1)); }
shopt -u nullglob
rm -rf "$scratch/large" "$scratch/large.pak"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
