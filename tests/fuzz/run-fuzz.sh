#!/usr/bin/env bash
# tests/fuzz/run-fuzz.sh SECONDS
# Builds the results-file fuzzer with clang in build-fuzz, runs it for SECONDS on a
# small seed corpus, prints how many inputs it ran, and fails on any crash.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz

cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null

corpus=$build/corpus
mkdir -p "$corpus"
seed() { printf "$2" >"$corpus/seed-$1"; }
seed format '1 2 1 2 0 0 0 0 3 9 3 9 7 10 7 10 0 0 0 0 0 0 0 0 '
seed lines '1\n2\n1\n2\r\n0\t0\n-5\n+7\n'
seed bad '4 8 x 9'
seed limits '2147483647 -2147483648 2147483648 -2147483649'
seed empty ''
seed bom '\xEF\xBB\xBF5 6 \xEF\xBB\xBF7'
seed later '0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 \n# seventh\n'

log=$build/fuzz.log
status=0
"$build/fuzz_results" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/" "$corpus" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
echo "results-file fuzzer: ${runs:-unknown} inputs in ${seconds} s"
if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "results-file fuzzer failed (exit $status); log in $log" >&2
fi
exit "$status"
