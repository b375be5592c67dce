#!/bin/bash
# The worked example of docs/LEVELS.md, as written there: every JSON block after a "<!-- file: PATH -->" line
# is written to PATH in a scratch copy of the content, which must then load, pass the gameplay check and be
# cleared by the bot.
#   LevelsDocTest.sh LEVELS_MD CONTENT_DIR SUDSFIRE_CONTENT SUDSFIRE
set -u
doc="$1" content="$2" tool="$3" game="$4"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r "$content" "$scratch/content"
export SUDSFIRE_CONTENT_DIR="$scratch/content" SDL_AUDIODRIVER=dummy

files=0
file=""
inside=0
while IFS= read -r line; do
    if [ "$inside" = 1 ]; then
        if [ "$line" = '```' ]; then inside=0; file=""; else printf '%s\n' "$line" >>"$scratch/content/$file"; fi
    elif [[ "$line" =~ ^\<\!--\ file:\ ([^ ]+)\ --\>$ ]]; then
        file="${BASH_REMATCH[1]}"
        case "$file" in *..*|/*) echo "LEVELS.md names a file outside the content: $file"; exit 1 ;; esac
    elif [ -n "$file" ] && [ "$line" = '```json' ]; then
        : >"$scratch/content/$file"
        inside=1
        files=$((files + 1))
    fi
done <"$doc"
if [ "$files" -lt 2 ]; then echo "LEVELS.md: $files example files found, wants the stage and the levels"; exit 1; fi

failed=0
if ! "$tool" validate "$scratch/content" >"$scratch/out" 2>&1; then
    echo "validate refuses the example:"; cat "$scratch/out"; failed=1
fi
if ! "$tool" check >"$scratch/out" 2>&1 || ! grep -q "^check: 1 levels, 2 stages, .* 0 findings$" "$scratch/out"; then
    echo "check refuses the example:"; cat "$scratch/out"; failed=1
fi
mkdir -p "$scratch/data"
if ! SUDSFIRE_DATA_DIR="$scratch/data" "$game" --headless --bot --levels 1 --seed 1 >"$scratch/out" 2>&1 ||
    ! grep -q "^level 1: cleared, " "$scratch/out"; then
    echo "the bot does not clear the example:"; grep "^level\|bot" "$scratch/out"; failed=1
fi
[ "$failed" = 0 ] && echo "the example of LEVELS.md: $files files, loads, checks clean, cleared"
exit "$failed"
