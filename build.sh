#!/usr/bin/env bash
# Builds and runs Velmora (`./build.sh run`) or builds and runs every test (`./build.sh test`,
# once with sanitizers and once optimised).
# Installs what is missing from Debian's packages first; rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"

# What every build needs: the compilers and tools, the libraries the platform layer, the framework
# and the demo data's tools link to, and the game's Japanese fonts.
packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libsdl2-dev libfreetype-dev libfontconfig-dev zlib1g-dev libdeflate-dev libvorbis-dev libogg-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
)
# The run command's build has the benchmarks; the OpenGL comparison needs GLVND's OpenGL and EGL
# and Mesa's software driver, the script engine's comparison Lua 5.4 (bench/squirrel/compare.sh).
run_packages=(libbenchmark-dev libopengl-dev libegl-dev libgl1-mesa-dri lua5.4)
# The test command's builds have the tests, the style checks (clang-tidy), the launchers' desktop
# file checks and an X server of the display tests' own (Xvfb); its optimised build compiles the
# benchmarks (not run), the OpenGL comparison among them.
test_packages=(libgtest-dev libgmock-dev clang-tidy desktop-file-utils xvfb libbenchmark-dev libopengl-dev libegl-dev)

install_missing() { # package...
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Configures anew when the folder has no build yet or was configured with other options.
configure_and_build() { # dir, cmake options...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/vost-options" 2>/dev/null)" != "$*" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
    printf '%s' "$*" > "$dir/vost-options"
  fi
  cmake --build "$dir"
}

# The test programs whose code starts threads, built and run again under ThreadSanitizer. Each
# folder says which where it makes its test entries (vost_threaded_tests, cmake/Vost.cmake): those
# entries carry the label `threads`, and the target `threaded_tests` builds their programs.
run_threaded_tests() {
  [ -f build/tsan/build.ninja ] || cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVOST_SANITIZE=thread -DVOST_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
  cmake --build build/tsan --target threaded_tests
  # The suppressions' path quoted: the sanitizer splits its options at blanks.
  TSAN_OPTIONS="halt_on_error=1 history_size=7 suppressions=\"$PWD/cmake/tsan.supp\"" \
    ctest --test-dir build/tsan --output-on-failure -j "$test_jobs" -L '^threads$'
}

# A sample update distribution beside the game folder (docs/installer.md walks through it): setup
# and the installer, their settings in Shift-JIS naming the pictures makedemodata drew there, and
# the update's files in update/.
lay_out_distribution() { # folder
  local dist=$1
  mkdir -p "$dist/cfg" "$dist/update/doc"
  for program in setup/main/setup installer/main/installer; do
    cmp -s "build/release/$program" "$dist/${program##*/}" || cp "build/release/$program" "$dist/"
  done
  printf '%s\r\n' "AppName VelmoraDemo" "Message1 のアップデートを行います。" "Message2 よろしいですか？" \
    "DiskDirectory update" "GameExecute Velmora" "GameUninstall uninstall" "InstallExecute installer" \
    "DialogBitmap finish.bmp" "InstallBitmap1 install1.bmp" "InstallBitmapPer1 0" |
    iconv -f UTF-8 -t CP932 > "$dist/cfg/init.ini"
  printf 'Installed by the sample update.\n' > "$dist/update/doc/update.txt"
}

# One test more than cores: the game's tests wait on its frame pacing and on the programs they start,
# and a core would stand idle meanwhile (on two cores the sanitized tests took 645 s instead of 692).
test_jobs=$(($(nproc) + 1))
# Compiler cache hits survive a checkout in another folder.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DVOST_TESTS=OFF
    # The game folder: the demo game's data (settings kept from demo/cfg/init.ini), written loose
    # into build/release/demodata and packed into the game folder, an archive a top folder; and
    # the game, which runs in its own folder and reads cfg\init.ini there. Unchanged files stay.
    game=$PWD/build/release/Velmora
    build/release/tools/demodata/program/makedemodata build/release/demodata --base demo/cfg/init.ini \
      --game "$game" --installer build/release/Velmora-update >/dev/null
    cmp -s build/release/game/main/Velmora "$game/Velmora" || cp build/release/game/main/Velmora "$game/Velmora"
    lay_out_distribution build/release/Velmora-update
    cd "$game"
    # Without a display the game runs on SDL's dummy drivers.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    fi
    exec ./Velmora "${@:2}"
    ;;
  test)
    install_missing "${test_packages[@]}"
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DVOST_SANITIZE=ON -DVOST_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/test --output-on-failure -j "$test_jobs" "${@:2}"
    # The same tests optimised: a test that passes only with the sanitizers' allocator fails here.
    # The benchmarks are compiled here too, so that none breaks unseen.
    configure_and_build build/optimised -DCMAKE_BUILD_TYPE=Release -DVOST_BENCH=ON
    ctest --test-dir build/optimised --output-on-failure -j "$test_jobs" "${@:2}"
    # The threaded programs once more under ThreadSanitizer, when every test was asked for.
    if [ $# -le 1 ]; then run_threaded_tests; fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
