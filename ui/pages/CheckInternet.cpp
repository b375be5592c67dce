/*
 * Shows or hides the offline notice by the platform's reachability. Start claims the static
 * instance, subscribes to scene changes and makes the first check; OnDisable and OnDestroy drop
 * the subscription.
 */
#include "ui/pages/CheckInternet.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Scene.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(CheckInternet);
REGISTER_ACTION(CheckInternet, CheckAgain);

void CheckInternet::Start()
{
    // A duplicate removes its own object and returns before subscribing, so its token stays 0 and
    // its OnDestroy leaves the first instance registered.
    if (instance && instance.Get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance.Reset(this);
    // Only a root object can outlive a scene load: keep the whole tree the notice sits in.
    Object::DontDestroyOnLoad(transform()->root()->gameObject());
    Ref<CheckInternet> self(this);
    sceneChangedToken = SceneManager::activeSceneChanged.Add([self](Scene&, Scene&) {
        if (!self) return;
        Log::Info("Scene changed");
        self->CheckAgain();
    });
    CheckAgain();
}

void CheckInternet::CheckAgain()
{
    bool offline = !NetworkReachability::IsReachable();
    if (offline) Log::Info("Error. Check internet connection!");
    if (errorMessage) errorMessage->SetActive(offline);
}

void CheckInternet::Unsubscribe()
{
    // Zero means no subscription, which makes the second call harmless when OnDestroy follows
    // OnDisable.
    if (sceneChangedToken == 0) return;
    SceneManager::activeSceneChanged.Remove(sceneChangedToken);
    sceneChangedToken = 0;
}

void CheckInternet::OnDisable()
{
    Unsubscribe();
}

void CheckInternet::OnDestroy()
{
    Unsubscribe();
    if (instance.Get() == this) instance.Reset(nullptr);
}

} // namespace Lumora::Sudsfire
