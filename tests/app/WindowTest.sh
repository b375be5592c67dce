#!/usr/bin/env bash
# The game's window on a 1280 x 720 X display, driven as a player drives it: it opens whole on the screen at
# 9:16, a click into it while another window has the focus is a tap (and brings the focus), losing the focus
# during play pauses, and Escape on the menu asks whether to quit, whose quit button ends the game with 0.
#   WindowTest.sh SUDSFIRE CONTENT_DIR
set -uo pipefail

game="$1" content="$2"
source "$(dirname "$0")/OwnDisplay.sh"
export SUDSFIRE_CONTENT_DIR="$content"

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (tools/bootstrap installs it)"
        exit 1
    fi
done
StartOwnDisplay 180 1280x720
export DISPLAY=":$n"
root="$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n 1)"

passed=0
failed=0
fail() {
    echo "FAIL: $1"
    grep -v '^\[Save' "$scratch/err" | sed 's/^/    stderr: /' | tail -n 15
    failed=$((failed + 1))
}
# waitFor PATTERN SECONDS: until the game's log has PATTERN; 1 when it has not by then or the game ended.
waitFor() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -q "$1" "$scratch/err" && return 0
        kill -0 "$gamePid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# start: the game in a window on the data folder, up to its menu; sets $win, $X, $Y, $WIDTH, $HEIGHT.
start() {
    : >"$scratch/err"
    SUDSFIRE_DATA_DIR="$scratch/data" "$game" >"$scratch/out" 2>"$scratch/err" </dev/null &
    gamePid=$!
    win="$(timeout 30 xdotool search --sync --name '^Sudsfire$' | head -n 1)"
    [ -n "$win" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # The loading screen stays 2 s at least, and the menu takes taps once its page delay is over.
    waitFor "on the main menu" 60 && sleep 3
}
stop() {
    kill "$gamePid" 2>/dev/null
    wait "$gamePid" 2>/dev/null
    gamePid=""
}

# A first start has the consent panel in front: the bot answers it once, headless, in the same data folder.
mkdir -p "$scratch/data"
env -u DISPLAY SUDSFIRE_DATA_DIR="$scratch/data" "$game" --headless --bot --levels 1 --seed 1 >/dev/null 2>&1

if ! start; then
    fail "the game did not open its window and menu"
else
    # 90% of the 720-point height at 9:16, centred: nothing past the top or the bottom.
    if [ "$X,$Y,$WIDTH,$HEIGHT" != "457,36,365,648" ]; then fail "the window is at $X,$Y, $WIDTH x $HEIGHT"
    else passed=$((passed + 1)); fi

    # Another window has the focus (here the root); the first click into the game is the starting tap.
    # (Again, unfocused each time, while a slow machine still shows the loading screen.)
    for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$root"
        sleep 0.3
        xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
        waitFor "play started" 2 && break
    done
    if ! grep -q "play started" "$scratch/err"; then fail "a click into the unfocused window did not start play"
    elif [ "$(xdotool getwindowfocus)" != "$win" ]; then fail "the click left the focus elsewhere"
    else passed=$((passed + 1)); fi

    # The focus goes away during play: the game pauses.
    xdotool windowfocus --sync "$root"
    if ! waitFor "focus lost during play: paused" 5; then fail "losing the focus during play did not pause"
    else passed=$((passed + 1)); fi
    stop
fi

if ! start; then
    fail "the game did not open its window and menu a second time"
else
    # Escape on the menu opens the quit dialog; its quit button (left of the centre, at the bottom of a
    # 900 x 580 panel on a 1080-wide canvas) ends the game through its quit path.
    scale="$(awk -v w="$WIDTH" 'BEGIN { print w / 1080 }')"
    qx="$(awk -v w="$WIDTH" -v s="$scale" 'BEGIN { printf "%d", w / 2 - 200 * s }')"
    qy="$(awk -v h="$HEIGHT" -v s="$scale" 'BEGIN { printf "%d", h / 2 + 290 * s - 140 * s }')"
    xdotool windowfocus --sync "$win"
    for _ in 1 2 3 4 5; do
        xdotool key Escape
        waitFor "asking whether to quit" 2 && break
    done
    sleep 0.3
    xdotool mousemove --window "$win" "$qx" "$qy" click 1
    for _ in $(seq 1 100); do
        kill -0 "$gamePid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$gamePid" 2>/dev/null; then
        fail "the quit dialog's quit button did not end the game"
        stop
    else
        wait "$gamePid"
        code=$?
        gamePid=""
        if [ "$code" -ne 0 ] || ! grep -q "the player quits" "$scratch/err"; then
            fail "quitting from the dialog: exit $code"
        else passed=$((passed + 1)); fi
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
