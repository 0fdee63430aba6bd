#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Furrowquill need, when any
# of them is missing, and any further packages named on the command line (the benchmarks name
# theirs). Uses sudo when not run as root.
set -euo pipefail

packages=(cmake make g++ pkg-config qt6-base-dev libpugixml-dev libgl-dev fonts-dejavu-core clang-format
    clang-tidy fonts-wine qt6-translations-l10n clang libclang-rt-14-dev appstream util-linux desktop-file-utils
    libzip-dev "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Missing packages: ${missing[*]}. Run this as root or install sudo." >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
