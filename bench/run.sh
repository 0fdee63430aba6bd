#!/usr/bin/env bash
# Builds the benchmarks (release build in build/bench), writes their inputs at exact sizes, runs
# every figure beside its floor in the same run and prints one table: figure, ours, floor, ratio,
# budget and whether the figure is within it. Works from any working directory.
#
# Settings, for a shorter run while working on one figure:
#   FURROWQUILL_BENCH_REPETITIONS  repetitions of each in-process figure, whose median counts (5)
#   FURROWQUILL_BENCH_PROCESS_RUNS runs of each whole process, alternating with its floor (5)
#   FURROWQUILL_BENCH_FILTER       only the in-process figures whose names match this regex
#   FURROWQUILL_BENCH_SKIP         any of "engine windows processes archive mods start" to leave out
#   FURROWQUILL_BENCH_MODS_COUNT   archives in the mods folder the check reads (300)
#   FURROWQUILL_BENCH_MODS_MIB     their size together, in MiB (3072); say 30 and 300 for a quick run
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
mods_count="${FURROWQUILL_BENCH_MODS_COUNT:-300}"
mods_mib="${FURROWQUILL_BENCH_MODS_MIB:-3072}"
sizes=(100K 1M 4M 15M)
kinds=(functions distinct unknown keys multiline oneline)
# Open's budget over its floor: kinds of many elements, and kinds of long texts.
declare -A open_budget=([functions]=2.5 [distinct]=2.5 [unknown]=2.5 [keys]=2.5 [multiline]=1.5 [oneline]=1.5)
# Besides its ratio, Open of the smallest size may take this many milliseconds more: a fixed cost
# of every Open (New, the template, the system calls) that the floor does not have.
small_open_extra=0.015
# The allocator's thresholds, the same for ours and the floor in process: glibc otherwise moves them
# while a benchmark runs, and a parse then faults its memory in again on every run, or not.
allocator_tunables="glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456"
# Save into a mod archive: this many entries of 10 MiB besides the descriptor.
archive_other_mib=200
# Start-up and idle memory, of ours and the floor alike, run on a simulated screen of a common
# desktop's size: on the offscreen platform's own 800 × 600 the window would not fit and would
# show scroll bars that no screen the program is made for shows.
start_screen="offscreen:configfile=$root/bench/desktop-screen.json"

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

# One row of the table. Budget kinds: "ratio N [EXTRA]" (ours ≤ N × floor + EXTRA), "max N"
# (ours ≤ N, in the row's unit), "memory" (ours ≤ 3 × floor + 30 MiB), "growth" (ours ≤ 1.25 ×
# floor), "shown" (no budget: the ratio is shown beside another row's).
row() {
    local figure="$1" ours="$2" floor="$3" unit="$4" budget="$5" limit="${6:-}" extra="${7:-0}"
    if [[ -z "$ours" || -z "$floor" ]]; then
        printf '| %s | not run | | | | |\n' "$figure"
        return
    fi
    local ratio within text
    ratio=$(calc "$ours / $floor")
    case "$budget" in
    ratio)
        text="≤ ${limit}×"
        [[ $extra != 0 ]] && text+=" + $extra $unit"
        within=$(calc "($ours <= $limit * $floor + $extra) ? \"yes\" : \"NO\"")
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
        text="≤ 1.25× the floor's"
        within=$(calc "($ours <= 1.25 * $floor) ? \"yes\" : \"NO\"")
        ;;
    shown)
        text="(shown only)"
        within="—"
        ;;
    esac
    printf '| %s | %.3f %s | %.3f %s | %.2f× | %s | %s |\n' "$figure" "$ours" "$unit" "$floor" "$unit" "$ratio" \
        "$text" "$within"
}

if ! skipped engine; then
    export GLIBC_TUNABLES="$allocator_tunables"
    run_benchmarks furrowquill-bench-engine
    unset GLIBC_TUNABLES
fi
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

# Save into an archive of other entries: the program's save against zip updating the same entry
# of a copy of the same archive, followed by the sync our save does (fsync) as well.
if ! skipped archive; then
    archive="$build/archive"
    mkdir -p "$archive/entries"
    for ((entry = 1; entry <= archive_other_mib / 10; ++entry)); do
        [[ -s "$archive/entries/asset$entry.bin" ]] || head -c 10M /dev/urandom >"$archive/entries/asset$entry.bin"
    done
    "$bin/furrowquill-cli" read "$inputs/multiline-100K.xml" >"$archive/form.json"
    rm -f "$archive/ours.zip" "$archive/floor.zip"
    (cd "$archive/entries" && zip -q -0 ../ours.zip asset*.bin)
    "$bin/furrowquill-cli" save "$archive/form.json" "$archive/ours.zip" 2>>"$log"
    cp "$archive/ours.zip" "$archive/floor.zip"
    unzip -p "$archive/ours.zip" modDesc.xml >"$archive/modDesc.xml"
    # shellcheck disable=SC2016 # the inner shell expands $1
    proc[archive]=$("$bin/furrowquill-bench-run" "$process_runs" \
        "$bin/furrowquill-cli" save "$archive/form.json" "$archive/ours.zip" -- \
        sh -c 'cd "$1" && zip -q floor.zip modDesc.xml && sync -f floor.zip' sh "$archive" 2>>"$log")
fi

# The check of a mods folder: furrowquill-cli check over the generated archives (written once into
# the build folder), against unzip listing the directories of the same archives. Shown beside it:
# the check and unzip each against a Qt Core program that only lists the archives with libzip, the
# libraries the program is built on.
if ! skipped mods; then
    mods="$build/mods"
    "$bin/furrowquill-bench-mods" "$mods" "$mods_count" "$mods_mib"
    proc[mods]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-cli" check "$mods" -- \
        unzip -l "$mods/*.zip" 2>>"$log")
    proc[mods-libzip]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-cli" check "$mods" -- \
        "$bin/furrowquill-bench-ziplist" "$mods" 2>>"$log")
    proc[libzip-unzip]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-bench-ziplist" "$mods" -- \
        unzip -l "$mods/*.zip" 2>>"$log")
fi

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

if ! skipped start; then
    export QT_QPA_PLATFORM="$start_screen"
    census=$("$bin/furrowquill-bench-start" program --census 2>>"$log")
    # shellcheck disable=SC2086 # the census is a list of words
    proc[start]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-bench-start" program -- \
        "$bin/furrowquill-bench-bare" $census 2>>"$log")
    # shellcheck disable=SC2086
    proc[start-no-look]=$("$bin/furrowquill-bench-run" "$process_runs" "$bin/furrowquill-bench-start" program -- \
        "$bin/furrowquill-bench-bare" --no-look $census 2>>"$log")
    idle_ours=() idle_floor=() idle_no_look=()
    for ((run = 0; run < 3; ++run)); do
        idle_ours+=("$("$bin/furrowquill-bench-start" program --idle-memory 2>>"$log")")
        # shellcheck disable=SC2086
        idle_floor+=("$("$bin/furrowquill-bench-bare" $census --idle-memory 2>>"$log")")
        # shellcheck disable=SC2086
        idle_no_look+=("$("$bin/furrowquill-bench-bare" --no-look $census --idle-memory 2>>"$log")")
    done
    idle="$(median "${idle_ours[@]}") $(median "${idle_floor[@]}") $(median "${idle_no_look[@]}")"
    export QT_QPA_PLATFORM=offscreen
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
        extra=0
        [[ $size == "${sizes[0]}" ]] && extra=$small_open_extra
        row "Open in process, $kind $size" "${ms[Open/$kind-$size]:-}" "${ms[OpenFloor/$kind-$size]:-}" ms ratio \
            "${open_budget[$kind]}" "$extra"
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
# Growth: how much longer the larger size takes than the smaller, against the same for the floor.
growth() {
    local small="${ms[$1-$2]:-}" large="${ms[$1-$3]:-}"
    [[ -n "$small" && -n "$large" ]] && calc "$large / $small"
}
for figure in Open Save; do
    for kind in "${kinds[@]}"; do
        for step in "1M 4M" "4M 15M"; do
            read -r small large <<<"$step"
            row "Growth of $figure, $kind $small → $large (time ×)" "$(growth "$figure/$kind" "$small" "$large")" \
                "$(growth "${figure}Floor/$kind" "$small" "$large")" "" growth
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
row "Save into an archive with $archive_other_mib MiB of other entries (cli save)" "$(field archive 1 1000)" \
    "$(field archive 3 1000)" ms ratio 1.5
row "Check a mods folder of $mods_count archives, $mods_mib MiB (cli check)" "$(field mods 1 1000)" \
    "$(field mods 3 1000)" ms ratio 2
row "Check a mods folder, against listing its archives with Qt Core and libzip" "$(field mods-libzip 1 1000)" \
    "$(field mods-libzip 3 1000)" ms shown
row "Listing the mods folder's archives with Qt Core and libzip, against unzip -l" \
    "$(field libzip-unzip 1 1000)" "$(field libzip-unzip 3 1000)" ms shown
row "Start to the main window shown" "$(field start 1 1000)" "$(field start 3 1000)" ms ratio 1.2
row "Start to the main window shown, against a bare Qt program with no look" "$(field start-no-look 1 1000)" \
    "$(field start-no-look 3 1000)" ms shown
idle_ours_mib="" idle_floor_mib="" idle_no_look_mib=""
if [[ -n "${idle:-}" ]]; then
    read -r idle_ours_kib idle_floor_kib idle_no_look_kib <<<"$idle"
    idle_ours_mib=$(calc "$idle_ours_kib / 1024")
    idle_floor_mib=$(calc "$idle_floor_kib / 1024")
    idle_no_look_mib=$(calc "$idle_no_look_kib / 1024")
fi
row "Idle memory after start" "$idle_ours_mib" "$idle_floor_mib" MiB ratio 1.1
row "Idle memory after start, against a bare Qt program with no look" "$idle_ours_mib" "$idle_no_look_mib" MiB shown
row "Typing one key, 10,000 selected functions" "${ms[Typing/functions-10000]:-}" \
    "${ms[TypingFloor/functions-10000]:-}" ms max 16
row "Open and the languages window shown (to painted), 2,000 texts × 18 languages" "${ms[LanguagesOpen/texts-2000x18]:-}" \
    "${ms[LanguagesOpenFloor/texts-2000x18]:-}" ms max 1000
row "Languages window, one cell edited to painted, 2,000 texts × 18 languages" \
    "${ms[LanguagesEdit/texts-2000x18]:-}" "${ms[LanguagesEditFloor/texts-2000x18]:-}" ms max 16
echo
echo "Floors: pugixml load_file of the same file; pugixml printing the tree of the same file;"
echo "a minimal pugixml program (read: parse, roundtrip: parse and print); a plain QPlainTextEdit"
echo "with the same text; the engine's own save; zip -q updating the same entry of a copy of the"
echo "same archive, then sync -f on it; unzip -l listing the same mod archives (and, where it"
echo "says so, a Qt Core program listing them with libzip on one thread a core); a separate Qt"
echo "Widgets program with the same controls (${census:-not counted in this run}) and the"
echo "program's style, palette, style sheet and"
echo "font (or, where it says so, no look at all); a plain QLineEdit. In process with"
echo "GLIBC_TUNABLES=$allocator_tunables for ours and the floors alike."
echo "Medians of $repetitions repetitions (in process, interleaved) and of $process_runs alternating runs (processes),"
echo "on $(nproc) cores."
