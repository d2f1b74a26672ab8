#!/bin/bash
# Where a program reads and writes, for every program that writes: a folder, a link or a FIFO
# where its file goes, the very file it reads (by another name) where its output goes, a plain file
# or a FIFO where its folder goes, a link or a folder where one of the files it writes into its
# folder goes, a place it may not write, and a folder or FIFO where a file it reads should be are
# refused with exit 1, naming the place, which is left as it was (a link's file unchanged, nothing
# beside it, nothing else written); a missing folder is made and the output written there. A
# file or folder it reads that is missing, or that is not what it reads, is refused so too. Each
# refusal begins with the program's name and gives the reason after the place.
#   output_places.sh NAME=PROGRAM...     the programs of the table this build made
set -u

# name (the program's, then "-" and anything): "KIND ARGUMENTS", @ standing for the place: KIND
# `file` for a file the program writes, `folder` for a folder it writes into, `folder-refused` for
# one whose full run is left to the program's own tests (the refusals alone run here), `input` for
# a file it reads, `input-folder` for a folder it reads.
declare -A writes=(
  [vosttalk]='file asm a.txt @'
  [vosttalk-dis]='file dis a.bin @'
  [vostpack]='file dir src @'
  [vostpack-file]='file file single.txt @'
  [vostpack-extract]='folder extract a.pak @'
  [movieframes]='file --make @'
  [drawframe]='file --frames 2 --shot @'
  [makedemodata]='folder-refused @'
  [makedemodata-base]='input data --base @'
  [makedemodata-installer]='folder-refused data --installer @'
  [makedemodata-game]='folder-refused data --game @'
  [vosttalk-source]='input asm @ out.bin'
  [vostpack-input]='input file @ out.pak'
  [sqrun]='input @'
  [movieframes-movie]='input --movie @'
  [vosttalk-script]='input dis @ out.txt'
  [drawframe-image]='input --frames 2 --image @'
  [scriptframedemo-scene]='input out --scene @'
  [talkframes-script]='input out --script @'
  [scriptframedemo-files]='input-folder out --files @'
  [scriptframedemo-data]='input-folder out --data @'
  [talkframes-files]='input-folder out --files @'
  [demopreview-data]='input-folder @ out'
  [vostpack-source]='input-folder dir @ out.pak'
  [demopreview]='folder pictures @'
  [transframes]='folder @ --only Trans_Fade'
  [sceneframes]='folder @'
  [cgframes]='folder @ --size 160 90'
  [atmosframes]='folder @ --size 160 90'
  [motiondemo]='folder --frames 2 --shots @'
  [scriptframedemo]='folder-refused @'
  [framerooms]='folder-refused @'
  [configscenedemo]='folder-refused @'
  [msgwinframes]='folder-refused @'
  [talkframes]='folder-refused @'
  [menuframes]='folder-refused @'
  [menuscenes]='folder-refused @'
  [choicedemo]='folder-refused @'
  [cgfxframes]='folder-refused @'
  [cgmanframes]='folder-refused @'
  [rollframes]='folder-refused @'
  [battleframes]='folder-refused @'
  [frontrun]='folder-refused @'
  [storyrun]='folder-refused @'
)
# name: the file it reads whose other name is given where its output goes (the same-file row)
declare -A reads=([vosttalk]=a.txt [vosttalk-dis]=a.bin [vostpack-file]=single.txt)
# Programs that write nothing but what a display lets them (dialogsample) or nothing at all
# (framedemo, sqrun, vostscripteditor, the game) are not in the table.

scratch=$(mktemp -d "${TMPDIR:-/tmp}/output-places.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home" HOME="$scratch/home"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A place no one may write into: a read-only folder, or where even the superuser may not make a
# file; "" when there is none.
readonly_folder=$scratch/read-only
mkdir -p "$readonly_folder" && chmod 555 "$readonly_folder"
if touch "$readonly_folder/probe" 2>/dev/null; then
  rm -f "$readonly_folder/probe"
  readonly_folder=""
  mkdir /sys/vost-probe 2>/dev/null && rmdir /sys/vost-probe || { [ -d /sys ] && readonly_folder=/sys; }
fi

# The inputs the programs read.
inputs=$scratch/inputs
source "$(dirname "$0")/tool_inputs.sh"
source "$(dirname "$0")/builtin_reading.sh"
make_tool_inputs "$inputs" "$@"

# One run with the place prepared as `how` says; its exit code, what it says and what the place
# holds afterwards checked.
run() { # name program kind how arguments...
  local name=$1 program=$2 kind=$3 how=$4
  shift 4
  local folder="$scratch/run" place expected=1 words=() named
  rm -rf "$folder" && cp -r "$inputs" "$folder"
  place="$folder/place"
  named=$place
  case $how in
    same) ln "$folder/${reads[$name]}" "$place" ;;
    link-inside) named=$place/$inner; mkdir -p "$(dirname "$named")" && printf 'kept\n' >"$folder/victim" &&
      ln -s "$folder/victim" "$named" ;;
    folder-inside) named=$place/$inner; mkdir -p "$named" ;;
    folder) mkdir "$place" ;;
    file) printf 'kept\n' >"$place" ;;
    link) printf 'kept\n' >"$folder/victim" && ln -s victim "$place" ;;
    fifo) mkfifo "$place" ;;
    absent) ;;
    unwritable) place="$readonly_folder/place" ;;
    missing) place="$folder/new/sub/place"; expected=0 ;;
  esac
  # The movie's format is chosen by its name.
  [ "$name" = movieframes ] && [ "$how" = missing ] && place+=.avi
  local entries before
  list_tree "$folder"
  before=("${entries[@]}")
  for word in "$@"; do words+=("${word//@/$place}"); done
  (cd "$folder" && timeout 300 "$program" "${words[@]}" >"$scratch/stdout" 2>"$scratch/stderr" </dev/null)
  local code=$? problem=""
  [ "$code" -eq "$expected" ] || problem="exit $code, not $expected"
  if [ "$expected" -eq 1 ]; then
    local found told
    find_line holds "${named#"$folder/"}" "$scratch/stderr"
    told=$found
    if [ -z "$told" ]; then
      problem+="${problem:+; }stderr does not name the place"
    else
      [[ $told == "${program##*/}: "* ]] || problem+="${problem:+; }the refusal does not begin with ${program##*/}:"
      case $told in *"cannot be read" | *"cannot be written" | *" not written" | *" not loaded" | *"${named#"$folder/"}")
        problem+="${problem:+; }the refusal gives no reason" ;;
      esac
    fi
    case $how in
      same) cmp -s "$place" "$inputs/${reads[$name]}" || problem+="${problem:+; }the file read was changed" ;;
      link-inside) [ -L "$named" ] && [ "$(cat "$folder/victim")" = kept ] || problem+="${problem:+; }the link or its file was changed" ;;
      folder-inside) [ -d "$named" ] && [ -z "$(ls -A "$named")" ] || problem+="${problem:+; }the folder was written into" ;;
      folder) [ -d "$place" ] && [ -z "$(ls -A "$place")" ] || problem+="${problem:+; }the folder was written into" ;;
      file) [ "$(cat "$place" 2>/dev/null)" = kept ] || problem+="${problem:+; }the file in the way was changed" ;;
      link) [ -L "$place" ] && [ "$(cat "$folder/victim")" = kept ] || problem+="${problem:+; }the link or its file was changed" ;;
      fifo) [ -p "$place" ] || problem+="${problem:+; }the FIFO was replaced" ;;
    esac
    local left=("$folder"/**/.~* "$folder"/**/~vost*)
    [ ${#left[@]} -eq 0 ] || problem+="${problem:+; }left ${left[*]#"$folder/"}"
    if [[ $kind == input* ]]; then
      list_tree "$folder"
      if [ "${entries[*]}" != "${before[*]}" ]; then
        local added
        list_added before
        problem+="${problem:+; }wrote ${added[*]:0:3}"
      fi
    fi
  elif [ "$kind" = file ]; then
    [ -f "$place" ] && [ -s "$place" ] || problem+="${problem:+; }nothing written to new/sub"
  else
    [ -n "$(ls -A "$place" 2>/dev/null)" ] || problem+="${problem:+; }nothing written to new/sub"
    # A file it writes there, for the rows that put something in its way.
    inner=$(cd "$place" 2>/dev/null && find . -type f ! -name '.~*' | LC_ALL=C sort | head -1)
    inner=${inner#./}
  fi
  if [ -n "$problem" ]; then
    fail "$name with $how where it writes: $problem"
    sed 's/^/  | /' "$scratch/stderr" | tail -4
  fi
}

checked=0
for pair in "$@"; do
  program_name=${pair%%=*} program=${pair#*=}
  for name in "${!writes[@]}"; do
    [ "${name%%-*}" = "$program_name" ] || continue
    read -r kind arguments <<<"${writes[$name]}"
    read -ra words <<<"$arguments"
    checked=$((checked + 1))
    if [ "$kind" = input ]; then
      places=(folder fifo absent)
    elif [ "$kind" = input-folder ]; then
      places=(file fifo absent)
    elif [ "$kind" = file ]; then
      places=(folder link fifo missing)
      [ -n "${reads[$name]+set}" ] && places+=(same)
    else
      places=(file fifo)
      inner=""
      [ "$kind" = folder ] && places+=(missing)
    fi
    [ -n "$readonly_folder" ] && [[ $kind != input* ]] && places+=(unwritable)
    for how in "${places[@]}"; do run "$name" "$program" "${kind%-refused}" "$how" "${words[@]}"; done
    # Set by the run into a missing folder: a file the program writes into its folder.
    if [ "$kind" = folder ] && [ -n "$inner" ]; then
      for how in link-inside folder-inside; do run "$name" "$program" "$kind" "$how" "${words[@]}"; done
    elif [ "$kind" = folder ]; then
      fail "$name wrote no file into a missing folder to put something in the way of"
    fi
  done
done
[ -n "$readonly_folder" ] || echo "note: no place this user may not write into; those cases were left out"
echo "$checked command lines checked, $failures failure(s)"
[ "$failures" -eq 0 ]
