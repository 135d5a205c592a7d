#!/usr/bin/env bash
# Sets up a Debian machine for Tolva, builds it and then runs it or its tests.
#   tools/setup.sh run [arguments...]   build and start the tutor
#   tools/setup.sh test                 build and run every test
#   tools/setup.sh test-sanitize        build the tests with ASan and UBSan and run them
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
  g++ cmake ninja-build pkg-config ccache
  libsdl2-dev zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libminizip-dev
  libogg-dev libvorbis-dev libmpg123-dev libcairo2-dev librsvg2-dev libcups2-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev lua5.1 xkb-data x11proto-dev libx11-dev libxdamage-dev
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

case "$mode" in
  run)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/tolva "$@"
    ;;
  test)
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  test-sanitize)
    # Only what the tests run is built (the program and the other tools are
    # left out of sanitizer builds); line tables are all the reports need.
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DTOLVA_SANITIZE=ON -DTOLVA_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: tools/setup.sh run|test|test-sanitize" >&2
    exit 2
    ;;
esac
