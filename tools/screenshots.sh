#!/usr/bin/env bash
# Renders the program's windows to docs/screenshots/ (German and English, shop on and off, the
# preview and the about window, and the German main window once more at scale factor 2). Works
# from any working directory, without an X server, on a simulated screen large enough for the
# window at scale factor 2, so that the pictures show the form as designed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-packages.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DFURROWQUILL_TESTS=OFF
cmake --build "$root/build/release" --parallel "$(nproc)" --target furrowquill-screenshots
screen="offscreen:configfile=$root/programs/screenshots/screenshot-screen.json"
QT_QPA_PLATFORM="$screen" "$root/build/release/bin/furrowquill-screenshots" "$root/docs/screenshots"
QT_QPA_PLATFORM="$screen" QT_SCALE_FACTOR=2 "$root/build/release/bin/furrowquill-screenshots" --main-only main-de-scale2 \
    "$root/docs/screenshots"
