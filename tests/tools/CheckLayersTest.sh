#!/usr/bin/env bash
# The layer check on small scratch trees: each case writes one including file and the file it includes,
# runs tools/check-layers on the tree and compares the verdict (and, for a refusal, the file:line reported).
set -uo pipefail

check="${1:?usage: CheckLayersTest.sh PATH/TO/check-layers}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0

# case FROM INCLUDE TARGET EXPECT: FROM includes "INCLUDE", which is the file TARGET; EXPECT is ok or refused.
run_case() {
    local from="$1" include="$2" target="$3" expect="$4"
    local tree="$scratch/tree$((passed + failed))"
    mkdir -p "$tree/$(dirname "$from")" "$tree/$(dirname "$target")"
    printf '// header\n' >"$tree/$target"
    printf '#pragma once\n\n#include "%s"\n' "$include" >>"$tree/$from"
    local out code
    out="$("$check" "$tree" 2>&1)"
    code=$?
    local verdict=ok
    [ "$code" -ne 0 ] && verdict=refused
    if [ "$verdict" != "$expect" ]; then
        echo "FAIL: $from includes \"$include\": expected $expect, got $verdict (exit $code)"
        echo "$out" | sed 's/^/    /'
        failed=$((failed + 1))
        return
    fi
    if [ "$expect" = refused ] && ! grep -q "^$from:3: " <<<"$out"; then
        echo "FAIL: $from includes \"$include\": refused without naming $from:3"
        echo "$out" | sed 's/^/    /'
        failed=$((failed + 1))
        return
    fi
    if [ "$expect" = refused ] && [ "$code" -ne 1 ]; then
        echo "FAIL: $from includes \"$include\": refused with exit $code instead of 1"
        failed=$((failed + 1))
        return
    fi
    passed=$((passed + 1))
}

while read -r from include target expect; do
    [ -z "$from" ] || [ "${from:0:1}" = "#" ] && continue
    [ "$target" = "-" ] && target="$include"
    run_case "$from" "$include" "$target" "$expect"
done <<'CASES'
# including file                 include                                 target (- as written)        verdict
engine/scene/Scene.h             engine/scene/Transform.h                -                            ok
engine/render/Mesh.h             engine/base/Math.h                      -                            ok
engine/ui/Canvas.h               engine/render/Renderer.h                -                            ok
engine/animation/Animator.h      engine/render/Renderer.h                -                            ok
engine/base/Math.h               engine/platform/Screen.h                -                            refused
engine/render/Mesh.h             engine/animation/Avatar.h               -                            refused
engine/scene/Scene.h             engine/content/Prefab.h                 -                            refused
engine/scene/Application.cpp     engine/input/Input.h                    -                            refused
engine/audio/AudioMixer.cpp      engine/render/Window.h                  -                            refused
engine/physics/Rigidbody.h       engine/ui/Canvas.h                      -                            refused
core/save/SaveController.h       engine/platform/DataFolder.h            -                            ok
core/tween/Tween.h               core/save/Save.h                        -                            ok
engine/scene/Scene.h             core/save/Save.h                        -                            refused
ui/framework/Page.h              core/tween/Tween.h                      -                            ok
core/audio/AudioController.h     ui/framework/Page.h                     -                            refused
game/level/Level.h               ui/pages/MenuPage.h                     -                            ok
store/StoreController.h          game/shooting/Gun.h                     -                            ok
ui/pages/MenuPage.h              store/Skin.h                            -                            ok
ui/framework/Page.h              ui/pages/MenuPage.h                     -                            refused
core/startup/GameLoader.h        game/session/Session.h                  -                            refused
engine/render/Mesh.h             store/Skin.h                            -                            refused
game/session/Session.h           app/BuildList.h                         -                            refused
engine/base/Log.cpp              tests/support/HeadlessFixture.h         -                            refused
app/Main.cpp                     game/session/Session.h                  -                            ok
tests/engine/SceneTest.cpp       game/session/Session.h                  -                            ok
bench/scene_bench.cpp            tests/support/HeadlessFixture.h         -                            ok
fuzz/save_fuzz.cpp               core/save/Save.h                        -                            ok
engine/physics/Joint.cpp         engine/physics/internal/World.h         -                            ok
engine/physics/internal/A.cpp    engine/physics/internal/World.h         -                            ok
tests/engine/PhysicsTest.cpp     engine/physics/internal/World.h         -                            ok
bench/physics_bench.cpp          engine/physics/internal/World.h         -                            ok
engine/render/Mesh.cpp           engine/physics/internal/World.h         -                            refused
engine/physics/Joint.cpp         engine/scene/internal/World.h           -                            refused
game/level/Level.cpp             core/pool/internal/Weights.h            -                            refused
app/Main.cpp                     engine/render/internal/GLDevice.h       -                            refused
fuzz/save_fuzz.cpp               core/save/internal/Utf.h                -                            refused
engine/render/Mesh.cpp           ../../game/level/Level.h                game/level/Level.h           refused
engine/render/Mesh.cpp           ../base/Math.h                          engine/base/Math.h           ok
engine/render/Mesh.cpp           stb_image.h                             other/stb_image.h            ok
engine/Stray.h                   engine/base/Math.h                      -                            refused
engine/base/Math.h               engine/newmodule/Thing.h                -                            refused
CASES

# A tree whose only file includes nothing passes.
mkdir -p "$scratch/empty/engine/base"
printf '#pragma once\n' >"$scratch/empty/engine/base/Math.h"
if "$check" "$scratch/empty" >/dev/null 2>&1; then passed=$((passed + 1)); else
    echo "FAIL: a tree without includes was refused"
    failed=$((failed + 1))
fi

# Every offending include of a file is listed, each with its own line.
tree="$scratch/several"
mkdir -p "$tree/engine/base" "$tree/engine/render" "$tree/game/level"
printf '// header\n' >"$tree/engine/render/Mesh.h"
printf '// header\n' >"$tree/game/level/Level.h"
printf '#include "engine/render/Mesh.h"\n#include <vector>\n#include "game/level/Level.h"\n' >"$tree/engine/base/Math.h"
out="$("$check" "$tree" 2>&1)"
if grep -q '^engine/base/Math.h:1: ' <<<"$out" && grep -q '^engine/base/Math.h:3: ' <<<"$out" &&
    grep -q '2 include(s) break' <<<"$out"; then
    passed=$((passed + 1))
else
    echo "FAIL: two upward includes in one file were not both listed"
    echo "$out" | sed 's/^/    /'
    failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
