#pragma once

// Definitions from which pools are built: the pool type, weighted templates of a multi-type pool and the
// settings value.
//
//     Pool pool(PoolSettings("Splash", splashTemplate, 10, true, container));
//     GameObject* splash = pool.GetPooledObject(hitPoint);   // free = inactive; give it back with
//     SetActive(false)

#include "engine/content/FieldVisitor.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <vector>

namespace Lumora {

class Pool;

enum class PoolType
{
    Single = 0, // copies of one template
    Multi = 1,  // copies of several weighted templates
};

/// One weighted spawn template of a multi-type pool.
struct MultiPoolTemplate
{
    MultiPoolTemplate() = default;
    MultiPoolTemplate(Engine::Ref<Engine::GameObject> poolTemplate, int weight, bool isWeightLocked);

    /// The template this entry copies (authored as "template").
    Engine::Ref<Engine::GameObject> poolTemplate;
    /// Share of random picks; in percent once the weights are normalised.
    int weight = 0;
    /// A locked weight keeps its value when the weights are normalised.
    bool isWeightLocked = false;

    void Fields(Engine::FieldVisitor& v);
};

/// The definition of a pool. A value: copy it, change it with the fluent setters, build pools from it.
struct PoolSettings
{
    /// The defaults of Reset().
    PoolSettings();
    /// A single-type pool.
    PoolSettings(std::string name, Engine::Ref<Engine::GameObject> singlePoolTemplate, int size,
                 bool willGrow, Engine::Ref<Engine::Transform> objectsContainer = nullptr);
    /// A single-type pool named after its template.
    PoolSettings(Engine::Ref<Engine::GameObject> singlePoolTemplate, int size, bool willGrow,
                 Engine::Ref<Engine::Transform> objectsContainer = nullptr);
    /// A multi-type pool; the list is taken over as it is.
    PoolSettings(std::string name, std::vector<MultiPoolTemplate> multiPoolTemplates, int size, bool willGrow,
                 Engine::Ref<Engine::Transform> objectsContainer = nullptr);
    /// The definition of an existing pool (its weighted entries copied one by one).
    explicit PoolSettings(const Pool& origin);

    std::string name;                                   // the pool's name; the registry key
    PoolType type = PoolType::Single;                   // single- or multi-type
    Engine::Ref<Engine::GameObject> singlePoolTemplate; // template of a single-type pool
    std::vector<MultiPoolTemplate>
        multiPoolTemplatesList;                      // templates of a multi-type pool; index = template index
    int size = 10;                                   // objects created per template when the pool fills
    bool autoSizeIncrement = true;                   // an exhausted pool grows by one object on demand
    Engine::Ref<Engine::Transform> objectsContainer; // parent of the pool's objects; none = scene root

    PoolSettings& SetName(std::string value);
    PoolSettings& SetType(PoolType value);
    PoolSettings& SetSingleTemplate(Engine::Ref<Engine::GameObject> value);
    PoolSettings& SetMultiTemplatesList(std::vector<MultiPoolTemplate> value);
    PoolSettings& SetSize(int value);
    PoolSettings& SetAutoSizeIncrement(bool value);
    PoolSettings& SetObjectsContainer(Engine::Ref<Engine::Transform> value);

    /// Back to the defaults: empty name, Single, no template, empty list, size 10, growing, no container.
    PoolSettings& Reset();
    /// Normalises the weights to add up to 100: locked entries keep theirs, the unlocked ones share the rest
    /// evenly, the first ones taking one more each while a remainder is left. A list without unlocked
    /// entries stays as it is.
    void RecalculateWeights();

    void Fields(Engine::FieldVisitor& v);
};

} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::PoolType, "Single", "Multi")
