#!/usr/bin/env bash
# The two programs as a person starts them: without a display, with bad values, asking for help, stopped by
# a signal, and linked without their components. Each case checks the exit code and what goes where.
#   ProgramTest.sh SUDSFIRE SUDSFIRE_CONTENT CONTENT_TOOL_WITHOUT_LINK_GAME TEST_MAIN_WITHOUT_LINK_GAME CONTENT_DIR
set -uo pipefail

game="$1" tool="$2" unlinkedTool="$3" unlinkedTests="$4" content="$5"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export SUDSFIRE_DATA_DIR="$scratch/data" SUDSFIRE_CONTENT_DIR="$content" SDL_AUDIODRIVER=dummy
mkdir -p "$SUDSFIRE_DATA_DIR"

passed=0
failed=0
fail() {
    echo "FAIL: $1"
    sed 's/^/    stdout: /' "$scratch/out"
    sed 's/^/    stderr: /' "$scratch/err"
    failed=$((failed + 1))
}

# expect NAME CODE STDOUT_PATTERN STDERR_PATTERN -- COMMAND...: "" skips a pattern, "EMPTY" wants nothing.
expect() {
    local name="$1" code="$2" outPattern="$3" errPattern="$4"
    shift 5
    "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
    local got=$?
    if [ "$got" -ne "$code" ]; then fail "$name: exit $got, wanted $code"; return; fi
    for stream in out err; do
        local pattern="$outPattern"
        [ "$stream" = err ] && pattern="$errPattern"
        if [ "$pattern" = EMPTY ]; then
            if [ -s "$scratch/$stream" ]; then fail "$name: std$stream should be empty"; return; fi
        elif [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$scratch/$stream"; then
            fail "$name: std$stream lacks /$pattern/"
            return
        fi
    done
    passed=$((passed + 1))
}

noDisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
badDisplay=(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987)

expect "a display that cannot be opened" 0 "" "running headless" -- "${badDisplay[@]}" "$game" --frames 30
grep -q "Headless run done: 30 frames" "$scratch/err" || fail "the unopened display still plays its 30 frames"
expect "no display named" 0 "" "no display \(DISPLAY and WAYLAND_DISPLAY are not set\): running headless" -- \
    "${noDisplay[@]}" "$game" --frames 5
expect "--help" 0 "^usage: sudsfire \[--headless\]" EMPTY -- "$game" --help
expect "-h" 0 "^usage: sudsfire " EMPTY -- "$game" -h
expect "the content tool's --help" 0 "^usage: sudsfire-content validate" EMPTY -- "$tool" --help

# Bad values: the error names what is allowed, the usage follows on stderr, nothing on stdout.
while IFS='|' read -r args message; do
    [ -z "$args" ] && continue
    read -ra argv <<<"$args"
    expect "sudsfire $args" 2 EMPTY "^sudsfire: $message" -- "${noDisplay[@]}" "$game" "${argv[@]}"
    grep -q "^usage: sudsfire" "$scratch/err" || fail "sudsfire $args: no usage after the error"
done <<'CASES'
--frames -1|--frames wants a whole number of frames from 0 to 2147483647, got '-1'
--frames 10abc|--frames wants a whole number
--frames 4294967296|--frames wants a whole number
--seed -3|--seed wants a whole number from 0 to 18446744073709551615
--seed 1.5|--seed wants a whole number
--tap 5:10|--tap wants FRAME:X:Y
--tap 5:10:-2|--tap wants FRAME:X:Y
--headless --frames|--frames needs a number of frames
--colour red|unknown option '--colour'
CASES

# SIGINT and SIGTERM end a long headless run through the quit path, with exit 0.
for signal in INT TERM; do
    "${noDisplay[@]}" "$game" --headless --frames 2000000000 >"$scratch/out" 2>"$scratch/err" </dev/null &
    pid=$!
    # Signals before start-up would meet the default handling: wait until the game runs (a busy machine is slow).
    for _ in $(seq 600); do
        grep -q "Headless run: " "$scratch/err" && break
        sleep 0.1
    done
    kill -s "$signal" "$pid"
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -s KILL "$pid"
        wait "$pid" 2>/dev/null
        fail "SIG$signal: still running a minute later"
        continue
    fi
    wait "$pid"
    code=$?
    if [ "$code" -ne 0 ]; then fail "SIG$signal: exit $code"; continue; fi
    if ! grep -q "Quitting on a termination signal" "$scratch/err" || ! grep -q "Headless run done" "$scratch/err"; then
        fail "SIG$signal: did not quit through the quit path"
        continue
    fi
    passed=$((passed + 1))
done

# Forgetting sudsfire_link_game fails at start, saying what to do.
message="no components are registered: link the engine with sudsfire_link_game"
expect "content tool without its components" 1 "" "$message" -- "$unlinkedTool" validate "$content"
expect "test program without its components" 1 "" "$message" -- "$unlinkedTests"
expect "the content tool linked as it should" 0 "" "" -- "$tool" validate "$content"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
