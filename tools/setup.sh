#!/usr/bin/env bash
# Sets up a Debian machine for Tolva, builds it and then runs it or its tests.
#   tools/setup.sh run [arguments...]   build and start the tutor
#   tools/setup.sh test                 build and run every test
#   tools/setup.sh test-sanitize        build the tests with ASan and UBSan and run them
#   tools/setup.sh bench [name...] [-- arguments...]
#                                       build the benchmarks and run them all, or
#                                       the named ones, passing the arguments on
#
# Compilations go through ccache (its cache is ~/.cache/ccache unless
# CCACHE_DIR says otherwise), so a second build of the same sources, in this
# checkout or after a fresh clone to the same place, mostly comes from the
# cache. Every test has a time limit (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
[ $# -gt 0 ] && shift

packages=(
  g++ cmake ninja-build pkg-config ccache lld  # lld: the linker (CMakeLists.txt)
  libsdl2-dev zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libminizip-dev
  libogg-dev libvorbis-dev libmpg123-dev libcairo2-dev librsvg2-dev libcups2-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev lua5.1 xkb-data x11proto-dev libx11-dev libxext-dev libxdamage-dev
  fonts-dejavu-core fonts-liberation2 fonts-open-sans fonts-cantarell fontconfig  # fc-match: the build checks the art's font families
  espeak-ng sox vorbis-tools fluidsynth fluid-soundfont-gm midicsv libxml2-utils wamerican wspanish hunspell hunspell-en-us hunspell-es
  xvfb xauth
  cups-daemon cups-client poppler-utils qpdf  # the printing tests' own scheduler and PDF readers
  libxtst-dev  # the walks (tests/e2e) send their keys and clicks through XTest
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The compiler cache sees paths below the checkout relative to the build
# folder, and not the build folder itself, so the normal and the sanitizer
# build (whose tests' own code is compiled alike) and other clones share
# their objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

jobs=${TOLVA_JOBS:-$(nproc)}  # TOLVA_JOBS caps the parallel jobs on a shared machine
launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${launchers[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
# Runs the tests of a build folder with a temporary folder of their own as
# TMPDIR, removed afterwards with whatever a test that crashed or ran out of
# time left in it. One test more than cores runs at a time: the walks of
# tests/e2e, which start first, keep less than half a core busy each.
run_tests() {
  local dir=$1; shift
  test_temp=$(mktemp -d "${TMPDIR:-/tmp}/tolva-tests.XXXXXX")
  trap 'chmod -R u+rwx "$test_temp" 2>/dev/null; rm -rf "$test_temp"' EXIT
  TMPDIR=$test_temp "$@" ctest --test-dir "$dir" --output-on-failure -j $((jobs + 1))
}

case "$mode" in
  run)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/tolva "$@"
    ;;
  test)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build env
    ;;
  test-sanitize)
    # Only what the tests run is built (the program and the other tools are
    # left out of sanitizer builds), of the same build type as build/: the
    # tests' own code is compiled as there, and comes from the cache. The
    # tests read build/'s staged assets, made there first if need be.
    cmake -S . -B build -G Ninja "${launchers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target tolva_assets
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVA_SANITIZE=ON -DTOLVA_BUILD_BENCH=OFF \
      -DTOLVA_ASSETS_FROM="$PWD/build"
    run_tests build-sanitize env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    ;;
  bench)
    names=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
      names+=("$1")
      shift
    done
    [ $# -gt 0 ] && shift
    cmake -S . -B build -G Ninja "${launchers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    if [ ${#names[@]} -eq 0 ]; then
      cmake --build build -j "$jobs" --target benchmarks
      for program in build/bench/*_bench; do
        names+=("$(basename "$program")")
      done
    else
      cmake --build build -j "$jobs" --target "${names[@]}"
    fi
    for name in "${names[@]}"; do
      echo "== $name"
      build/bench/"$name" "$@"
    done
    ;;
  *)
    echo "usage: tools/setup.sh run|test|test-sanitize|bench" >&2
    exit 2
    ;;
esac
