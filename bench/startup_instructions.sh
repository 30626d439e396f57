#!/usr/bin/env bash
# bench/startup_instructions.sh [BUILD_DIR] [RUNS]
# Counts the instructions velarin executes from its first one (the dynamic
# linker's) until its first frame is painted and handed to the X server, and
# the same for a minimal Qt Widgets program, in alternating runs under
# callgrind on one Xvfb server; prints the medians and their ratio.
# Unlike a clock, the count does not move when other programs load the
# machine, so two builds can be compared on a busy two-core box.
#
# "Painted and handed over" is the return of Qt's first
# QWidgetRepaintManager::paintAndFlush(): callgrind writes the counts up to
# there into part 1 of its profile, and the program is then ended.
# STARTUP_PROFILES=DIR keeps the profiles (velarin-N.callgrind and
# floor-N.callgrind) for
# callgrind_annotate or bench/startup_features.py.
# Needs: valgrind; cmake --build BUILD_DIR --target velarin velarin_startup_floor
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}

if [ -z "${STARTUP_UNDER_X:-}" ]; then
    STARTUP_UNDER_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs"
fi

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$(mktemp -d)
profiles=${STARTUP_PROFILES:-$(mktemp -d)}
mkdir -p "$profiles"
cleanup() {
    rm -rf "$XDG_RUNTIME_DIR"
    [ -n "${STARTUP_PROFILES:-}" ] || rm -rf "$profiles"
}
trap cleanup EXIT

# count NAME PROGRAM: prints the instructions to the first frame. The file
# names carry the process id: a child forked on the way (D-Bus's autolaunch
# when there is no session bus) writes a profile of its own.
count() {
    local name=$1 program=$2 out=$profiles/$1
    rm -f "$out".[0-9]* "$out.callgrind"
    valgrind --tool=callgrind --dump-after='QWidgetRepaintManager::paintAndFlush*' \
        --callgrind-out-file="$out.%p" "$program" 2>"$out.log" &
    local pid=$!
    local part=$out.$pid.1
    # Callgrind writes "totals:" last: then part 1 is complete.
    for ((tick = 0; tick < 1200; tick++)); do
        grep -qs '^totals:' "$part" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! grep -qs '^totals:' "$part"; then
        echo "startup_instructions: $program showed no frame; see $out.log" >&2
        return 1
    fi
    mv "$part" "$out.callgrind"
    rm -f "$out".[0-9]*   # the rest of the run, and the children's profiles
    awk '/^totals:/ { print $2 }' "$out.callgrind"
}

ours=() floor=()
for ((i = 1; i <= runs; i++)); do
    ours+=("$(count "velarin-$i" "$build/velarin")")
    floor+=("$(count "floor-$i" "$build/velarin_startup_floor")")
done

python3 - "${#ours[@]}" "${ours[@]}" "${floor[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
ours = [int(v) for v in sys.argv[2:2 + n]]
floor = [int(v) for v in sys.argv[2 + n:]]
pairs = [a / b for a, b in zip(ours, floor)]
med = statistics.median
spread = lambda v: (max(v) - min(v)) / med(v) * 100
print(f"runs: {n} alternating pairs under callgrind")
print(f"instructions to frame shown  velarin {med(ours) / 1e6:7.2f} M   minimal {med(floor) / 1e6:7.2f} M   "
      f"ratio median {med(pairs):.3f} (min {min(pairs):.3f}, max {max(pairs):.3f}; "
      f"spread velarin {spread(ours):.2f} %, minimal {spread(floor):.2f} %)")
PY
