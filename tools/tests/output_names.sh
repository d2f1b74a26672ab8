#!/bin/bash
# Every program that writes, its output named as people name folders: 日本語 (some of whose UTF-8
# bytes read as Shift-JIS, 語 taking a '/' after it along), 出力, 日本, ソ and 表 (their Shift-JIS
# second byte 0x5C), あ, 〜 (whose Shift-JIS form reads back as ～), ü and a byte that is not
# UTF-8. Each run writes whole files inside the place it was given and nothing beside it, or
# refuses naming the place with a reason; no empty file is ever reported written. Names stored in
# an archive, which the game asks for in Shift-JIS, are refused naming the file where Shift-JIS
# cannot spell them exactly; the archive's own name, like every output's, may be any name.
#   output_names.sh [--light] NAME=PROGRAM...     the programs of the table this build made;
#                                                  --light leaves the `nested` rows out
set -u
light=false
[ "${1:-}" = --light ] && light=true && shift

names=(日本語 出力 日本 ソ 表 あ 〜 ü $'\xff')
# The names Shift-JIS spells exactly.
spelled=" 日本語 出力 日本 ソ 表 あ "

# name (the program's, then "-" and anything): "KIND ARGUMENTS", @ standing for the place. KIND
# `folder`: @ is a folder the program writes into; `file`: @ plus what follows it is the file it
# writes; `entry`: @ names a file stored in an archive; `nested`: a folder as `folder`, of a
# program that draws the whole demo data (seconds each). The archive and talk-script tools run once
# a name, the place named by it. Every other program crosses to the framework by the same call
# (tools/common/ProgramPaths.h) and runs once, its place nested through every name at once
# (日本語/出力/.../ü/\xFF), which fails where any one name would.
declare -A writes=(
  [vosttalk]='file asm a.txt @.bin'
  [vosttalk-dis]='file dis a.bin @.txt'
  [vostpack]='file dir src @.pak'
  [vostpack-file]='file file single.txt @.pak'
  [vostpack-extract]='folder extract a.pak @'
  [vostpack-entry]='entry dir @ out.pak'
  [vostpack-read]='folder extract @/a.pak @/out'
  [vosttalk-source]='folder asm @/a.txt @/a.bin'
  [vosttalk-script]='folder dis @/a.bin @/back.txt'
  [movieframes]='file --make @.avi'
  [movieframes-movie]='folder --movie @/in.avi --shots @/shot'
  [drawframe]='file --frames 2 --shot @.bmp'
  [drawframe-image]='folder --frames 2 --image @/shot.bmp --shot @/drawn.bmp'
  [demopreview]='folder pictures @'
  [transframes]='folder @ --only Trans_Fade'
  [sceneframes]='folder @ --size 64 64'
  [cgframes]='folder @ --size 160 90'
  [motiondemo]='folder --frames 2 --shots @'
  [atmosframes]='nested @ --size 160 90'
)
for program in makedemodata scriptframedemo framerooms configscenedemo msgwinframes talkframes menuframes \
    menuscenes choicedemo cgfxframes cgmanframes rollframes battleframes frontrun storyrun; do
  writes[$program]='nested @'
done
# Inputs a row reads from its own place, copied there (from the inputs) before it runs.
declare -A copied=([movieframes-movie]=in.avi [drawframe-image]=pictures/shot.bmp [vostpack-read]=a.pak
  [vosttalk-source]=a.txt [vosttalk-script]=a.bin)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/output-names.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home" HOME="$scratch/home"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

inputs=$scratch/inputs
source "$(dirname "$0")/tool_inputs.sh"
source "$(dirname "$0")/builtin_reading.sh"
make_tool_inputs "$inputs" "$@"

# What is wrong with the files under `top` into `unwhole`, "" when every one is whole: not empty,
# no temporary left, and a BMP as long as its header says.
find_unwhole_files() { # top
  local top=$1 file size said
  unwhole=""
  while IFS=' ' read -r -d '' size file; do
    case ${file##*/} in .~* | '~vost'*) unwhole="a temporary ${file##*/} left"; return ;; esac
    [ "$size" -gt 0 ] || { unwhole="${file#"$scratch/"} is empty"; return; }
    if [[ $file == *.bmp ]]; then
      bmp_said_size "$file"
      [ "$size" = "$said" ] || { unwhole="${file#"$scratch/"} is $size bytes, its header says $said"; return; }
    fi
  done < <(find "$top" -type f -printf '%s %p\0')
}

# One run with @ standing for `place` (below the run's folder, which holds the inputs); `first`
# is the topmost name of the place, the one thing the run may add beside the inputs.
run() { # row program kind first place expected arguments...
  local row=$1 program=$2 kind=$3 first=$4 place=$5 expected=$6
  shift 6
  local folder="$scratch/run" words=() problem=""
  rm -rf "$folder" "$scratch/home" && cp -r "$inputs" "$folder"
  local entries before added name
  list_entries "$folder"
  before=("${entries[@]}")
  if [ -n "${copied[$row]:-}" ]; then mkdir -p "$place" && cp "$inputs/${copied[$row]}" "$place/"; fi
  [ "$kind" = entry ] && mkdir -p "$place" && printf 'stored\n' >"$place/${place##*/}.txt"
  for word in "$@"; do words+=("${word//@/$place}"); done
  (cd "$folder" && timeout 300 "$program" "${words[@]}" >"$scratch/stdout" 2>"$scratch/stderr" </dev/null)
  local code=$?
  [ "$code" -eq "$expected" ] || problem="exit $code, not $expected"
  list_entries "$folder"
  list_added before
  local beside=""
  for name in "${added[@]}"; do beside+="./$name "; done
  if [ "$expected" -ne 0 ]; then
    grep -qF "${place##*/}" "$scratch/stderr" || problem+="${problem:+; }stderr does not name ${place##*/}"
    [ "$kind" != entry ] || [ ! -e "$folder/out.pak" ] || problem+="${problem:+; }out.pak written"
  else
    local unwhole
    find_unwhole_files "$folder"
    [ -z "$unwhole" ] || problem+="${problem:+; }$unwhole"
    [ "$kind" = entry ] && { [ -s "$folder/out.pak" ] || problem+="${problem:+; }out.pak not written"; }
    [ "$kind" = entry ] || [ -n "$(find "$folder/$first" -type f 2>/dev/null | head -1)" ] ||
      problem+="${problem:+; }nothing written in ./$first"
    [ "$kind" = entry ] && beside=${beside/.\/out.pak /}
    [ "$beside" = "./$first " ] || [ "$beside" = "" ] || problem+="${problem:+; }wrote beside it: $beside"
    # From the first name down to the place, each folder holds the next name alone.
    local at=${place%/*}
    while [[ $at == "$folder/$first" || $at == "$folder/$first/"* ]]; do
      list_entries "$at"
      [ "${#entries[@]}" -eq 1 ] || problem+="${problem:+; }wrote beside it in ${at#"$folder/"}"
      at=${at%/*}
    done
  fi
  if [ -n "$problem" ]; then
    fail "$row with $(printf '%q' "${place#"$folder/"}"): $problem"
    sed 's/^/  | /' "$scratch/stderr" | tail -4
  fi
}

nested=""
for name in "${names[@]}"; do nested+="${nested:+/}$name"; done
checked=0
for pair in "$@"; do
  program_name=${pair%%=*} program=${pair#*=}
  for row in "${!writes[@]}"; do
    [ "${row%%-*}" = "$program_name" ] || continue
    read -r kind arguments <<<"${writes[$row]}"
    read -ra words <<<"$arguments"
    [ "$kind" = nested ] && $light && continue
    checked=$((checked + 1))
    case $program_name in
      vostpack | vosttalk) ;;
      *)
        place="$scratch/run/$nested"
        [ "$kind" = file ] && place+="/${names[-1]}"
        run "$row" "$program" "${kind/nested/folder}" "${names[0]}" "$place" 0 "${words[@]}"
        continue
        ;;
    esac
    for name in "${names[@]}"; do
      expected=0
      [ "$kind" = entry ] && [[ $spelled != *" $name "* ]] && expected=1
      # A file's place is in a folder of the same name: the name is both folder and file.
      place="$scratch/run/$name"
      [ "$kind" = file ] && place+="/$name"
      run "$row" "$program" "$kind" "$name" "$place" "$expected" "${words[@]}"
    done
  done
done
echo "$checked command lines checked with ${#names[@]} names, $failures failure(s)"
[ "$failures" -eq 0 ]
