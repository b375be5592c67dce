#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

class Collider;
class FieldVisitor;
class GameObject;
class Transform;

class Component;
namespace Internal {
class World;
template <class T>
std::unique_ptr<Component> CreateComponent();
/// Whether T has trigger calls of its own. A type that hides its override is taken to have them.
template <class T>
constexpr bool HasTriggerCalls();
} // namespace Internal

/// A part of a game object. The engine calls the lifecycle callbacks below, in this order and with these
/// rules:
/// - `Awake` when the component is created on an object that is active in the hierarchy, or when its object
///   first becomes active; once per component.
/// - `OnEnable` after Awake and whenever the component (a Behaviour: when enabled) becomes active again;
///   `OnDisable` when it stops being active and enabled.
/// - `Start` once, before the component's first FixedUpdate or Update, while it is active and enabled.
/// - `FixedUpdate` every physics step, `Update` every frame, `LateUpdate` after every frame.
/// - `OnTriggerEnter/Exit` after a physics step for each new or ended trigger pair.
/// - `OnDestroy` when it is destroyed, if it had been awoken.
/// Within one callback kind components are called in the order they were created.
class Component : public Object
{
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    /// Shortcuts to the same calls on the game object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;

    /// Lists the authored fields (loading, Instantiate, saving back, describe).
    virtual void Fields(FieldVisitor&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}
    /// The object's layer changed (physics re-filters its colliders).
    virtual void OnLayerChanged() {}
    /// The object's parent changed, or the parent of an object above it.
    virtual void OnTransformParentChanged() {}
    /// A component whose type has trigger calls joined the object (physics forms the pairs it may hear).
    virtual void OnTriggerReceiverAdded() {}
    /// False when the component's type has no trigger calls of its own: trigger pairs that only such
    /// components would hear are never formed. Components made as a known type (AddComponent<T>, content)
    /// know it; any other is taken to receive them.
    bool receivesTriggerCalls() const { return receivesTriggerCalls_; }

    /// True for components whose enabled state the engine tracks (Behaviour).
    virtual bool IsBehaviour() const { return false; }
    bool awoken() const { return awoken_; }

    /// Components of one size come from the same slabs, so the per-frame walks touch memory in order.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Internal::World;
    template <class T>
    friend std::unique_ptr<Component> Internal::CreateComponent();
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool destroying_ = false;
    bool receivesTriggerCalls_ = true;
};

template <class T>
constexpr bool Internal::HasTriggerCalls()
{
    using Call = void (Component::*)(Collider&);
    if constexpr (requires { &T::OnTriggerEnter; &T::OnTriggerExit; })
        return !std::is_same_v<decltype(&T::OnTriggerEnter), Call> ||
               !std::is_same_v<decltype(&T::OnTriggerExit), Call>;
    else
        return true;
}

/// A component that can be enabled and disabled, receives the per-frame callbacks and hosts routines.
class Behaviour : public Component
{
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled, awake and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return enableCalled_; }
    bool IsBehaviour() const override { return true; }

    /// Runs the routine up to its first wait now; it then resumes once a frame after Update.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Object;
    friend class Internal::World;
    bool enabled_ = true;
    bool enableCalled_ = false; // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    int listIndex_ = -1;   // slot in the world's behaviour list
    int routineCount_ = 0; // routines this behaviour hosts
};

} // namespace Engine
