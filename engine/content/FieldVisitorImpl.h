/*
 * Finds what a typed reference means by an object: the object itself if it already has type T,
 * otherwise its GameObject or what GetComponent finds there, and null if there is no match.
 */
#pragma once

// Template bodies of FieldVisitor.h that need the scene types.
#include "engine/scene/GameObject.h"

namespace Engine::Internal {

template <class T>
T* FindOn(Object* o)
{
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go;
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
        return nullptr;
    } else {
        if (T* t = dynamic_cast<T*>(o)) return t;
        GameObject* go = dynamic_cast<GameObject*>(o);
        if (!go) {
            if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
        }
        return go ? go->GetComponent<T>() : nullptr;
    }
}

} // namespace Engine::Internal
