#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace Lumora::Sudsfire {

/// The offline notice: one instance for the whole process (its object survives scene loads), which shows
/// `errorMessage` while the platform reports no network, checked at start and after every scene change.
class CheckInternet : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> errorMessage; // the notice

    void Fields(Engine::FieldVisitor& v) override { v("errorMessage", errorMessage); }
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Shows the notice when there is no network, hides it otherwise (also bound to the notice's button).
    void CheckAgain();

    /// The live instance, or none.
    static CheckInternet* Instance() { return instance.Get(); }

private:
    void Unsubscribe();

    static inline Engine::Ref<CheckInternet> instance;
    uint64_t sceneChangedToken = 0;
};

} // namespace Lumora::Sudsfire
