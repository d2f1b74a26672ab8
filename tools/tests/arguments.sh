#!/bin/bash
# Every program's command line, from a fresh folder: `--help` anywhere prints the usage and exits
# 0, each refused command line names what it refuses on its first line of stderr, then prints the
# usage there and exits 2, and neither writes anything (in the folder it runs in, nor in the user
# folder).
#   arguments.sh NAME=PROGRAM...     the programs of the table this build made
set -u

# name: the command lines refused, one a line ('' alone: no arguments at all); "# WORD" after a
# line: the word its first line of stderr must name
declare -A refused=(
  [velmora_program]=$'--bogus # --bogus\n--frames # --frames\n--frames 0 # 0\n--frames abc # abc\n--frames 60 extra # extra\nmore --frames 10 # more\n--frames 30 --frames 40 # --frames\nSCRIPT_TOOL_EXECUTE --frames # --frames'
  [sqrun]=$'\'\'\n--bogus\n--check\na.nut b.nut\n--check dir a.nut # a.nut\n--check dir extra # extra'
  [vostpack]=$'\'\'\ndir\nbogus # bogus\nlist a b # b\nbogus a # bogus\nextract a.pak\ndir a b c # c\n--bogus dir a # --bogus'
  [vosttalk]=$'\'\'\nasm a.txt\nbogus a # bogus\nbogus # bogus\ndis a b c\n--bogus dis a'
  [vostscripteditor]=$'--bogus\n--block\n--seconds 0\n--seconds x\n--run\n--block \'\' # --block\n--request $(printf a%.0s {1..260}) # --request\n--run \'\' # --run'
  [makedemodata]=$'\'\'\n--base\nout --game\nout --bogus\nout other'
  [demopreview]=$'\'\'\ndata\ndata out more\n--bogus data out'
  [drawframe]=$'out # out\n--frames\n--frames -1 # -1\n--shot\n--bogus # --bogus\n--frames 30 --frames 40 # --frames'
  [movieframes]=$'\'\'\n--shots x\n--make\n--movie\n--bogus'
  [motiondemo]=$'out\n--frames 0\n--every x\n--shots\n--bogus'
  [framedemo]=$'out # out\n--frames\n--frames 1x # 1x\n--bogus # --bogus\n--frames 30 --frames 40 # --frames'
  [dialogsample]=$'\'\'\nshot.bmp 0 # "0"\nshot.bmp \'\' # word 2\nshot.bmp x\nshot.bmp 1 more\n--bogus shot.bmp'
  [transframes]=$'\'\'\nout --only\nout other\nout --bogus\nout --only \'\' # --only'
  [sceneframes]=$'\'\'\nout --size 640\nout --size 0 480\nout --size 2048 1 # 64\nout --size x y\nout --bogus\nout --size 99999 99999 # 99999'
  [cgframes]=$'\'\'\nout --size 640\nout --size 640 -1\nout --size 10 10 # 2048\nout --bogus\nout --size 99999 99999 # 99999'
  [scriptframedemo]=$'\'\'\nout --frames\nout --frames 0\nout --frames abc # abc\nout --frames 30 --frames 40 # --frames\nout --scene\nout --files\nout --data\nout other # other\nout --bogus # --bogus'
  [framerooms]=$'\'\'\nout --frames\nout --every 0\nout --bogus'
  [configscenedemo]=$'\'\'\nout other\nout --bogus'
  [msgwinframes]=$'\'\'\nout other\nout --bogus'
  [talkframes]=$'\'\'\nout --script\nout --files\nout --data\nout other\nout --bogus'
  [menuframes]=$'\'\'\nout --bogus'
  [menuscenes]=$'\'\'\nout --bogus'
  [choicedemo]=$'\'\'\nout --bogus'
  [cgfxframes]=$'\'\'\nout --bogus'
  [cgmanframes]=$'\'\'\nout other\nout --bogus'
  [atmosframes]=$'\'\'\nout --size 1\nout --size a b\nout --bogus\nout --size 99999 480 # 99999'
  [rollframes]=$'\'\'\nout --bogus'
  [battleframes]=$'\'\'\nout --bogus'
  [frontrun]=$'\'\'\nout --bogus'
  [storyrun]=$'\'\'\nout --bogus'
)

source "$(dirname "$0")/builtin_reading.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tool-arguments.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

# One run in an empty folder with a user folder of its own: its exit code and whether the usage
# came on the expected stream, and that nothing was written.
check() { # name program expected-exit stream(stdout|stderr) arguments...
  local name=$1 program=$2 expected=$3 stream=$4
  shift 4
  local folder="$scratch/run"
  rm -rf "$folder" && mkdir -p "$folder/home"
  (cd "$folder" && XDG_DATA_HOME="$folder/home" HOME="$folder/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     timeout 30 "$program" "$@" >"$scratch/stdout" 2>"$scratch/stderr")
  local code=$? problem=""
  [ "$code" -eq "$expected" ] || problem="exit $code, not $expected"
  local found
  find_line begins "usage: " "$scratch/$stream"
  [ -n "$found" ] || problem+="${problem:+; }no usage on $stream"
  if [ "$stream" = stderr ]; then
    local why=""
    IFS= read -r why <"$scratch/stderr"
    case "$why" in "usage: "*|"") problem+="${problem:+; }no reason above the usage" ;; esac
    [ -z "$named" ] || [[ "$why" == *"$named"* ]] || problem+="${problem:+; }\"$why\" does not name $named"
  fi
  local entries home_entries
  list_entries "$folder/home"
  home_entries=${#entries[@]}
  list_entries "$folder"
  [ "$home_entries" -eq 0 ] && [ "${entries[*]}" = home ] ||
    problem+="${problem:+; }wrote $(cd "$folder" && find . -mindepth 1 ! -path ./home | head -3 | tr '\n' ' ')"
  if [ -n "$problem" ]; then
    echo "FAIL $name $*: $problem"
    sed 's/^/  | /' "$scratch/stderr" | head -5
    failures=$((failures + 1))
  fi
}

# name: what its usage must say (its lines joined by blanks)
declare -A usage_says=(
  [velmora_program]='With SCRIPT_TOOL_EXECUTE as its first word other than --frames N'
)

for pair in "$@"; do
  name=${pair%%=*} program=${pair#*=}
  if [ -n "${usage_says[$name]+set}" ] &&
      ! (cd "$scratch" && "$program" --help 2>/dev/null) | tr '\n' ' ' | grep -qF "${usage_says[$name]}"; then
    echo "FAIL $name: the usage does not say \"${usage_says[$name]}\""
    failures=$((failures + 1))
  fi
  [ -n "${refused[$name]+set}" ] || { echo "FAIL $name: not in the table"; failures=$((failures + 1)); continue; }
  named=""
  check "$name" "$program" 0 stdout --help
  check "$name" "$program" 0 stdout -h
  # Help anywhere wins over a word refused before or after it.
  check "$name" "$program" 0 stdout --bogus --help
  check "$name" "$program" 0 stdout --help --bogus
  while IFS= read -r line; do
    named=""
    [[ "$line" == *" # "* ]] && named=${line##* # }
    if [ "$line" = "''" ]; then arguments=(); else eval "arguments=(${line% # *})"; fi
    check "$name" "$program" 2 stderr "${arguments[@]}"
  done <<<"${refused[$name]}"
done
echo "$# programs checked, $failures failure(s)"
[ "$failures" -eq 0 ]
