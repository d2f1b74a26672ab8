#!/usr/bin/env bash
# Makes the seed corpus of every fuzz harness, one folder each under FOLDER: archives, blocks,
# records, pictures and sound files made by the project's writers (SeedMaker), the player's files
# and talk records of the demo's scenario scripts, the demo's settings, the script tests' scripts,
# and the seeds kept in fuzz/seeds (texts, and inputs the fuzzers found).
#   fuzz/seeds.sh <SeedMaker> <folder>
set -euo pipefail
seedMaker=$(realpath "$1")
seeds=$(realpath -m "$2")
cd "$(dirname "$0")/.."
rm -rf "$seeds"
"$seedMaker" "$seeds" demo
mkdir -p "$seeds/ScriptReaderFuzz" "$seeds/SquirrelCompilerFuzz" "$seeds/SquirrelRunFuzz"
cp demo/cfg/init.ini "$seeds/ScriptReaderFuzz/"
printf 'AppName Demo // comment\r\nList a,b\tc, "d e"\r\n\r\n FPS 30\r\n' >"$seeds/ScriptReaderFuzz/tokens.txt"
cp platform/squirrel/tests/scripts/*.nut "$seeds/SquirrelCompilerFuzz/"
cp platform/squirrel/tests/scripts/*.nut "$seeds/SquirrelRunFuzz/"
# The demo data's layout and list files behind their mode byte.
for folder in fuzz/seeds/*/; do
  mkdir -p "$seeds/$(basename "$folder")"
  cp "$folder"* "$seeds/$(basename "$folder")/"
done
