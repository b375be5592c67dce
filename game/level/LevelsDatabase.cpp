/*
 * Holds the checks and runtime lookups behind the authored levels and their environments. The two
 * Validate methods report bad entries through the read context, naming the path of the entry at
 * fault. At run time a level number is wrapped onto the authored list, and an environment is
 * applied in two independent halves: one swaps material references on the renderers under a root,
 * the other writes the main light, the shared render settings and the main camera. Neither half
 * stores the values it replaces, so an earlier look comes back only by being set again.
 */
#include "game/level/LevelsDatabase.h"

#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/level/LevelStage.h"

#include <algorithm>
#include <set>

namespace Lumora::Sudsfire {

REGISTER_DATA_ASSET(LevelsDatabase);
REGISTER_DATA_ASSET(EnvironmentData);

void EnvironmentData::Fields(Engine::FieldVisitor& v)
{
    v("materialRemaps", materialRemaps);
    v("lightColor", lightColor);
    v("lightIntensity", lightIntensity, Engine::FieldMeta::Range(0));
    v("lightRotation", lightRotation);
    v("shadowStrength", shadowStrength, Engine::FieldMeta::Range(0, 1));
    v("ambientSkyColor", ambientSkyColor);
    v("ambientGroundColor", ambientGroundColor);
    v("fog", fog);
    v("fogColor", fogColor);
    v("fogStartDistance", fogStartDistance, Engine::FieldMeta::Range(0));
    v("fogEndDistance", fogEndDistance, Engine::FieldMeta::Range(0));
    v("skyColor", skyColor);
}

void EnvironmentData::Validate(Engine::ReadContext& ctx) const
{
    // One set spans all the remaps, so a name repeated inside a single `from` list is refused as
    // well as one shared by two remaps.
    std::set<std::string> remapped;
    for (size_t i = 0; i < materialRemaps.size(); ++i) {
        const MaterialRemap& remap = materialRemaps[i];
        const std::string at = "materialRemaps[" + std::to_string(i) + "]";
        if (!remap.to) ctx.Fail(at + ".to: a remap needs the material to draw instead");
        if (remap.from.empty()) ctx.Fail(at + ".from: a remap needs at least one material to replace");
        for (size_t m = 0; m < remap.from.size(); ++m) {
            if (!remap.from[m]) ctx.Fail(at + ".from[" + std::to_string(m) + "]: empty material entry");
            // Materials are shared by name, so a name is what two remaps could fight over.
            if (!remapped.insert(remap.from[m]->name).second)
                ctx.Fail(at + ".from[" + std::to_string(m) + "]: '" + remap.from[m]->name +
                         "' is remapped twice");
        }
    }
    // Equal distances pass; only an end strictly below the start is refused.
    if (fogEndDistance < fogStartDistance)
        ctx.Fail("fogEndDistance: the fog ends (" + std::to_string(fogEndDistance) + ") before it starts (" +
                 std::to_string(fogStartDistance) + ")");
}

std::shared_ptr<Engine::Material> EnvironmentData::Remap(const std::shared_ptr<Engine::Material>& material) const
{
    // An empty material slot stays empty; the name comparison below also needs a non-null
    // material.
    if (!material) return material;
    // The first match in list order wins and its result is not looked up again: with A to B and B
    // to C, one call turns A into B. Applying the remaps a second time to the same renderers would
    // then turn that B into C.
    for (const MaterialRemap& remap : materialRemaps)
        for (const std::shared_ptr<Engine::Material>& from : remap.from)
            if (from && (from == material || from->name == material->name)) return remap.to;
    return material;
}

void EnvironmentData::ApplyMaterials(Engine::GameObject& root) const
{
    if (materialRemaps.empty()) return;
    // The loop variable is a reference, so the assignment replaces the renderer's own slot and
    // leaves the shared material itself unchanged.
    for (Engine::Renderer* renderer : root.GetComponentsInChildren<Engine::Renderer>(true))
        for (std::shared_ptr<Engine::Material>& material : renderer->sharedMaterials)
            material = Remap(material);
}

void EnvironmentData::ApplyLighting() const
{
    // Without a main light only the sun's values are skipped; ambient light and fog are still set.
    if (Engine::Light* sun = Engine::Light::main()) {
        sun->color = lightColor;
        sun->intensity = lightIntensity;
        sun->shadowStrength = shadowStrength;
        sun->transform()->SetEulerAngles(lightRotation);
    }
    Engine::RenderSettings::ambientSkyColor = ambientSkyColor;
    Engine::RenderSettings::ambientGroundColor = ambientGroundColor;
    Engine::RenderSettings::fog = fog;
    Engine::RenderSettings::fogColor = fogColor;
    Engine::RenderSettings::fogStartDistance = fogStartDistance;
    // Keeps the end from falling below the start: 30 and 20 give 30 and 30.
    Engine::RenderSettings::fogEndDistance = std::max(fogEndDistance, fogStartDistance);
    if (Engine::Camera* camera = Engine::Camera::main()) camera->backgroundColor = skyColor;
}

const LevelData* LevelsDatabase::GetLevel(int levelNumber) const
{
    // Also keeps the remainder below from dividing by zero.
    if (levels.empty()) return nullptr;
    int count = static_cast<int>(levels.size());
    int index = levelNumber % count;
    // The remainder takes the sign of the level number. With 3 levels, 7 gives 1, while -1 gives
    // -1 and becomes 2, the last level.
    if (index < 0) index += count;
    return &levels[index];
}

void LevelsDatabase::Validate(Engine::ReadContext& ctx) const
{
    if (levels.empty()) ctx.Fail("levels: the list is empty; the game needs at least one level");
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string at = "levels[" + std::to_string(i) + "].stages";
        if (levels[i].stages.empty()) ctx.Fail(at + ": a level needs at least one stage");
        for (size_t s = 0; s < levels[i].stages.size(); ++s) {
            const Engine::GameObject* stage = levels[i].stages[s];
            const std::string entry = at + "[" + std::to_string(s) + "]";
            if (!stage) ctx.Fail(entry + ": empty stage entry");
            if (!stage->GetComponent<LevelStage>()) ctx.Fail(entry + ": the prefab's root has no LevelStage");
        }
    }
}

} // namespace Lumora::Sudsfire
