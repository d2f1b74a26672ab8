#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for a set time (default 60 s):
#   fuzz/run.sh [seconds] [harness...]
# FUZZ_JOBS=N runs up to N harnesses at once (at low priority). Each harness starts from its
# seed corpus (fuzz/seeds.sh) and its dictionary in fuzz/dict.
# A finding (a crash, a leak, a timeout, running out of memory) leaves its input as
# build/fuzz/findings/HARNESS-KIND-*; turn it into a regression test. An input that was merely slow
# (libFuzzer's slow-unit-*, common on a loaded machine) is named, not counted as a finding.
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

seeds=build/fuzz/seeds
fuzz/seeds.sh build/fuzz/SeedMaker "$seeds"

run_one() {
  local h=$1
  mkdir -p "build/fuzz/corpus-$h" "$seeds/$h" build/fuzz/findings
  local dict=()
  [ -f "fuzz/dict/$h.dict" ] && dict=(-dict="$PWD/fuzz/dict/$h.dict")
  # An Ogg Vorbis stream's headers alone take a few KB.
  local maxLength=4096
  [ "$h" = OggFileFuzz ] && maxLength=32768
  (cd build/fuzz && nice -n 10 "./$h" "${dict[@]}" -max_total_time="$seconds" -max_len=$maxLength -rss_limit_mb=2048 \
      -artifact_prefix="findings/$h-" "corpus-$h" "seeds/$h" 2>&1 | grep -E "^#[0-9]+[[:space:]]+DONE|ERROR|SUMMARY" |
      sed "s/^/$h: /" || true)
}
# The files the harnesses hand to their readers (fuzz/ScratchPath.h) go when the run ends.
trap 'rm -f build/fuzz/*-scratch-*' EXIT

harnesses=("$@")
# Every harness the build made (the corpus folders beside them are not harnesses).
[ ${#harnesses[@]} -gt 0 ] || harnesses=($(cd build/fuzz && find . -maxdepth 1 -type f -perm -u+x -name '*Fuzz' -printf '%f\n' | sort))
jobs=${FUZZ_JOBS:-1}
echo "== ${harnesses[*]} for ${seconds}s each, $jobs at a time"
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$h" &
done
wait
slow=(build/fuzz/findings/*-slow-unit-*)
[ -e "${slow[0]}" ] && printf 'slow, not a finding: %s\n' "${slow[@]}"
findings=()
for kind in crash leak timeout oom; do
  for file in build/fuzz/findings/*-"$kind"-*; do
    [ -e "$file" ] && findings+=("$file")
  done
done
[ ${#findings[@]} -eq 0 ] || { printf '%s\n' "${findings[@]}"; echo "findings above"; exit 1; }
echo "no findings"
