#!/usr/bin/env bash
# bench/startup.sh [BUILD_DIR] [RUNS]
# Times velarin from start to its frame shown, and its peak resident memory,
# against a minimal Qt Widgets program (a main window with one menu), in
# alternating runs on one Xvfb server; prints the medians and their ratios.
# With STARTUP_BEFORE=FILE (an earlier build's velarin), that program runs in
# the same alternation and its line is printed too: before and after a change,
# measured in one run against the same floor.
# Needs: cmake --build BUILD_DIR --target velarin velarin_startup_floor velarin_startup_wait
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-15}
before=${STARTUP_BEFORE:+$(realpath "$STARTUP_BEFORE")}

if [ -z "${STARTUP_UNDER_X:-}" ]; then
    STARTUP_UNDER_X=1 STARTUP_BEFORE=$before exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs"
fi

wait=$build/velarin_startup_wait
source "$(dirname "$0")/startup_env.sh"

ours=() floor=() earlier=()
[ -z "$before" ] || "$wait" "$before" >/dev/null   # its libraries in the page cache too
for ((i = 0; i < runs; i++)); do
    ours+=("$("$wait" "$build/velarin")")
    floor+=("$("$wait" "$build/velarin_startup_floor")")
    [ -z "$before" ] || earlier+=("$("$wait" "$before")")
done

printf '%s\n' "${ours[@]}" > /tmp/velarin-startup-ours.$$
printf '%s\n' "${floor[@]}" > /tmp/velarin-startup-floor.$$
printf '%s\n' "${earlier[@]}" > /tmp/velarin-startup-before.$$
python3 - /tmp/velarin-startup-ours.$$ /tmp/velarin-startup-floor.$$ /tmp/velarin-startup-before.$$ <<'PY'
import statistics, sys
def load(path):
    rows = [tuple(map(float, line.split())) for line in open(path) if line.strip()]
    return [r[0] for r in rows], [r[1] for r in rows], [r[2] for r in rows]
ours_ms, ours_kb, ours_cpu = load(sys.argv[1])
floor_ms, floor_kb, floor_cpu = load(sys.argv[2])
pairs_ms = [a / b for a, b in zip(ours_ms, floor_ms)]
pairs_kb = [a / b for a, b in zip(ours_kb, floor_kb)]
pairs_cpu = [a / b for a, b in zip(ours_cpu, floor_cpu)]
med = statistics.median
print(f"runs: {len(ours_ms)} alternating pairs")
print(f"time to window shown  velarin {med(ours_ms):7.1f} ms   minimal {med(floor_ms):7.1f} ms   "
      f"ratio median {med(pairs_ms):.3f} (min {min(pairs_ms):.3f}, max {max(pairs_ms):.3f})")
print(f"CPU time to shown     velarin {med(ours_cpu):7.1f} ms   minimal {med(floor_cpu):7.1f} ms   "
      f"ratio median {med(pairs_cpu):.3f} (min {min(pairs_cpu):.3f}, max {max(pairs_cpu):.3f})")
print(f"peak resident memory  velarin {med(ours_kb)/1024:7.1f} MiB  minimal {med(floor_kb)/1024:7.1f} MiB  "
      f"ratio median {med(pairs_kb):.3f} (min {min(pairs_kb):.3f}, max {max(pairs_kb):.3f})")
if open(sys.argv[3]).read().strip():
    before_ms, before_kb, before_cpu = load(sys.argv[3])
    for what, b, f, unit, scale in (("time to window shown", before_ms, floor_ms, "ms", 1),
                                    ("CPU time to shown", before_cpu, floor_cpu, "ms", 1),
                                    ("peak resident memory", before_kb, floor_kb, "MiB", 1 / 1024)):
        pairs = [x / y for x, y in zip(b, f)]
        print(f"before: {what:<21} velarin {med(b) * scale:7.1f} {unit:<3} ratio to minimal median {med(pairs):.3f} "
              f"(min {min(pairs):.3f}, max {max(pairs):.3f})")
PY
rm -f /tmp/velarin-startup-ours.$$ /tmp/velarin-startup-floor.$$ /tmp/velarin-startup-before.$$
