#!/usr/bin/env bash
# Fails when an include points the wrong way between the source folders, or when a folder's
# sources belong to more than one library. The folders, lowest layer first; a folder may include
# its own files and those of the layers above it in this list, never those below it, and folders
# on the same line do not include each other.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Each layer by the name includes use for it ("engine/DocumentCommands.h"), and where it lies.
layers=(
    "base"
    "xml"
    "descriptor"
    "engine lang"
    "shell"
    "widgets"
    "windows"
    "app"
    "desktop cli screenshots iconsizes bench fuzz"
    "tests"
)
declare -A folder_of=(
    [base]=core/base [xml]=core/xml [descriptor]=core/descriptor [engine]=core/engine [lang]=core/lang
    [shell]=gui/shell [widgets]=gui/widgets [windows]=gui/windows [app]=gui/app
    [desktop]=programs/desktop [cli]=programs/cli [screenshots]=programs/screenshots
    [iconsizes]=programs/iconsizes [bench]=bench [fuzz]=fuzz [tests]=tests
)
# The library each library layer belongs to; the layers not named here build programs.
declare -A library=(
    [base]=furrowquill_core [xml]=furrowquill_core [descriptor]=furrowquill_core
    [engine]=furrowquill_core [lang]=furrowquill_core
    [shell]=furrowquill_windows [widgets]=furrowquill_windows [windows]=furrowquill_windows
    [app]=furrowquill_windows
)

declare -A rank
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

failures=0
fail() {
    echo "check-layers: $*" >&2
    failures=$((failures + 1))
}

cd "$root"
for layer in "${!rank[@]}"; do
    folder=${folder_of[$layer]}
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' file; do
        while IFS= read -r included; do
            target=${included%%/*}
            [ "$target" = "$included" ] && continue # a file beside this one, or a generated one
            [ -n "${rank[$target]+x}" ] || continue
            if [ "$target" != "$layer" ] && [ "${rank[$target]}" -ge "${rank[$layer]}" ]; then
                fail "$file includes \"$included\": $layer may not include $target"
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

for layer in "${!library[@]}"; do
    folder=${folder_of[$layer]}
    lists="$folder/CMakeLists.txt"
    if [ ! -f "$lists" ]; then
        fail "$folder has no CMakeLists.txt naming its library"
        continue
    fi
    named=$(grep -o 'furrowquill_[a-z_]*' "$lists" | sort -u)
    if [ "$named" != "${library[$layer]}" ]; then
        fail "$lists adds sources to $(echo $named | tr '\n' ' ')instead of ${library[$layer]} alone"
    fi
    while IFS= read -r -d '' file; do
        name=${file#"$folder"/}
        grep -qxF "    $name" "$lists" || fail "$file is not listed in $lists"
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures fault(s)" >&2
    exit 1
fi
echo "check-layers: every include points down, every library folder belongs to one library"
