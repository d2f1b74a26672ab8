#!/bin/bash
# Peak resident memory of each workload named (default: trees) under our runner, Lua 5.4 and, when it
# runs, the reference Squirrel 2.2.4 interpreter; prints the median of ROUNDS runs in MB. GNU time
# (Debian's `time`) measures; the reference under qemu-i386 counts the emulator's few MB too.
#   bench/squirrel/peak_memory.sh [NAME...]     environment: SQRUN, ROUNDS (3), VOST_SQ_REFERENCE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sqrun=${SQRUN:-$root/build/release/tools/sqrun/sqrun}
rounds=${ROUNDS:-3}
reference=${VOST_SQ_REFERENCE:-$root/../shared/tools/squirrel-2.2.4/sq}
names=("${@:-trees}")

[ -x "$sqrun" ] || { echo "no runner at $sqrun (build the target sqrun)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is not installed (apt-get install time)" >&2; exit 2; }
refrun=()
if [ -x "$reference" ]; then
  if "$reference" "$here/fib.nut" > /dev/null 2>&1 < /dev/null; then refrun=("$reference")
  elif command -v qemu-i386 > /dev/null; then refrun=(qemu-i386 "$reference"); fi
fi

peak_mb() { # command...: the run's peak resident set in MB
  /usr/bin/time -f %M "$@" 2>&1 > /dev/null < /dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

header="| work | ours MB | Lua 5.4 MB |"
[ ${#refrun[@]} -gt 0 ] && header+=" 2.2.4 MB${refrun[1]:+ (qemu)} |"
echo "$header"
echo "$header" | sed 's/[^|]/-/g'
for name in "${names[@]}"; do
  ours="" lua="" ref=""
  for ((r = 0; r < rounds; r++)); do
    ours+=" $(peak_mb "$sqrun" "$here/$name.nut")"
    lua+=" $(peak_mb lua5.4 "$here/$name.lua")"
    [ ${#refrun[@]} -gt 0 ] && ref+=" $(peak_mb "${refrun[@]}" "$here/$name.nut")"
  done
  row="| $name | $(echo "$ours" | median) | $(echo "$lua" | median) |"
  [ ${#refrun[@]} -gt 0 ] && row+=" $(echo "$ref" | median) |"
  echo "$row"
done
