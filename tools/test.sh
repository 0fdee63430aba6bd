#!/usr/bin/env bash
# Checks the layering and the formatting of the sources, runs each fuzz target briefly, then builds
# Furrowquill with its tests under AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, runs clang-tidy over the sources and runs every test. Works from any working directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-packages.sh"
bash "$root/tools/check-layers.sh"
bash "$root/tools/check-format.sh"

# A short run of every fuzz target, about 20 s in all, when clang is there to build them; before
# the tests, so that the tests' summary closes the output.
if command -v clang++ >/dev/null 2>&1; then
    bash "$root/fuzz/run.sh" all 4
fi

cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DFURROWQUILL_SANITIZE=ON -DFURROWQUILL_WERROR=ON
cmake --build "$root/build/test" --parallel "$(nproc)"
# clang-tidy over every source the test and fuzz builds compile (about 5 minutes on 2 cores).
bash "$root/tools/tidy.sh"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$(nproc)"
