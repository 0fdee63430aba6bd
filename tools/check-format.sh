#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it under the
# committed .clang-format.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -d '' sources < <(find . -path ./build -prune -o -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
clang-format --dry-run --Werror "${sources[@]}"
echo "check-format: ${#sources[@]} sources formatted as .clang-format says"
