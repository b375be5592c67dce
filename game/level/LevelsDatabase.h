#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/render/RenderFields.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Lumora::Sudsfire {

/// Materials a level group paints over the stage templates' own: every renderer of the level that draws one
/// of `from` draws `to` instead.
struct MaterialRemap
{
    std::vector<std::shared_ptr<Engine::Material>> from;
    std::shared_ptr<Engine::Material> to;

    void Fields(Engine::FieldVisitor& v)
    {
        v("from", from);
        v("to", to);
    }
};

/// The look of a level group (content/environments/NAME.json): material remaps over the stages, the sun,
/// the ambient light, fog and the sky behind everything. Stage templates stay shared between groups; the
/// environment makes a warehouse of an office.
struct EnvironmentData
{
    std::vector<MaterialRemap> materialRemaps;
    Engine::Color lightColor = Engine::Color(1.0f, 0.96f, 0.88f);
    float lightIntensity = 0.95f;
    Engine::Vector3 lightRotation = {50, 30, 0}; // Euler degrees of the sun's transform
    float shadowStrength = 0.75f;
    Engine::Color ambientSkyColor = Engine::Color(0.49f, 0.54f, 0.61f);
    Engine::Color ambientGroundColor = Engine::Color(0.35f, 0.3f, 0.24f);
    bool fog = true;
    Engine::Color fogColor = Engine::Color(0.81f, 0.88f, 0.94f);
    float fogStartDistance = 30.0f;
    float fogEndDistance = 80.0f;
    Engine::Color skyColor = Engine::Color(0.74f, 0.82f, 0.9f); // the main camera's clear colour

    /// The material a renderer draws instead of `material`: its remap's `to`, or `material` itself.
    std::shared_ptr<Engine::Material> Remap(const std::shared_ptr<Engine::Material>& material) const;
    /// Remaps the materials of every renderer under `root`, inactive ones included.
    void ApplyMaterials(Engine::GameObject& root) const;
    /// The sun (the first enabled light), ambient light, fog and the main camera's clear colour.
    void ApplyLighting() const;

    void Fields(Engine::FieldVisitor& v);
    /// Refuses a remap without a target or sources, a material remapped twice, fog that ends before it starts.
    void Validate(Engine::ReadContext& ctx) const;
};

/// One authored level: its stage templates in play order (prefabs whose root carries a LevelStage) and the
/// environment that dresses them (none keeps the look the game scene was authored with).
struct LevelData
{
    std::vector<Engine::GameObject*> stages;
    const EnvironmentData* environment = nullptr;

    const std::vector<Engine::GameObject*>& Stages() const { return stages; }
    const EnvironmentData* Environment() const { return environment; }
    void Fields(Engine::FieldVisitor& v)
    {
        v("stages", stages);
        v("environment", environment);
    }
};

/// Every authored level, in play order (content/databases/levels.json).
struct LevelsDatabase
{
    static constexpr const char* ASSET_NAME = "databases/levels";

    std::vector<LevelData> levels;
    /// Stage templates offered to level tools; the running game never reads them.
    std::vector<Engine::GameObject*> stagesForGeneration;

    const std::vector<LevelData>& Levels() const { return levels; }
    const std::vector<Engine::GameObject*>& StagesForGeneration() const { return stagesForGeneration; }

    /// The level for a level number: the numbers cycle through the authored levels, so the index may grow
    /// past their count. Negative numbers count back from the end. None when there are no levels.
    const LevelData* GetLevel(int levelNumber) const;

    void Fields(Engine::FieldVisitor& v)
    {
        v("levels", levels);
        v("stagesForGeneration", stagesForGeneration);
    }
    /// Refuses what cannot be played: no levels, a level without stages, an empty stage entry.
    void Validate(Engine::ReadContext& ctx) const;
};

} // namespace Lumora::Sudsfire
