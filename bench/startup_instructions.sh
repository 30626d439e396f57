#!/usr/bin/env bash
# bench/startup_instructions.sh [BUILD_DIR] [RUNS]
# Counts the instructions velarin executes from its first one (the dynamic
# linker's) until its frame is mapped, and until its first frame is painted
# and handed to the X server; the same for a minimal Qt Widgets program, in
# alternating runs under callgrind on one Xvfb server. Prints the medians and
# their ratios. Unlike a clock, the count does not move when other programs
# load the machine, so two builds can be compared on a busy two-core box.
#
# "Mapped" is the first call of xcb_map_window (what bench/startup.sh times);
# "painted" the return of Qt's first QWidgetRepaintManager::paintAndFlush().
# Callgrind writes the counts up to each into a part of its profile; the
# program is ended after the second.
# STARTUP_PROFILES=DIR keeps the parts (velarin-N.map.callgrind up to the map,
# velarin-N.paint.callgrind from there to the painted frame; floor-N.* the
# same) for callgrind_annotate or bench/startup_features.py.
# STARTUP_BEFORE=FILE (an earlier build's velarin) is counted in the same runs
# and printed too, as in startup.sh.
# Needs: valgrind; cmake --build BUILD_DIR --target velarin velarin_startup_floor velarin_startup_wait
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
before=${STARTUP_BEFORE:+$(realpath "$STARTUP_BEFORE")}

if [ -z "${STARTUP_UNDER_X:-}" ]; then
    STARTUP_UNDER_X=1 STARTUP_BEFORE=$before exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs"
fi

source "$(dirname "$0")/startup_env.sh"
profiles=${STARTUP_PROFILES:-$startup_tmp/profiles}
mkdir -p "$profiles"

# count NAME PROGRAM: prints the instructions to the map and to the painted
# frame. The file names carry the process id: a child forked on the way
# (D-Bus's autolaunch when there is no session bus) writes a profile of its own.
count() {
    local name=$1 program=$2 out=$profiles/$1
    rm -f "$out".[0-9]* "$out".*.callgrind
    valgrind --tool=callgrind --dump-before=xcb_map_window \
        --dump-after='QWidgetRepaintManager::paintAndFlush*' \
        --callgrind-out-file="$out.%p" "$program" 2>"$out.log" &
    local pid=$!
    local map=$out.$pid.1 paint=$out.$pid.2
    # Callgrind writes "totals:" last: then a part is complete.
    for ((tick = 0; tick < 1200; tick++)); do
        grep -qs '^totals:' "$paint" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! grep -qs '^totals:' "$paint" || ! grep -qs '^desc: Trigger:.*xcb_map_window' "$map" \
        || ! grep -qs '^desc: Trigger:.*paintAndFlush' "$paint"; then
        echo "startup_instructions: $program did not map and then paint a window; see $out.log" >&2
        return 1
    fi
    mv "$map" "$out.map.callgrind"
    mv "$paint" "$out.paint.callgrind"
    rm -f "$out".[0-9]*   # the rest of the run, and the children's profiles
    echo "$(awk '/^totals:/ { print $2 }' "$out.map.callgrind") $(awk '/^totals:/ { print $2 }' "$out.paint.callgrind")"
}

ours=() floor=() earlier=()
for ((i = 1; i <= runs; i++)); do
    ours+=("$(count "velarin-$i" "$build/velarin")")
    floor+=("$(count "floor-$i" "$build/velarin_startup_floor")")
    [ -z "$before" ] || earlier+=("$(count "before-$i" "$before")")
done

python3 - "${#ours[@]}" "${ours[@]}" "${floor[@]}" "${earlier[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
parse = lambda v: tuple(int(x) for x in v.split())
ours = [parse(v) for v in sys.argv[2:2 + n]]
floor = [parse(v) for v in sys.argv[2 + n:2 + 2 * n]]
earlier = [parse(v) for v in sys.argv[2 + 2 * n:]]
med = statistics.median
print(f"runs: {n} alternating pairs under callgrind")
for what, count in (("instructions to window shown", lambda r: r[0]),
                    ("instructions to frame painted", lambda r: r[0] + r[1])):
    a = [count(r) for r in ours]
    b = [count(r) for r in floor]
    pairs = [x / y for x, y in zip(a, b)]
    spread = max((max(v) - min(v)) / med(v) * 100 for v in (a, b))
    print(f"{what:<30} velarin {med(a) / 1e6:7.2f} M   minimal {med(b) / 1e6:7.2f} M   "
          f"ratio median {med(pairs):.3f} (min {min(pairs):.3f}, max {max(pairs):.3f}; "
          f"runs differ by up to {spread:.2f} %)")
    if earlier:
        b = [count(r) for r in earlier]
        print(f"before: {what:<22} velarin {med(b) / 1e6:7.2f} M   ratio to minimal median "
              f"{med([x / y for x, y in zip(b, [count(r) for r in floor])]):.3f}")
PY
