#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for a set time (default 60 s):
#   fuzz/run.sh [seconds] [harness...]
# A crash leaves its input as build/fuzz/crash-*; turn it into a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-dev
fi
[ -f build/fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja >/dev/null
cmake --build build/fuzz
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=($(cd build/fuzz && ls *Fuzz))
for h in "${harnesses[@]}"; do
  mkdir -p "build/fuzz/corpus-$h"
  echo "== $h for ${seconds}s"
  (cd build/fuzz && "./$h" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
      -artifact_prefix="crash-$h-" "corpus-$h" 2>&1 | grep -E "^#[0-9]+ +DONE|ERROR|SUMMARY|Done" || true)
done
ls build/fuzz/crash-* 2>/dev/null && { echo "findings above"; exit 1; } || echo "no findings"
