#!/usr/bin/env bash
# bench/startup_memory.sh [BUILD_DIR] [RUNS]
# Where velarin's resident memory is when its frame is mapped, against the
# minimal Qt program: both are stopped at the map (alternating runs on one
# Xvfb server), their memory maps read, and the medians of what each library,
# file, the heap and the anonymous memory hold are printed side by side,
# largest difference first.
# Needs: cmake --build BUILD_DIR --target velarin velarin_startup_floor velarin_startup_wait
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}

if [ -z "${STARTUP_UNDER_X:-}" ]; then
    STARTUP_UNDER_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs"
fi

source "$(dirname "$0")/startup_env.sh"
maps=$startup_tmp/maps
mkdir "$maps"

for ((i = 0; i < runs; i++)); do
    STARTUP_SMAPS=$maps/velarin-$i "$build/velarin_startup_wait" "$build/velarin" >/dev/null
    STARTUP_SMAPS=$maps/floor-$i "$build/velarin_startup_wait" "$build/velarin_startup_floor" >/dev/null
done

python3 - "$maps" "$runs" <<'PY'
import collections, os, re, statistics, sys
maps, runs = sys.argv[1], int(sys.argv[2])

def resident(path):
    """KiB resident per mapping: a file's base name, [heap], [anon], ..."""
    kib = collections.Counter()
    name = None
    for line in open(path):
        if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
            fields = line.split()
            name = os.path.basename(fields[5]) if len(fields) > 5 else "[anon]"
            if name.startswith("SYSV"):
                name = "[shared memory]"
            # Each program's own executable is one row.
            if name in ("velarin", "velarin_startup_floor"):
                name = "(the executable)"
        elif line.startswith("Rss:"):
            kib[name] += int(line.split()[1])
    return kib

def medians(prefix):
    samples = [resident(os.path.join(maps, f"{prefix}-{i}")) for i in range(runs)]
    names = set().union(*samples)
    return {n: statistics.median(s[n] for s in samples) for n in names}

ours, floor = medians("velarin"), medians("floor")
print(f"resident at the map, medians of {runs} runs (KiB)")
print(f"{'':32} {'velarin':>8} {'minimal':>8} {'more':>8}")
rows = sorted(set(ours) | set(floor), key=lambda n: -(ours.get(n, 0) - floor.get(n, 0)))
for n in rows:
    a, b = ours.get(n, 0), floor.get(n, 0)
    if abs(a - b) >= 32:
        print(f"{n[:32]:32} {a:8.0f} {b:8.0f} {a - b:+8.0f}")
a, b = sum(ours.values()), sum(floor.values())
print(f"{'total':32} {a:8.0f} {b:8.0f} {a - b:+8.0f}   ratio {a / b:.3f}")
PY
