#!/usr/bin/env bash
# Builds the benchmarks (release build in build/bench), writes their inputs at exact sizes, runs
# every figure beside its floor in the same run and prints one table: figure, ours, floor, ratio,
# budget and whether the figure is within it. Works from any working directory.
#
# Settings, for a shorter run while working on one figure:
#   FURROWQUILL_BENCH_REPETITIONS  repetitions of each in-process figure, whose median counts (5)
#   FURROWQUILL_BENCH_PROCESS_RUNS runs of each whole process, alternating with its floor (5)
#   FURROWQUILL_BENCH_FILTER       only the in-process figures whose names match this regex
#   FURROWQUILL_BENCH_SKIP         any of "engine windows processes start" to leave out
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
bin="$build/bin"
inputs="$build/inputs"
log="$build/bench.log"
repetitions="${FURROWQUILL_BENCH_REPETITIONS:-5}"
process_runs="${FURROWQUILL_BENCH_PROCESS_RUNS:-5}"
filter="${FURROWQUILL_BENCH_FILTER:-.}"
skip="${FURROWQUILL_BENCH_SKIP:-}"
sizes=(100K 1M 4M 15M)
kinds=(functions unknown multiline oneline)

bash "$root/tools/install-packages.sh" libbenchmark-dev
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFURROWQUILL_TESTS=OFF -DFURROWQUILL_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
"$bin/furrowquill-bench-inputs" "$inputs" "${sizes[@]}"
export FURROWQUILL_BENCH_INPUTS="$inputs" QT_QPA_PLATFORM=offscreen
: >"$log"

declare -A ms   # median milliseconds of each in-process figure, by benchmark name
declare -A proc # "seconds KiB floor-seconds floor-KiB" of each whole-process figure

skipped() { [[ " $skip " == *" $1 "* ]]; }

# Runs one benchmark program; its medians go into ms[].
run_benchmarks() {
    local name value
    while IFS=, read -r name _ value _; do
        name="${name//\"/}"
        [[ "$name" == *_median ]] || continue
        name="${name%_median}"
        name="${name%/real_time}"
        name="${name%/manual_time}"
        ms["$name"]="$value"
    done < <("$bin/$1" --benchmark_format=csv --benchmark_repetitions="$repetitions" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_filter="$filter" 2>>"$log")
}

size_bytes() {
    case "$1" in
    *K) echo $((${1%K} * 1024)) ;;
    *M) echo $((${1%M} * 1024 * 1024)) ;;
    esac
}

calc() { awk "BEGIN { printf \"%s\", $1 }"; }

# One row of the table. Budget kinds: "ratio N" (ours ≤ N × floor), "max N" (ours ≤ N, in the
# row's unit), "memory" (ours ≤ 3 × floor + 30 MiB), "growth" (ours ≤ 1.25 × floor).
row() {
    local figure="$1" ours="$2" floor="$3" unit="$4" budget="$5" limit="${6:-}"
    if [[ -z "$ours" || -z "$floor" ]]; then
        printf '| %s | not run | | | | |\n' "$figure"
        return
    fi
    local ratio within text
    ratio=$(calc "$ours / $floor")
    case "$budget" in
    ratio)
        text="≤ ${limit}×"
        within=$(calc "($ours <= $limit * $floor) ? \"yes\" : \"NO\"")
        ;;
    max)
        text="≤ $limit $unit"
        within=$(calc "($ours <= $limit) ? \"yes\" : \"NO\"")
        ;;
    memory)
        text="≤ 3× + 30 MiB"
        within=$(calc "($ours <= 3 * $floor + 30) ? \"yes\" : \"NO\"")
        ;;
    growth)
        text="≤ 1.25× linear"
        within=$(calc "($ours <= 1.25 * $floor) ? \"yes\" : \"NO\"")
        ;;
    esac
    printf '| %s | %.3f %s | %.3f %s | %.2f× | %s | %s |\n' "$figure" "$ours" "$unit" "$floor" "$unit" "$ratio" \
        "$text" "$within"
}

skipped engine || run_benchmarks furrowquill-bench-engine
skipped windows || run_benchmarks furrowquill-bench-windows

if ! skipped processes; then
    for kind in "${kinds[@]}"; do
        file="$inputs/$kind-15M.xml"
        for command in read roundtrip; do
            # Save as a process writes the whole file back, the elements the form does not show too.
            keep=()
            [[ $command == roundtrip ]] && keep=(--keep)
            proc["$command/$kind"]=$("$bin/furrowquill-bench-run" "$process_runs" \
                "$bin/furrowquill-cli" "${keep[@]}" "$command" "$file" -- \
                "$bin/furrowquill-bench-pugixml" "$command" "$file" 2>>"$log")
        done
    done
fi

if ! skipped start; then
    census=$("$bin/furrowquill-bench-start" program --census 2>>"$log")
    # shellcheck disable=SC2086 # the census is a list of words
    proc[start]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-bench-start" program -- \
        "$bin/furrowquill-bench-start" bare $census 2>>"$log")
    idle_ours=() idle_floor=()
    for ((run = 0; run < 3; ++run)); do
        idle_ours+=("$("$bin/furrowquill-bench-start" program --idle-memory 2>>"$log")")
        # shellcheck disable=SC2086
        idle_floor+=("$("$bin/furrowquill-bench-start" bare $census --idle-memory 2>>"$log")")
    done
    median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
    idle="$(median "${idle_ours[@]}") $(median "${idle_floor[@]}")"
fi

# Field N (1-based) of a whole-process result, scaled.
field() {
    local words
    read -ra words <<<"${proc[$1]:-}"
    [[ ${#words[@]} -ge $2 ]] && calc "${words[$(($2 - 1))]} * $3"
}

echo
echo "| Figure | Ours | Floor | Ratio | Budget | Within |"
echo "|---|---|---|---|---|---|"
for kind in "${kinds[@]}"; do
    for size in "${sizes[@]}"; do
        row "Open in process, $kind $size" "${ms[Open/$kind-$size]:-}" "${ms[OpenFloor/$kind-$size]:-}" ms ratio 1.5
    done
done
for kind in "${kinds[@]}"; do
    for size in "${sizes[@]}"; do
        row "Save text in process, $kind $size" "${ms[Save/$kind-$size]:-}" "${ms[SaveFloor/$kind-$size]:-}" ms ratio 2
    done
done
for kind in "${kinds[@]}"; do
    row "Open as a process (cli read), $kind 15M" "$(field "read/$kind" 1 1000)" "$(field "read/$kind" 3 1000)" \
        ms ratio 2
    row "Save as a process (cli roundtrip), $kind 15M" "$(field "roundtrip/$kind" 1 1000)" \
        "$(field "roundtrip/$kind" 3 1000)" ms ratio 2
done
for figure in Open Save; do
    for kind in "${kinds[@]}"; do
        for step in "1M 4M" "4M 15M"; do
            read -r small large <<<"$step"
            t_small="${ms[$figure/$kind-$small]:-}"
            t_large="${ms[$figure/$kind-$large]:-}"
            growth=""
            [[ -n "$t_small" && -n "$t_large" ]] && growth=$(calc "$t_large / $t_small")
            # The floor's own growth, for a jump that comes of the caches rather than of the code.
            f_small="${ms[${figure}Floor/$kind-$small]:-}"
            f_large="${ms[${figure}Floor/$kind-$large]:-}"
            floor_growth=""
            [[ -n "$f_small" && -n "$f_large" ]] && floor_growth=$(printf "%.2f" "$(calc "$f_large / $f_small")")
            row "Growth of $figure, $kind $small → $large (time ×, size ×; floor's time × ${floor_growth:-?})" \
                "$growth" "$(calc "$(size_bytes "$large") / $(size_bytes "$small")")" "" growth
        done
    done
done
for kind in "${kinds[@]}"; do
    row "Peak memory of Open (cli read), $kind 15M" "$(field "read/$kind" 2 1/1024)" \
        "$(calc "$(size_bytes 15M) / 1048576")" MiB memory
done
for kind in multiline oneline; do
    for size in 1M 4M; do
        row "Preview shown (F5 to painted), $kind $size" "${ms[Preview/$kind-$size]:-}" \
            "${ms[PreviewFloor/$kind-$size]:-}" ms ratio 2
    done
done
for kind in multiline oneline; do
    for size in 1M 4M; do
        row "Save in the window, preview closed, $kind $size" "${ms[SaveWindow/$kind-$size]:-}" \
            "${ms[SaveWindowFloor/$kind-$size]:-}" ms ratio 1.2
    done
done
row "Start to the main window shown" "$(field start 1 1000)" "$(field start 3 1000)" ms ratio 1.2
if [[ -n "${idle:-}" ]]; then
    read -r idle_ours_kib idle_floor_kib <<<"$idle"
    row "Idle memory after start" "$(calc "$idle_ours_kib / 1024")" "$(calc "$idle_floor_kib / 1024")" MiB ratio 1.1
else
    row "Idle memory after start" "" "" MiB ratio 1.1
fi
row "Typing one key, 10,000 selected functions" "${ms[Typing/functions-10000]:-}" \
    "${ms[TypingFloor/functions-10000]:-}" ms max 16
echo
echo "Floors: pugixml load_buffer of the same bytes; pugixml printing the tree of the same file;"
echo "a minimal pugixml program (read: parse, roundtrip: parse and print); a plain QPlainTextEdit"
echo "with the same text; the engine's own save; a bare Qt Widgets program with the same controls"
echo "(${census:-not counted in this run}); a plain QLineEdit. Medians of $repetitions repetitions (in process, interleaved)"
echo "and of $process_runs alternating runs (processes)."
