#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every C++ and C source of the project that a
# build compiles, each source once, and fails on any finding. Takes the build folders whose
# compile_commands.json name the sources (by default the test build, then the fuzz build for the
# fuzz targets when there is one); the builds must be done, since the sources include what the
# build generates. Works from any working directory.
#
#     bash tools/tidy.sh [BUILD_DIR...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

builds=("$@")
if [ ${#builds[@]} -eq 0 ]; then
    builds=("$root/build/test")
    [ -f "$root/build/fuzz/compile_commands.json" ] && builds+=("$root/build/fuzz")
fi
for build in "${builds[@]}"; do
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "tidy: $build has no compile_commands.json; configure and build it first" >&2
        exit 1
    fi
done

# "BUILD<TAB>SOURCE" for each of the project's own sources (not what the build generates), in the
# first build that compiles it.
jobs=$(python3 - "$root" "${builds[@]}" <<'PY'
import json, os, sys
root, builds = sys.argv[1], sys.argv[2:]
seen = set()
for build in builds:
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        inside = os.path.relpath(path, root)
        if inside.startswith("..") or inside.split(os.sep)[0] == "build" or path in seen:
            continue
        seen.add(path)
        print(f"{build}\t{path}")
PY
)
log="${builds[0]}/tidy.log"
count=$(printf '%s\n' "$jobs" | wc -l)
if ! printf '%s\n' "$jobs" | xargs -P "$(nproc)" -n 1 -d '\n' \
    sh -c 'build=${0%%	*}; file=${0#*	}; clang-tidy --quiet -p "$build" "$file" 2>/dev/null' >"$log"; then
    grep -E '(warning|error): ' "$log" | sort -u >&2
    echo "tidy: findings in the project's sources (the whole output in $log)" >&2
    exit 1
fi
echo "tidy: $count sources without a finding of .clang-tidy's checks"
