#!/bin/bash
# Runs the programs order_programs.nut writes under our runner and under the reference Squirrel
# 2.2.4 interpreter (natively or through qemu-i386) and counts those whose outputs differ; the
# first differences are shown, and every differing program is kept when KEEP names a folder.
#   platform/squirrel/tests/differential/compare_order.sh SQRUN [COUNT] [FIRST]
# Environment: VOST_SQ_REFERENCE (the 2.2.4 interpreter; by default
# ../shared/tools/squirrel-2.2.4/sq beside the checkout), JOBS (2), KEEP.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
sqrun=${1:?usage: compare_order.sh SQRUN [COUNT] [FIRST]}
count=${2:-1000}
first=${3:-1}
reference=${VOST_SQ_REFERENCE:-$root/../shared/tools/squirrel-2.2.4/sq}
[ -x "$sqrun" ] || { echo "no runner at $sqrun" >&2; exit 2; }
[ -x "$reference" ] || { echo "no reference interpreter at $reference" >&2; exit 2; }
refrun="$reference"
if ! "$reference" /dev/null > /dev/null 2>&1 < /dev/null; then
  command -v qemu-i386 > /dev/null || { echo "the reference does not run here and qemu-i386 is missing" >&2; exit 2; }
  refrun="qemu-i386 $reference"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-order.XXXXXX")
trap 'rm -rf "$work"' EXIT
{ echo "local first = $first, count = $count"; cat "$here/order_programs.nut"; } > "$work/generate.nut"
"$sqrun" "$work/generate.nut" | awk -v dir="$work" '/^#### / { file = dir "/p" $2 ".nut"; next } { print > file }'

# One program: its outputs (standard output and error together) under both; prints its name when they differ.
run_one() {
  local p=$1
  timeout 20 "$2" "$p" > "$p.ours" 2>&1 < /dev/null || true
  timeout 60 $3 "$p" 2>&1 < /dev/null | grep -v '^Error \[' > "$p.ref" || true
  cmp -s "$p.ours" "$p.ref" || echo "$p"
}
export -f run_one
ls "$work"/p*.nut | xargs -P "${JOBS:-2}" -I{} bash -c 'run_one "$@"' _ {} "$sqrun" "$refrun" | sort -V > "$work/differ"

differ=$(wc -l < "$work/differ")
echo "$count programs, $differ differ"
head -3 "$work/differ" | while read -r p; do
  echo "== $(basename "$p")"
  diff "$p.ref" "$p.ours" | head -10 || true
done
if [ -n "${KEEP:-}" ] && [ "$differ" -gt 0 ]; then
  mkdir -p "$KEEP"
  while read -r p; do cp "$p" "$p.ref" "$p.ours" "$KEEP/"; done < "$work/differ"
fi
[ "$differ" -eq 0 ]
