#!/usr/bin/env bash
# tests/fuzz/run-fuzz.sh SECONDS
# Builds the fuzzers with clang in build-fuzz, runs each for SECONDS on a small
# seed corpus of its own, prints how many inputs it ran, and fails on any crash.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz

cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null

# fuzz NAME LABEL: runs build-fuzz/NAME on build-fuzz/corpus-NAME, seeded by seed-NAME.
fuzz() {
    local name=$1 label=$2 corpus=$build/corpus-$1 log=$build/$1.log status=0
    mkdir -p "$corpus"
    seed() { printf "$2" >"$corpus/seed-$1"; }
    "seed-$name"
    "$build/$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$name-" "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "$label fuzzer: ${runs:-unknown} inputs in ${seconds} s"
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "$label fuzzer failed (exit $status); log in $log" >&2
    fi
    return "$status"
}

seed-fuzz_results() {
    seed format '1 2 1 2 0 0 0 0 3 9 3 9 7 10 7 10 0 0 0 0 0 0 0 0 '
    seed lines '1\n2\n1\n2\r\n0\t0\n-5\n+7\n'
    seed bad '4 8 x 9'
    seed limits '2147483647 -2147483648 2147483648 -2147483649'
    seed empty ''
    seed bom '\xEF\xBB\xBF5 6 \xEF\xBB\xBF7'
    seed later '0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 \n# seventh\n'
}

# The first byte picks the reader (0), a receiver (1) or a sender (2); then frames.
seed-fuzz_together() {
    local hello='\x00\x00\x00\x0b\x01\x01\x00\x00\x00\x00\x00\x03\x00\x05\x01'
    local commitment='\x00\x00\x00\x26\x01\x02\x00\x00\x00\x01'$(printf '\\x%02x' $(seq 1 32))
    local recorded='\x00\x00\x00\x0a\x01\x05\x00\x00\x00\x02\x00\x00\x01\x01'
    seed reader "\x00$hello$commitment"
    seed receiver "\x01$hello$commitment$recorded"
    seed sender '\x02\x00\x00\x00\x0b\x01\x01\x00\x00\x00\x00\x01\x03\x00\x05\x01\x00\x00\x00\x08\x01\x03\x00\x00\x00\x01\x00\x00\x00\x00\x00\x09\x01\x04\x00\x00\x00\x02\x00\x00\x01'
}

status=0
fuzz fuzz_results results-file || status=$?
fuzz fuzz_together together-test || status=$?
exit "$status"
