#!/usr/bin/env bash
# Builds every fuzz target in a clang build tree of its own and runs each for a while on a copy
# of its seed corpus (the committed corpus stays as it is). A crash fails the run and prints the
# input that caused it in hex. fuzz/run-all.sh [build dir, default build-fuzz] [seconds, default 30]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-30}
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUENBY_FUZZ=ON -DQUENBY_BUILD_TESTS=OFF \
    -DQUENBY_BUILD_BENCH=OFF
cmake --build "$build" --target quenby_fuzz --parallel "$(nproc)"

status=0
for src in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    work=$(mktemp -d)
    mkdir "$work/corpus" "$work/crash"
    seeds=$root/fuzz/corpus/${name%_fuzz}
    if [ -d "$seeds" ]; then cp -R "$seeds/." "$work/corpus/"; fi
    # A single input stuck for 25 s counts as a crash, so a hang cannot eat the time budget.
    if "$build/fuzz/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$work/crash/" "$work/corpus" >"$work/log" 2>&1; then
        echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs, no crash"
    else
        status=1
        echo "$name: FAILED"
        tail -n 80 "$work/log"
        for input in "$work"/crash/*; do
            [ -f "$input" ] || continue
            echo "$name: input $(basename "$input") ($(stat -c %s "$input") bytes), hex:"
            od -An -tx1 -v "$input"
        done
    fi
    rm -rf "$work"
done
exit $status
