#!/usr/bin/env bash
# Builds CharConvGolden natively (std's answers) and with em++ (the portable forms on emscripten's C library),
# runs the second under node and compares: prints "N cases, 0 mismatches" and exits 0 when they agree.
#   tools/web-charconv-check/check.sh [WORK_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${1:-$(mktemp -d)}"
mkdir -p "$work"
src="$here/CharConvGolden.cpp"
impl="$root/engine/platform/web/PortableCharConv.cpp"

g++ -std=c++20 -O2 -I"$root" "$src" "$impl" -o "$work/golden-native"
"$work/golden-native" write "$work/golden.txt"
"$work/golden-native" check "$work/golden.txt"

em++ -std=c++20 -O2 -I"$root" -c "$src" -o "$work/golden.o"
em++ -std=c++20 -O2 -I"$root" -c "$impl" -o "$work/portable.o"
# Linked without optimisation: Debian's emscripten 3.1.6 lacks the JS optimiser's node modules.
em++ -O0 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 "$work/golden.o" "$work/portable.o" -o "$work/golden.js"
# Its loader predates node's built-in fetch, which cannot read a local file.
node --no-experimental-fetch "$work/golden.js" check "$work/golden.txt"
