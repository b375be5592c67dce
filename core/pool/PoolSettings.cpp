/*
 * Builds and edits the plain definition of a pool, from explicit arguments or by reading back an
 * existing Pool, and evens out the weights of its templates. The setters only assign and return
 * the same object, so calls chain and nothing is checked on the way. Weights change only when
 * RecalculateWeights hands the list to NormaliseWeights, so call it after editing the list if they
 * are to add up to 100.
 */
#include "core/pool/PoolSettings.h"

#include "core/pool/Pool.h"
#include "core/pool/internal/Weights.h"

#include <algorithm>
#include <utility>

namespace Lumora {

using Engine::GameObject;
using Engine::Ref;
using Engine::Transform;

MultiPoolTemplate::MultiPoolTemplate(Ref<GameObject> poolTemplate, int weight, bool isWeightLocked)
    : poolTemplate(std::move(poolTemplate)), weight(weight), isWeightLocked(isWeightLocked)
{}

void MultiPoolTemplate::Fields(Engine::FieldVisitor& v)
{
    // The visitor sees this member as "template"; the data is bound to that text and not to the
    // C++ name.
    v("template", poolTemplate);
    v("weight", weight);
    v("isWeightLocked", isWeightLocked);
}

PoolSettings::PoolSettings() = default;

PoolSettings::PoolSettings(std::string name, Ref<GameObject> singlePoolTemplate, int size, bool willGrow,
                           Ref<Transform> objectsContainer)
    : name(std::move(name)), type(PoolType::Single), singlePoolTemplate(std::move(singlePoolTemplate)),
      size(size), autoSizeIncrement(willGrow), objectsContainer(std::move(objectsContainer))
{}

// The template is read for its name and passed on as a copy, not moved: the order in which
// arguments are evaluated is not fixed, so a move could empty it before the name is read. A null
// template gives an empty name.
PoolSettings::PoolSettings(Ref<GameObject> singlePoolTemplate, int size, bool willGrow,
                           Ref<Transform> objectsContainer)
    : PoolSettings(singlePoolTemplate ? singlePoolTemplate->name : std::string(), singlePoolTemplate, size,
                   willGrow, std::move(objectsContainer))
{}

PoolSettings::PoolSettings(std::string name, std::vector<MultiPoolTemplate> multiPoolTemplates, int size,
                           bool willGrow, Ref<Transform> objectsContainer)
    : name(std::move(name)), type(PoolType::Multi), multiPoolTemplatesList(std::move(multiPoolTemplates)),
      size(size), autoSizeIncrement(willGrow), objectsContainer(std::move(objectsContainer))
{}

// The single template is taken over whatever the type is; the list stays empty when the pool
// reports no weighted templates.
PoolSettings::PoolSettings(const Pool& origin)
    : name(origin.Name()), type(origin.Type()), singlePoolTemplate(origin.SinglePoolTemplate()),
      size(origin.Size()), autoSizeIncrement(origin.AutoSizeIncrement()),
      objectsContainer(origin.ObjectsContainer())
{
    for (int i = 0; i < origin.MultiPoolTemplatesAmount(); ++i) {
        multiPoolTemplatesList.push_back(origin.MultiPoolTemplateByIndex(i));
    }
}

PoolSettings& PoolSettings::SetName(std::string value)
{
    name = std::move(value);
    return *this;
}

PoolSettings& PoolSettings::SetType(PoolType value)
{
    type = value;
    return *this;
}

PoolSettings& PoolSettings::SetSingleTemplate(Ref<GameObject> value)
{
    singlePoolTemplate = std::move(value);
    return *this;
}

PoolSettings& PoolSettings::SetMultiTemplatesList(std::vector<MultiPoolTemplate> value)
{
    multiPoolTemplatesList = std::move(value);
    return *this;
}

PoolSettings& PoolSettings::SetSize(int value)
{
    size = value;
    return *this;
}

PoolSettings& PoolSettings::SetAutoSizeIncrement(bool value)
{
    autoSizeIncrement = value;
    return *this;
}

PoolSettings& PoolSettings::SetObjectsContainer(Ref<Transform> value)
{
    objectsContainer = std::move(value);
    return *this;
}

// Assigning a fresh value resets every member through its default initialiser, so a new member
// with one needs no line here.
PoolSettings& PoolSettings::Reset()
{
    *this = PoolSettings();
    return *this;
}

void PoolSettings::RecalculateWeights()
{
    Internal::NormaliseWeights(multiPoolTemplatesList);
}

void PoolSettings::Fields(Engine::FieldVisitor& v)
{
    v("name", name);
    v("type", type);
    v("singlePoolTemplate", singlePoolTemplate);
    v("multiPoolTemplatesList", multiPoolTemplatesList);
    v("size", size);
    v("autoSizeIncrement", autoSizeIncrement);
    v("objectsContainer", objectsContainer);
}

namespace Internal {

void NormaliseWeights(std::vector<MultiPoolTemplate>& list)
{
    int locked = 0;
    int unlocked = 0;
    for (const MultiPoolTemplate& entry : list) {
        if (entry.isWeightLocked)
            locked += entry.weight;
        else
            ++unlocked;
    }
    // Also covers the empty list, and keeps the division below from dividing by zero.
    if (unlocked == 0) return;
    // Negative shares would make the random pick skip entries unpredictably.
    int rest = std::max(0, 100 - locked);
    // With 30 locked and three unlocked entries, rest is 70, share 23 and extra 1, so the unlocked
    // ones get 24, 23 and 23 in list order.
    int share = rest / unlocked;
    int extra = rest % unlocked;
    // Entries keep their order, since the position in the list is the template index.
    std::vector<MultiPoolTemplate> rebuilt;
    rebuilt.reserve(list.size());
    for (const MultiPoolTemplate& entry : list) {
        if (entry.isWeightLocked) {
            rebuilt.push_back(entry);
            continue;
        }
        int weight = share;
        if (extra > 0) {
            ++weight;
            --extra;
        }
        // The previous weight of an unlocked entry plays no part, so a second run gives the same
        // list.
        rebuilt.emplace_back(entry.poolTemplate, weight, false);
    }
    list = std::move(rebuilt);
}

} // namespace Internal

} // namespace Lumora
