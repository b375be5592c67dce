#!/usr/bin/env bash
# Replays are bit for bit: the bot plays every shipped level alone with three seeds, recording each run, and
# each recording replayed from a fresh data folder must end in the recorded state hash. Three runs at a time.
#   ReplayLevelsTest.sh SUDSFIRE CONTENT_DIR [SEEDS...]
set -uo pipefail

game="$1" content="$2"
shift 2
seeds=("$@")
[ "${#seeds[@]}" -gt 0 ] || seeds=(1 2 3)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=dummy SUDSFIRE_CONTENT_DIR="$content" GAME="$game" SCRATCH="$scratch"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# The game names its level count when asked for more levels than it has.
SUDSFIRE_DATA_DIR="$scratch/count" "$game" --headless --bot --levels 1-100000 >/dev/null 2>"$scratch/count.err" </dev/null
count="$(sed -n 's/.*the game has \([0-9]*\) levels.*/\1/p' "$scratch/count.err")"
if [ -z "$count" ]; then
    echo "FAIL: no level count from the game"
    cat "$scratch/count.err"
    exit 1
fi

# One level and seed: "LEVEL SEED RECORDED REPLAYED CODE", a hash "-" when that run printed none, CODE the
# replay's exit code (1 when it names a part of the state that differs).
one() {
    local level="$1" seed="$2" base="$SCRATCH/$1-$2" recorded replayed code
    mkdir -p "$base.rec.d" "$base.play.d"
    recorded="$(SUDSFIRE_DATA_DIR="$base.rec.d" "$GAME" --headless --bot --levels "$level" --seed "$seed" \
        --record "$base.rec" 2>/dev/null </dev/null | sed -n 's/^State hash: //p')"
    SUDSFIRE_DATA_DIR="$base.play.d" "$GAME" --headless --replay "$base.rec" >"$base.out" 2>"$base.err" </dev/null
    code=$?
    replayed="$(sed -n 's/^State hash: //p' "$base.out")"
    echo "$level $seed ${recorded:--} ${replayed:--} $code"
    grep "^sudsfire: " "$base.err" >&2
}
export -f one
for seed in "${seeds[@]}"; do
    for level in $(seq 1 "$count"); do echo "$level $seed"; done
done | xargs -P 3 -n 2 bash -c 'one "$0" "$1"' >"$scratch/table"

failed=0
while read -r level seed recorded replayed code; do
    if [ "$recorded" = - ] || [ "$recorded" != "$replayed" ] || [ "$code" -ne 0 ]; then
        echo "FAIL: level $level, seed $seed: recorded $recorded, replayed $replayed, exit $code"
        failed=$((failed + 1))
    fi
done < <(sort -n -k2 -k1 "$scratch/table")
runs="$(wc -l <"$scratch/table")"
echo "$((runs - failed)) of $runs replays ($count levels x ${#seeds[@]} seeds) end in the recorded hash"
[ "$failed" -eq 0 ] && [ "$runs" -eq $((count * ${#seeds[@]})) ]
