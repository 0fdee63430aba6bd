#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz and runs one or all of them, each for the given
# number of seconds, starting from the seeds kept in the repo. A crash, a hang, a sanitizer report
# or a broken expectation stops the run with a failing status; the input that shows it is left in
# build/fuzz/artifacts/TARGET/. Inputs found along the way go to build/fuzz/corpus/TARGET/, never
# into the repo.
#
#     bash fuzz/run.sh TARGET|all SECONDS [JOBS]
#
# TARGET is descriptor, settings, commatext, brandlist, formjson or modarchive. With JOBS above 1, the targets
# of "all" run side by side, at most JOBS at a time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=(descriptor settings commatext brandlist formjson modarchive)

if [ $# -lt 2 ]; then
    echo "Usage: bash fuzz/run.sh TARGET|all SECONDS [JOBS]   (TARGET: ${targets[*]})" >&2
    exit 2
fi
which="$1"
seconds="$2"
jobs="${3:-1}"

build="$root/build/fuzz"
# The targets write each input to a file before the engine reads it; in memory when there is room.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DFURROWQUILL_TESTS=OFF -DFURROWQUILL_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets --parallel 4 >/dev/null

# The seeds of each target: its folder in fuzz/corpus, and the test fixtures that fit it.
seeds() {
    echo "$root/fuzz/corpus/$1"
    case "$1" in
    descriptor) echo "$root/tests/data/samples" "$root/tests/data/writer" "$root/Data" ;;
    formjson) echo "$root/tests/data/writer" ;;
    esac
}

dictionary() {
    case "$1" in
    descriptor) echo "-dict=$root/fuzz/xml.dict" ;;
    settings) echo "-dict=$root/fuzz/ini.dict" ;;
    esac
}

run() {
    local target="$1"
    local work="$build/corpus/$target" artifacts="$build/artifacts/$target"
    mkdir -p "$work" "$artifacts"
    # -timeout: one input that takes longer counts as a hang. Leak checks are left to the tests:
    # Qt keeps some allocations for the life of the process.
    # shellcheck disable=SC2046
    if "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -detect_leaks=0 -artifact_prefix="$artifacts/" $(dictionary "$target") \
        "$work" $(seeds "$target") >"$build/$target.log" 2>&1; then
        echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "fuzz $target: FAILED, see $build/$target.log and $artifacts/" >&2
        tail -n 40 "$build/$target.log" >&2
        return 1
    fi
}

if [ "$which" = all ]; then
    selected=("${targets[@]}")
else
    selected=("$which")
fi

status=0
for target in "${selected[@]}"; do
    if [ "$jobs" -gt 1 ]; then
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || status=1; done
        run "$target" &
    else
        run "$target" || status=1
    fi
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || status=1; done
exit "$status"
