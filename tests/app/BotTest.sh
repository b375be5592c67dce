#!/usr/bin/env bash
# The bot, recordings and replays as programs: the bot clears the first level in few taps, a recording of two
# levels replays to the same state hash (and a changed one does not), and a level with an enemy nobody can
# reach makes the bot give up naming the level and the stage.
# The "shots" part renders level screenshots with the content tool instead, and lets the bot play in a window
# (both need a display).
#   BotTest.sh play|shots SUDSFIRE CONTENT_DIR FIXTURE_DIR SUDSFIRE_CONTENT
set -uo pipefail

mode="$1" game="$2" content="$3" fixtures="$4" tool="$5"
display="${DISPLAY:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# The fixture levels: two plain ones, one whose second stage walls its enemy in, one with a runner coming from
# behind the player.
cp -r "$content" "$scratch/content"
cp "$fixtures/levels.json" "$scratch/content/databases/levels.json"
cp "$fixtures/walled_in.json" "$fixtures/runner_behind.json" "$scratch/content/prefabs/stages/"

passed=0
failed=0
fail() {
    echo "FAIL: $1"
    sed 's/^/    stdout: /' "$scratch/out" | tail -n 20
    grep -v '^\[' "$scratch/err" | sed 's/^/    stderr: /' | tail -n 20
    failed=$((failed + 1))
}
# run NAME CONTENT DATA_DIR ARGS...: the game with a content folder and a data folder; sets $code.
run() {
    local contentDir="$1" data="$2"
    shift 2
    mkdir -p "$data"
    SUDSFIRE_CONTENT_DIR="$contentDir" SUDSFIRE_DATA_DIR="$data" "$game" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
    code=$?
}
hashOf() { sed -n 's/^State hash: //p' "$scratch/out"; }

if [ "$mode" = play ]; then
# The first level of the game, with two seeds: cleared in fewer than ten taps.
for seed in 1 2; do
    run "$content" "$scratch/first-$seed" --headless --bot --levels 1 --seed "$seed"
    taps="$(sed -n 's/^level 1: cleared, \([0-9]*\) taps\{0,1\},.*/\1/p' "$scratch/out")"
    if [ "$code" -ne 0 ]; then fail "level 1, seed $seed: exit $code"
    elif [ -z "$taps" ]; then fail "level 1, seed $seed: no 'cleared' line"
    elif [ "$taps" -ge 10 ]; then fail "level 1, seed $seed: $taps taps"
    else passed=$((passed + 1)); fi
done

# Without a data folder of its own the bot leaves the player's (under HOME) untouched.
mkdir -p "$scratch/home"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" SUDSFIRE_CONTENT_DIR="$content" \
    env -u SUDSFIRE_DATA_DIR "$game" --headless --bot --levels 1 --seed 1 >"$scratch/out" 2>"$scratch/err" </dev/null
code=$?
left="$(find "$scratch/home" -type f | head -n 1)"
if [ "$code" -ne 0 ] || [ -n "$left" ]; then fail "the bot without a data folder: exit $code, wrote '$left'"
else passed=$((passed + 1)); fi

# Two levels recorded (through the complete page and a scene reload), replayed from a fresh data
# folder: the same hash.
run "$scratch/content" "$scratch/rec" --headless --bot --levels 1-2 --seed 5 --record "$scratch/run.rec"
recorded="$(hashOf)"
if [ "$code" -ne 0 ] || [ -z "$recorded" ] || [ "$(grep -c ': cleared' "$scratch/out")" -ne 2 ]; then
    fail "recording two levels: exit $code"
else
    run "$scratch/content" "$scratch/replay" --headless --replay "$scratch/run.rec"
    if [ "$code" -ne 0 ] || [ "$(hashOf)" != "$recorded" ]; then
        fail "the replay's hash '$(hashOf)' is not the recorded '$recorded'"
    else passed=$((passed + 1)); fi
fi

# Without threads (as in the browser: the save is written at the end of its frame, the ads service answers
# from the frame loop) the same run ends in the same state, save bytes included.
SUDSFIRE_THREADS=0 run "$scratch/content" "$scratch/nothreads" --headless --bot --levels 1-2 --seed 5 \
    --record "$scratch/nothreads.rec"
if [ "$code" -ne 0 ] || [ "$(hashOf)" != "$recorded" ]; then
    fail "without threads the hash '$(hashOf)' is not the threaded run's '$recorded'"
else passed=$((passed + 1)); fi

# Without the last shot the run ends elsewhere: the replay names the first part of the state that differs
# and exits 1.
lastDown="$(grep -n ' down ' "$scratch/run.rec" | tail -n 1 | cut -d: -f1)"
sed "${lastDown},$((lastDown + 1))d" "$scratch/run.rec" >"$scratch/short.rec"
run "$scratch/content" "$scratch/short" --headless --replay "$scratch/short.rec"
if [ "$code" -ne 1 ] || [ -z "$(hashOf)" ] || [ "$(hashOf)" = "$recorded" ] ||
    ! grep -q "^sudsfire: --replay: the run ends in another state than the recorded one, first in the rigid bodies' poses (bodies: recorded [0-9a-f]*, replayed [0-9a-f]*)" "$scratch/err"; then
    fail "a recording without its last tap: exit $code, hash '$(hashOf)'"
else passed=$((passed + 1)); fi
# A recording from before the hash lines replays as before: it prints the hash and exits 0.
grep -v '^hash ' "$scratch/run.rec" >"$scratch/old.rec"
run "$scratch/content" "$scratch/old" --headless --replay "$scratch/old.rec"
if [ "$code" -ne 0 ] || [ "$(hashOf)" != "$recorded" ] || grep -q "Replay: " "$scratch/out"; then
    fail "a recording without hash lines: exit $code, hash '$(hashOf)'"
else passed=$((passed + 1)); fi
# Only the save bytes changed in the recording: they are named.
sed 's/^hash save .*/hash save 0000000000000000/' "$scratch/run.rec" >"$scratch/save.rec"
run "$scratch/content" "$scratch/save" --headless --replay "$scratch/save.rec"
if [ "$code" -ne 1 ] || ! grep -q "first in the save bytes (save: recorded 0000000000000000" "$scratch/err"; then
    fail "a recording with another save hash: exit $code"
else passed=$((passed + 1)); fi

# A replay insists on the data folder the recording started from (exit 1), and on a well-formed file (exit 2,
# naming the line and the field).
run "$scratch/content" "$scratch/rec" --headless --replay "$scratch/run.rec"
if [ "$code" -ne 1 ] || ! grep -q "is not as it was when" "$scratch/err"; then
    fail "a replay on the recorded run's used data folder: exit $code"
else passed=$((passed + 1)); fi
while IFS='|' read -r text message; do
    printf "$text" >"$scratch/bad.rec"
    run "$scratch/content" "$scratch/bad" --headless --replay "$scratch/bad.rec"
    if [ "$code" -ne 2 ] || ! grep -q -- "^sudsfire: --replay: $scratch/bad.rec: $message" "$scratch/err"; then
        fail "the recording '$text': exit $code"
    else passed=$((passed + 1)); fi
done <<'CASES'
sudsfire-recording 1\nseed 1\nstart-level 1\ndata x\nframes 10\n12 down 1 2\n|line 6: frame: an event comes after the last frame (12, frames 10)
sudsfire-recording 1\nseed 1\nstart-level 2147483647\n|line 3: start-level: wants a level number from 0 (the save's own level) to 4, got '2147483647'
sudsfire-recording 1\nseed 1\nstart-level 1\ndata x\nframes 10\n2 down 1 2\nframes 20\n|line 7: frames: the header comes before the first event
sudsfire-recording 1\nseed 1\nstart-level 1\ndata x\nframes 10\n2 down 65536 2\n|line 6: x: wants a position on the screen, 0 to 65535, got '65536'
sudsfire-recording 1\nseed 1\nstart-level 1\ndata x\nframes 10\n2 down 5 -1\n|line 6: y: wants a position on the screen, 0 to 65535, got '-1'
sudsfire-recording 1\nframes 2147483647\n|line 2: frames: wants a whole number of frames from 0 to 432000
CASES
# --record to a place that cannot be written stops the run before it starts.
for target in "$scratch/missing/run.rec" "$scratch"; do
    run "$content" "$scratch/unwritable" --headless --bot --levels 1 --seed 1 --record "$target"
    if [ "$code" -ne 2 ] || ! grep -q "^sudsfire: --record: cannot write $target: " "$scratch/err" ||
        grep -q "^level 1: " "$scratch/out"; then
        fail "--record $target: exit $code"
    else passed=$((passed + 1)); fi
done

# givesUp WHAT DIR LEVEL REASON LOST [FAILED]: the bot plays one level and gives it up: exit 1, stderr starting
# with REASON, three stdout lines matching LOST and, if given, one matching FAILED.
givesUp() {
    local what="$1" dir="$2" level="$3" reason="$4" lost="$5" failedLine="${6:-}"
    run "$scratch/content" "$scratch/$dir" --headless --bot --levels "$level" --seed 1
    if [ "$code" -ne 1 ]; then fail "$what: exit $code, wanted 1"
    elif ! grep -q "^$reason" "$scratch/err"; then fail "$what: stderr does not say '$reason'"
    elif [ -n "$failedLine" ] && ! grep -q "$failedLine" "$scratch/out"; then fail "$what: no '$failedLine' line"
    elif [ "$(grep -c "$lost" "$scratch/out")" -ne 3 ]; then fail "$what: not three tries lost ('$lost')"
    else passed=$((passed + 1)); fi
}

# The walled-in enemy: three tries, then exit 1 naming level 3 and its second stage.
givesUp "the unreachable enemy" walled 3 "sudsfire: level 3 could not be cleared in 3 tries: stage 2 " \
    'try [0-9] lost' "^level 3: FAILED at stage 2 "

# The runner nobody can see kills the player three times: replay on the game-over page twice, then exit 1.
givesUp "the runner from behind" runner 4 \
    "sudsfire: level 4 could not be cleared in 3 tries: stage 1 (the player died)" \
    'lost at stage 1 of 1 (the player died)'

# More levels than the game has.
run "$scratch/content" "$scratch/many" --headless --bot --levels 2-9
if [ "$code" -ne 2 ] || ! grep -q "^sudsfire: --levels 2-9: the game has 4 levels" "$scratch/err"; then
    fail "--levels past the last level: exit $code"
else passed=$((passed + 1)); fi

# The casual player: the same seed makes the same taps to the same end; they are not the skilled player's
# taps (another point, later), and it clears the first levels all the same.
taps() { grep -E '^[0-9]+ (down|up) ' "$1"; }
run "$content" "$scratch/casual-a" --headless --bot --player casual --levels 1-2 --seed 3 --record "$scratch/casual-a.rec"
casualHash="$(hashOf)" casualCode=$code casualCleared="$(grep -c ': cleared' "$scratch/out")"
run "$content" "$scratch/casual-b" --headless --bot --player casual --levels 1-2 --seed 3 --record "$scratch/casual-b.rec"
if [ "$casualCode" -ne 0 ] || [ "$casualCleared" -ne 2 ] || [ -z "$casualHash" ]; then
    fail "the casual player on levels 1-2: exit $casualCode, $casualCleared cleared"
elif [ "$code" -ne 0 ] || [ "$(hashOf)" != "$casualHash" ] ||
    ! cmp -s <(taps "$scratch/casual-a.rec") <(taps "$scratch/casual-b.rec"); then
    fail "the casual player with one seed twice: hashes '$casualHash' and '$(hashOf)', or other taps"
else passed=$((passed + 1)); fi
run "$content" "$scratch/skilled" --headless --bot --player skilled --levels 1-2 --seed 3 --record "$scratch/skilled.rec"
if [ "$code" -ne 0 ] || cmp -s <(taps "$scratch/skilled.rec") <(taps "$scratch/casual-a.rec"); then
    fail "the skilled and the casual player with one seed: exit $code, or the same taps"
else passed=$((passed + 1)); fi
# A replay of the casual run ends in its state: its taps are plain input like any other.
run "$content" "$scratch/casual-replay" --headless --replay "$scratch/casual-a.rec"
if [ "$code" -ne 0 ] || [ "$(hashOf)" != "$casualHash" ]; then
    fail "the casual run's replay: exit $code, hash '$(hashOf)' not '$casualHash'"
else passed=$((passed + 1)); fi

# --tries 1: the walled-in enemy ends the run after one lost try. A bad --player names the players (exit 2).
run "$scratch/content" "$scratch/one-try" --headless --bot --levels 3 --seed 1 --tries 1
if [ "$code" -ne 1 ] || [ "$(grep -c 'try [0-9] lost' "$scratch/out")" -ne 1 ] ||
    ! grep -q "^sudsfire: level 3 could not be cleared in 1 try: stage 2 " "$scratch/err"; then
    fail "--tries 1 on the unreachable enemy: exit $code"
else passed=$((passed + 1)); fi
run "$content" "$scratch/bad-player" --headless --bot --player expert
if [ "$code" -ne 2 ] || ! grep -q "^sudsfire: --player wants skilled or casual, got 'expert'" "$scratch/err"; then
    fail "--player expert: exit $code"
else passed=$((passed + 1)); fi

fi

# Level screenshots: a stage from its start point as PNG; stages and levels that do not exist are refused.
if [ "$mode" = shots ]; then
    if [ -z "$display" ]; then echo "shots need a display (xvfb-run)"; exit 1; fi
    export DISPLAY="$display"
    SUDSFIRE_CONTENT_DIR="$scratch/content" "$tool" shot 3 2 "$scratch/shot.png" >"$scratch/out" 2>"$scratch/err"
    code=$?
    if [ "$code" -ne 0 ] || [ "$(head -c 8 "$scratch/shot.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        fail "shot 3 2: exit $code, no PNG"
    else passed=$((passed + 1)); fi
    # Several pictures in one run, one of each view: each a PNG.
    SUDSFIRE_CONTENT_DIR="$scratch/content" "$tool" shot 3 1 "$scratch/start.png" 3 1 "$scratch/path.png" \
        --view path 3 1 "$scratch/reach.png" --view reach 3 1 "$scratch/travel.png" --view travel \
        >"$scratch/out" 2>"$scratch/err"
    code=$?
    pngs=0
    for view in start path reach travel; do
        [ "$(head -c 8 "$scratch/$view.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] &&
            grep -q "^level 3, stage 1 of 2, $view view: " "$scratch/out" && pngs=$((pngs + 1))
    done
    if [ "$code" -ne 0 ] || [ "$pngs" -ne 4 ]; then fail "shot with every view: exit $code, $pngs of 4 pictures"
    else passed=$((passed + 1)); fi
    # The bot in a visible window, at the real frame rate (the browser has nothing but a window): the first
    # level cleared, and the state hash at the end.
    run "$scratch/content" "$scratch/windowed" --bot --levels 1 --seed 1
    if [ "$code" -ne 0 ] || ! grep -q "^level 1: cleared, " "$scratch/out" || ! grep -q "^State hash: " "$scratch/out"
    then fail "the bot in a window: exit $code"
    elif grep -q "running headless" "$scratch/err"; then fail "the bot in a window ran headless"
    else passed=$((passed + 1)); fi
    # Its taps sent as touch screen events through the window: each one is exactly one press.
    run "$scratch/content" "$scratch/touch" --bot --bot-touch --levels 1 --seed 1
    touches="$(sed -n 's/^bot: \([0-9]*\) taps sent as touches, \([0-9]*\) presses seen$/\1 \2/p' "$scratch/out")"
    if [ "$code" -ne 0 ] || ! grep -q "^level 1: cleared, " "$scratch/out"; then fail "the bot by touch: exit $code"
    elif [ -z "$touches" ] || [ "${touches% *}" != "${touches#* }" ] || [ "${touches% *}" -eq 0 ]
    then fail "the bot by touch: taps and presses differ: '$touches'"
    else passed=$((passed + 1)); fi
    while IFS='|' read -r args wanted message; do
        read -ra argv <<<"$args"
        SUDSFIRE_CONTENT_DIR="$scratch/content" "$tool" shot "${argv[@]}" >"$scratch/out" 2>"$scratch/err"
        code=$?
        if [ "$code" -ne "$wanted" ] || ! grep -q -- "$message" "$scratch/err"; then fail "shot $args: exit $code"
        else passed=$((passed + 1)); fi
    done <<'CASES'
3 3 x.png|1|stage 3: level 3 has 2 stages
5 x.png|1|level 5: the game has 4 levels
0 x.png|2|wants LEVEL \[STAGE\] OUT.png
3 1 x.png --view side|2|--view wants start, path, reach or travel
3 1|2|level 3: wants the picture's file name
CASES
    unset DISPLAY
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
