#!/usr/bin/env bash
# packaging/build-package.sh BUILD_DIR OUT_DIR [cmake options...]
# Builds the Release configuration in BUILD_DIR and leaves exactly one
# velarin_<version>_<arch>.deb in OUT_DIR (older ones there are removed).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1") out=$(realpath -m "$2")
shift 2
# dpkg-buildflags maps the current folder to "." in the debugging paths.
cd "$src"

# Debian's hardening flags (stack protector, fortified calls, read-only
# relocations, immediate binding); the compiler makes a PIE by default.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Debian keeps the programs of section games in /usr/games.
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
      -DBUILD_TESTING=OFF -DVELARIN_BENCH=OFF \
      "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "$@" >/dev/null
# Only what the package holds; the picture generator is not installed.
cmake --build "$build" -j"$(nproc)" --target velarin velarin_docs
rm -f "$build"/velarin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

mkdir -p "$out"
rm -f "$out"/velarin_*.deb
debs=("$build"/velarin_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "expected one package in $build, found: ${debs[*]}" >&2
    exit 1
fi
cp "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"
