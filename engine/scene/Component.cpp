/*
 * Holds the component side of enabling, routines and destruction: these methods check the object's
 * own flags and then hand the work to the World. Destroy queues an object for the end of the
 * frame, whereas DestroyImmediate acts within the call.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/World.h"

namespace Engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

Behaviour::~Behaviour()
{
    if (routineCount_ > 0) Internal::World::Get().StopAll(*this);
}

void Behaviour::SetEnabled(bool value)
{
    if (enabled_ == value) return;
    enabled_ = value;
    GameObject* go = gameObject();
    // On an inactive object, or before Awake, only the flag changes and no callback runs from
    // here.
    if (!go || !go->activeInHierarchy() || !awoken()) return;
    if (value)
        Internal::World::Get().EnableBehaviour(*this);
    else
        Internal::World::Get().DisableBehaviour(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine)
{
    // Tests enableCalled_ rather than enabled_, so an enabled behaviour on an inactive object is
    // refused too and the caller gets an empty handle.
    if (!enableCalled_) {
        Log::Warning("Routine couldn't be started because the behaviour '" + name + "' is inactive or disabled");
        return {};
    }
    return Internal::World::Get().Start(*this, routine.Release());
}

void Behaviour::StopRoutine(RoutineHandle handle)
{
    Internal::RoutineState* s = Internal::World::Get().Find(handle.id);
    // The host check makes a handle from another behaviour a no-op; a routine can only be stopped
    // here by the behaviour that runs it.
    if (s && s->host == this) Internal::World::Get().Stop(handle.id);
}

void Behaviour::StopAllRoutines()
{
    if (routineCount_ > 0) Internal::World::Get().StopAll(*this);
}

// ---- Object statics ----

void Object::Destroy(Object* object)
{
    if (!object || !object->IsAlive()) return;
    Internal::World::Get().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object)
{
    if (!object || !object->IsAlive()) return;
    // Objects that are neither game objects nor components are left alone.
    if (auto* go = dynamic_cast<GameObject*>(object))
        Internal::World::Get().DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object))
        Internal::World::Get().DestroyComponentNow(*c);
}

void Object::DontDestroyOnLoad(Object* object)
{
    if (!object) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    }
    if (!go) return;
    if (go->transform()->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Scene& persistent = SceneManager::persistentScene();
    if (go->scene() == &persistent || !go->scene() || !go->scene()->runsLifecycle()) return;
    // The whole tree moves; children are owned by the scene too.
    std::vector<GameObject*> tree{go};
    // Walks by index because the list grows during the loop, which would invalidate iterators. A
    // root with children A and B, and C under A, gives root, A, B, C.
    for (size_t i = 0; i < tree.size(); ++i)
        for (Transform* child : tree[i]->transform()->children()) tree.push_back(child->gameObject());
    // Moving starts only once the list is complete. Release hands over ownership from the old
    // scene and Adopt takes it, one object at a time.
    for (GameObject* g : tree) persistent.Adopt(g->scene()->Release(g));
}

} // namespace Engine
