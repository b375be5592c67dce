#!/usr/bin/env bash
# Holds the desktop and the browser build to the same game: the bot plays the same levels with the same seed
# on both (the desktop's program, and the same sources built for WebAssembly and run under node), and the
# desktop's recording of its run is replayed on both. Every run must print the same state hash.
#   tools/web/compare-hash.sh [LEVELS [SEED]]      (default: levels 1-3, seed 1)
# NATIVE (default build/release/app/sudsfire) and WEB (default build/web-cmake/app/sudsfire-node.js, from
# `cmake --build --preset web --target sudsfire-node`) name the two programs. Exit 0 when all hashes agree,
# 1 when they do not, 2 when a run fails, 77 when a program is not built.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
levels="${1:-1-3}" seed="${2:-1}"
native="${NATIVE:-$root/build/release/app/sudsfire}"
web="${WEB:-$root/build/web-cmake/app/sudsfire-node.js}"
for program in "$native" "$web"; do
    [ -f "$program" ] || { echo "compare-hash: $program is not built" >&2; exit 77; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=dummy SUDSFIRE_CONTENT_DIR="$root/content"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# run NAME PLATFORM ARGS...: one headless run in an empty data folder of its own; prints its state hash.
run() {
    local name="$1" platform="$2"
    shift 2
    mkdir -p "$scratch/$name"
    local command=("$native")
    [ "$platform" = web ] && command=(node --no-experimental-fetch "$web")
    SUDSFIRE_DATA_DIR="$scratch/$name" "${command[@]}" --headless "$@" \
        >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null
    local code=$? hash
    hash="$(sed -n 's/^State hash: //p' "$scratch/$name.out")"
    if [ "$code" -ne 0 ] || [ -z "$hash" ]; then
        echo "compare-hash: $name ($platform $*) failed with exit $code" >&2
        grep -v '^\[' "$scratch/$name.err" | tail -n 5 >&2
        exit 2
    fi
    echo "$hash"
}

bot=(--bot --levels "$levels" --seed "$seed")
desktop="$(run desktop-bot native "${bot[@]}" --record "$scratch/desktop.rec")" || exit 2
browser="$(run browser-bot web "${bot[@]}")" || exit 2
desktopReplay="$(run desktop-replay native --replay "$scratch/desktop.rec")" || exit 2
browserReplay="$(run browser-replay web --replay "$scratch/desktop.rec")" || exit 2

printf '%-40s %s\n' "desktop bot, levels $levels, seed $seed:" "$desktop" "browser bot, the same:" "$browser" \
    "desktop replay of the desktop's run:" "$desktopReplay" \
    "browser replay of the desktop's run:" "$browserReplay"
if [ "$desktop" = "$browser" ] && [ "$desktop" = "$desktopReplay" ] && [ "$desktop" = "$browserReplay" ]; then
    echo "compare-hash: the desktop and the browser build agree"
    exit 0
fi
echo "compare-hash: the state hashes differ (docs/DETERMINISM.md says how to find the first difference)" >&2
exit 1
