#!/bin/bash
# Times each workload here (NAME.nut, NAME.lua) under our runner, Lua 5.4 and, when it runs, the
# reference Squirrel 2.2.4 interpreter (natively or through qemu-i386), as whole processes pinned
# to one core; prints the median process CPU time (user + system) of ROUNDS interleaved rounds.
#   bench/squirrel/compare.sh [SQRUN]     default SQRUN: build/release/tools/sqrun/sqrun
# Environment: ROUNDS (5), CORE (the last core this shell may use), BEFORE (a second runner to
# show beside, e.g. one built from an earlier commit), VOST_SQ_REFERENCE (the 2.2.4 interpreter; by
# default ../shared/tools/squirrel-2.2.4/sq beside the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sqrun=${1:-$root/build/release/tools/sqrun/sqrun}
rounds=${ROUNDS:-5}
core=${CORE:-$(taskset -pc $$ | sed 's/.*: //; s/.*[-,]//')}
reference=${VOST_SQ_REFERENCE:-$root/../shared/tools/squirrel-2.2.4/sq}
before=${BEFORE:-}

[ -x "$sqrun" ] || { echo "no runner at $sqrun (build the target sqrun)" >&2; exit 2; }
command -v lua5.4 > /dev/null || { echo "lua5.4 is not installed" >&2; exit 2; }
# The reference is a 32-bit program: where the kernel refuses it, user-mode emulation runs it (its
# times then include the emulation and only bound what 2.2.4 costs).
refrun=()
if [ -x "$reference" ]; then
  if "$reference" "$here/fib.nut" > /dev/null 2>&1 < /dev/null; then refrun=("$reference")
  elif command -v qemu-i386 > /dev/null; then refrun=(qemu-i386 "$reference"); fi
fi

# CPU milliseconds of one run; the run's first output line goes to the file named by $2.
cpu_ms() {
  local out=$1; shift
  local TIMEFORMAT='%3U %3S' t
  t=$( { time taskset -c "$core" "$@" > "$out" 2> /dev/null < /dev/null; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.1f", (p[1] + p[2]) * 1000 }'
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'core %s, %s rounds, load %s\n' "$core" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
header="| work | ours ms |"
[ -n "$before" ] && header+=" before ms |"
header+=" Lua 5.4 ms | ours / Lua |"
[ ${#refrun[@]} -gt 0 ] && header+=" 2.2.4 ms${refrun[1]:+ (qemu)} | ours / 2.2.4 |"
echo "$header"
echo "$header" | sed 's/[^|]/-/g'
for script in "$here"/*.nut; do
  name=$(basename "$script" .nut)
  declare -A times=()
  for ((r = 0; r < rounds; r++)); do
    times[ours]+=" $(cpu_ms "$tmp/ours" "$sqrun" "$script")"
    [ -n "$before" ] && times[before]+=" $(cpu_ms "$tmp/before" "$before" "$script")"
    times[lua]+=" $(cpu_ms "$tmp/lua" lua5.4 "$here/$name.lua")"
    [ ${#refrun[@]} -gt 0 ] && times[ref]+=" $(cpu_ms "$tmp/ref" "${refrun[@]}" "$script")"
  done
  for run in before ref; do  # every interpreter must print what Lua prints
    [ -f "$tmp/$run" ] && ! cmp -s <(head -1 "$tmp/$run") <(head -1 "$tmp/lua") && echo "$name: $run prints $(head -1 "$tmp/$run"), Lua $(head -1 "$tmp/lua")" >&2
  done
  cmp -s <(head -1 "$tmp/ours") <(head -1 "$tmp/lua") || { echo "$name: ours prints $(head -1 "$tmp/ours"), Lua $(head -1 "$tmp/lua")" >&2; exit 1; }
  ours=$(echo "${times[ours]}" | median)
  lua=$(echo "${times[lua]}" | median)
  row="| $name | $ours |"
  [ -n "$before" ] && row+=" $(echo "${times[before]}" | median) |"
  row+=" $lua | $(awk -v a="$ours" -v b="$lua" 'BEGIN { printf "%.2f", a / b }') |"
  if [ ${#refrun[@]} -gt 0 ]; then
    ref=$(echo "${times[ref]}" | median)
    row+=" $ref | $(awk -v a="$ours" -v b="$ref" 'BEGIN { printf "%.2f", a / b }') |"
  fi
  echo "$row"
  unset times
done
