#!/usr/bin/env bash
# ./run.sh          installs what is missing, builds and starts velarin
# ./run.sh test     installs what is missing, builds and runs every test:
#                   the plain build, the sanitizer build and the results-file fuzzer
# ./run.sh package  installs what is missing, builds the Release configuration
#                   and writes dist/velarin_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
case "$mode" in
run | test | package) ;;
*)
    echo "usage: ./run.sh [test|package]" >&2
    exit 2
    ;;
esac

# What building and running need (the translation tools and their CMake
# functions; Qt's own Russian texts for its dialogs); the package needs dpkg-shlibdeps (dpkg-dev)
# and file; the tests need the rest as well.
packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libjpeg62-turbo-dev libboost-dev
          libsqlite3-dev libsqlitecpp-dev libsodium-dev libbotan-2-dev
          fonts-liberation qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
if [ "$mode" != run ]; then
    packages+=(dpkg-dev file)
fi
if [ "$mode" = test ]; then
    packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils faketime imagemagick
               clang libclang-rt-14-dev libx11-dev python3 lintian appstream desktop-file-utils
               at-spi2-core python3-pyatspi dbus qt6-gtk-platformtheme gnome-themes-extra
               orca speech-dispatcher openbox strace)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

jobs=$(nproc)
build() {  # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}

case "$mode" in
run)
    # Neither the tests nor the benchmarks: their libraries are not installed.
    build build -DBUILD_TESTING=OFF -DVELARIN_BENCH=OFF
    exec ./build/velarin
    ;;
test)
    build build -DBUILD_TESTING=ON -DVELARIN_BENCH=ON
    ctest --test-dir build --output-on-failure -j"$jobs"
    build build-asan -DVELARIN_SANITIZE=ON -DVELARIN_BENCH=OFF -DBUILD_TESTING=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j"$jobs"
    if [ -x tests/fuzz/run-fuzz.sh ] && command -v clang++ >/dev/null; then
        tests/fuzz/run-fuzz.sh 60
    fi
    ;;
package)
    packaging/build-package.sh build-package dist
    ;;
esac
