#!/usr/bin/env bash
# The display goes away under a running game (the X server is killed right after the bot clears a level): the
# game ends as when its window is closed, without a crash, and the quit save has the level and its coins.
#   DisplayLossTest.sh SUDSFIRE SUDSFIRE_CONTENT
set -uo pipefail

game="$1" tool="$2"
source "$(dirname "$0")/OwnDisplay.sh"

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed"
    exit 1
fi
StartOwnDisplay 170 720x1280

mkdir -p "$scratch/data"
DISPLAY=":$n" SUDSFIRE_DATA_DIR="$scratch/data" "$game" --bot --levels 1-2 --seed 1 >"$scratch/out" 2>"$scratch/err" </dev/null &
gamePid=$!
for _ in $(seq 1 600); do
    grep -q "level complete" "$scratch/err" && break
    kill -0 "$gamePid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "level complete" "$scratch/err"; then
    echo "FAIL: the bot did not clear the first level in a window"
    tail -n 20 "$scratch/out" "$scratch/err"
    exit 1
fi
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
code=0
for _ in $(seq 1 200); do
    kill -0 "$gamePid" 2>/dev/null || break
    sleep 0.1
done
wait "$gamePid"
code=$?
gamePid=""

failed=0
fail() {
    echo "FAIL: $1"
    grep -v '^ALSA' "$scratch/err" | tail -n 20 | sed 's/^/    stderr: /'
    failed=1
}
# The bot itself was cut short, so 1; a signal (a crash) would be 128 and more.
[ "$code" -lt 128 ] || fail "the game died of signal $((code - 128))"
grep -q "the display connection was lost; the game saved and quit" "$scratch/err" || fail "no word of the lost display"
dump="$("$tool" save dump "$scratch/data/save" 2>&1)" || fail "no readable save: $dump"
# The level index (its key's hash) is 1, and the level's coins are in.
echo "$dump" | grep -A2 '"hash": -2082467077' | grep -q 'value\\":1}' || fail "the save does not have the level: $dump"
echo "$dump" | grep -q 'amount\\":[1-9]' || fail "the save does not have the level's coins: $dump"
[ "$failed" -eq 0 ] && echo "display loss: saved and quit cleanly"
exit "$failed"
