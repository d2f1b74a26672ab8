#!/bin/bash
# What a program reads and what it writes, for every program that reads a file or folder and
# writes beside it: an output that is the input (another spelling of its name, the input named
# through a link, a hard link of it), an output inside a folder the program reads, and a folder
# the program fills as its own that holds a folder it reads are refused with exit 1, naming the
# output as given, and the input is left as it was, nothing written. Then what each program does
# around its inputs and outputs: only its own frames removed, a failed run leaving no folder it
# made, a FIFO among one's own files named, a movie read once --make has written it.
#   input_outputs.sh NAME=PROGRAM...     the programs this build made
set -u

# name (the program's, then "-" and anything): "KIND ARGUMENTS", I standing for the input and O
# for the output. KIND `file`: the input is a file (in.bmp, in.avi or in.pak, as the row's own
# input below), O the file written, or a folder (`folder-entry`) into which the program writes a
# file named as the input; `folder`: the input is a folder (mine, holding mine/a.txt), O the
# folder the program fills.
declare -A rows=(
  [drawframe]='file --frames 2 --image I --shot O'
  [movieframes]='file --movie I --shots O'
  [vostpack-extract]='folder-entry extract I O'
  [talkframes]='folder O --files I'
  [scriptframedemo]='folder O --files I'
  [makedemodata]='folder I --game O'
  [demopreview]='folder I O'
)
# name: the input of a `file` row, and what the program adds to O in the name of the file it writes
declare -A input=([drawframe]=in.bmp [movieframes]=in.avi [vostpack-extract]=in.pak)
declare -A suffix=([movieframes]=-1.bmp)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/input-outputs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home" HOME="$scratch/home"
source "$(dirname "$0")/builtin_reading.sh"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
declare -A program=()
for pair in "$@"; do program[${pair%%=*}]=${pair#*=}; done

# The inputs: a picture, a movie and an archive of one file named as the archive (in.pak, made by
# packing a folder holding in.pak), each made by the program that reads it when built.
inputs=$scratch/inputs
mkdir -p "$inputs/mine" "$inputs/packed" && printf 'a\n' >"$inputs/mine/a.txt" && printf 'entry\n' >"$inputs/packed/in.pak"
[ -n "${program[drawframe]-}" ] && (cd "$inputs" && "${program[drawframe]}" --frames 2 --shot in.bmp >/dev/null 2>&1)
[ -n "${program[movieframes]-}" ] && (cd "$inputs" && "${program[movieframes]}" --make in.avi >/dev/null 2>&1)
[ -n "${program[vostpack]-}" ] && (cd "$inputs" && "${program[vostpack]}" dir packed in.pak >/dev/null)

# Every name below `folder` with its inode, size, time and kind, into `contents`: a file replaced
# (renamed over), written into or added shows.
read_tree() { # folder
  contents=$(find "$1" -printf '%P %i %s %T@ %y %l\n' | LC_ALL=C sort)
}

# One run, the input and output placed as `how` says: refused with exit 1, the output named as
# given, the input kept and nothing written.
run() { # name program kind how arguments...
  local name=$1 path=$2 kind=$3 how=$4
  shift 4
  local folder=$scratch/run in out named words=() word
  rm -rf "$folder" && cp -r "$inputs" "$folder"
  if [ "$kind" = folder ]; then
    in=mine
    case $how in
      same) out=./mine/ ;;
      link) ln -s mine "$folder/alias"; out=alias ;;
      inside) out=mine/out ;;
      inside-link) ln -s mine "$folder/alias"; out=alias/out ;;
      holds) mkdir "$folder/out" && mv "$folder/mine" "$folder/out/"; in=out/mine out=out ;;
    esac
    named=$out
  else
    # The file the program writes (`named`): the input by another spelling, the file a link named
    # as the input leads to, or a hard link of the input. A `file` row writes O and what the row
    # adds to it; a `folder-entry` row writes the archive's entry, named as the archive, into O.
    local suffix=${suffix[$name]-} real=${input[$name]}
    in=$real
    case $how in
      same) named=../run/$real ;;
      link) named=shot-1.bmp; [ "$kind" = folder-entry ] && named=$real
        [ "$named" = "$real" ] || mv "$folder/$real" "$folder/$named"
        in=alias.${real##*.} && ln -s "$named" "$folder/$in" ;;
      hard) named=copy-1.bmp; [ "$kind" = folder-entry ] && mkdir "$folder/o" && named=o/$real
        ln "$folder/$real" "$folder/$named" ;;
    esac
    out=${named%"$suffix"}
    if [ "$kind" = folder-entry ]; then out=.; [[ $named == */* ]] && out=${named%/*}; fi
  fi
  for word in "$@"; do word=${word//I/$in}; words+=("${word//O/$out}"); done
  local before after
  read_tree "$folder" && before=$contents
  (cd "$folder" && timeout 120 "$path" "${words[@]}" >"$scratch/stdout" 2>"$scratch/stderr" </dev/null)
  local code=$? problem=""
  [ "$code" -eq 1 ] || problem="exit $code, not 1"
  # Named as given (an archive's entry after the entry).
  find_line holds "$named: " "$scratch/stderr"
  [[ $found == "${path##*/}: "* ]] || problem+="${problem:+; }stderr has no line ${path##*/}: ...$named: ..."
  read_tree "$folder" && after=$contents
  [ "$before" = "$after" ] || problem+="${problem:+; }the files there changed"
  if [ -n "$problem" ]; then
    fail "$name, the output $how the input: $problem"
    sed 's/^/  | /' "$scratch/stderr" | tail -3
  fi
}

checked=0
for name in "${!rows[@]}"; do
  path=${program[${name%%-*}]-}
  [ -n "$path" ] || continue
  read -r kind arguments <<<"${rows[$name]}"
  read -ra words <<<"$arguments"
  case $kind in
    folder) hows=(same link inside inside-link holds) ;;
    *) hows=(same link hard) ;;
  esac
  # A movie plays for its length each run: once by a link, once by a hard link.
  [ "$name" = movieframes ] && hows=(link hard)
  for how in "${hows[@]}"; do
    run "$name" "$path" "$kind" "$how" "${words[@]}"
    checked=$((checked + 1))
  done
done

# In a fresh folder of its own: `expect CODE WHAT COMMAND...`, its output in $scratch/out.
fresh=$scratch/fresh
expect() { # code what program arguments...
  local code=$1 what=$2
  shift 2
  (cd "$fresh" && timeout 300 "$@" >"$scratch/out" 2>&1 </dev/null)
  local got=$?
  [ "$got" -eq "$code" ] || { fail "$what: exit $got, not $code"; sed 's/^/  | /' "$scratch/out" | tail -3; }
  checked=$((checked + 1))
}
# `said TEXT WHAT`: the last run printed a line beginning with TEXT.
said() { find_line begins "$1" "$scratch/out"; [ -n "$found" ] || fail "$2: no line begins \"$1\""; }
rm -rf "$fresh" && mkdir -p "$fresh"

if [ -n "${program[drawframe]-}" ]; then
  # A file that is no picture fails the run before the shot is written, and is named as given.
  printf 'not a picture\n' >"$fresh/afile"
  expect 1 "drawframe --image afile" "${program[drawframe]}" --frames 2 --image afile --shot shot.bmp
  [ ! -e "$fresh/shot.bmp" ] || fail "drawframe --image afile wrote the shot"
  said "drawframe: afile: cannot be loaded" "drawframe --image afile"
fi

if [ -n "${program[movieframes]-}" ]; then
  # The movie --make writes is read once written, in a fresh folder.
  expect 0 "movieframes --make m.avi --movie m.avi --shots out/m" "${program[movieframes]}" --make m.avi --movie m.avi --shots out/m
  list_entries "$fresh/out"
  [ "${entries[*]}" = "m-1.bmp m-2.bmp m-3.bmp" ] || fail "movieframes --make m.avi --movie m.avi wrote out/: ${entries[*]}"
  # A movie that is not there is named as given; one that cannot be played leaves no folder the
  # run made for its shots.
  expect 1 "movieframes --movie nosuch.avi" "${program[movieframes]}" --movie nosuch.avi
  said "movieframes: nosuch.avi: cannot be read" "movieframes --movie nosuch.avi"
  printf 'not a movie\n' >"$fresh/bad.avi"
  expect 1 "movieframes --movie bad.avi" "${program[movieframes]}" --movie bad.avi --shots new/sub/m
  [ ! -e "$fresh/new" ] || fail "movieframes --movie bad.avi left the folders it made: new"
fi

if [ -n "${program[vostpack]-}" ]; then
  # An archive whose entries are all damaged: none written, and the folders made for them gone.
  mkdir -p "$fresh/damaged" && printf 'a damaged entry\n' >"$fresh/damaged/a.txt"
  (cd "$fresh" && "${program[vostpack]}" dir damaged damaged.pak >/dev/null && "${program[vostpack]}" list damaged.pak >"$scratch/list")
  read -r offset size _ < <(tail -1 "$scratch/list")
  printf '%*s' "$size" '' | tr ' ' z | dd of="$fresh/damaged.pak" bs=1 seek="$offset" conv=notrunc status=none
  expect 1 "vostpack extract of a damaged archive" "${program[vostpack]}" extract damaged.pak new/sub
  [ ! -e "$fresh/new" ] || fail "vostpack extract of a damaged archive left the folders it made: new"
fi

if [ -n "${program[talkframes]-}" ]; then
  # A FIFO among one's own files is named, not skipped; drawn data that is none is named as given.
  mkdir -p "$fresh/own" && mkfifo "$fresh/own/pipe"
  expect 1 "talkframes --files with a FIFO" "${program[talkframes]}" talk --files own
  said "talkframes: own/pipe: is a FIFO, not a file" "talkframes --files with a FIFO"
  [ ! -e "$fresh/talk" ] || fail "talkframes --files with a FIFO wrote talk"
  mkdir -p "$fresh/empty"
  expect 1 "talkframes --data empty" "${program[talkframes]}" talk --data empty
  said "talkframes: empty: holds no demo data" "talkframes --data empty"
fi

if [ -n "${program[scriptframedemo]-}" ] && [ -n "${VOST_DRAWN_DEMO_DATA-}" ]; then
  # A scene with an error leaves none of the folders the run made.
  printf 'function scene() {\n  local x = ;\n}\n' >"$fresh/broken.nut"
  expect 1 "scriptframedemo --scene broken.nut" "${program[scriptframedemo]}" new/sub/out --data "$VOST_DRAWN_DEMO_DATA" --scene broken.nut
  [ ! -e "$fresh/new" ] || fail "scriptframedemo with a broken scene left the folders it made: new"
fi

echo "$checked cases checked, $failures failure(s)"
[ "$failures" -eq 0 ]
