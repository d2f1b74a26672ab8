#!/usr/bin/env bash
# Runs each fuzz harness built with the plain driver once over its seed corpus, each in a scratch
# folder of its own (harnesses write their files into the working folder); fails on the first
# harness that fails.
#   fuzz/once.sh <build folder of the harnesses>
set -euo pipefail
built=$(realpath "$1")
fuzz=$(dirname "$(realpath "$0")")
"$fuzz/seeds.sh" "$built/SeedMaker" "$built/seeds"
for harness in "$built"/*Fuzz; do
  [ -f "$harness" ] || continue
  name=$(basename "$harness")
  rm -rf "$built/$name.run" && mkdir -p "$built/$name.run"
  (cd "$built/$name.run" && "$harness" "$built/seeds/$name")
done
