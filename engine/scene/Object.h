#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

class GameObject;
class Transform;

namespace Internal {
/// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LivenessToken
{
    bool alive = true;
};
} // namespace Internal

/// Base of everything that lives in a scene: a name, an instance id and a liveness token.
class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    /// Unique for the process, increasing in creation order.
    int GetInstanceID() const { return instanceId_; }
    /// False once destruction has begun (OnDestroy is running or has run).
    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<Internal::LivenessToken>& livenessToken() const { return token_; }

    /// Destroys a game object (with its children) or a component at the end of the frame.
    static void Destroy(Object* object);
    /// Destroys at once. Not to be called on an object whose callback is running.
    static void DestroyImmediate(Object* object);
    /// Moves a root game object (or the root of a component's object) to the persistent scene.
    static void DontDestroyOnLoad(Object* object);
    /// Deep copy of a game object tree (a prefab template or a live object). References that point inside
    /// the copied tree are remapped to the copy; outside references are kept. The copy keeps the name.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

protected:
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<Internal::LivenessToken> token_;
    int instanceId_;
};

namespace Internal {
template <class T>
const Object* AsObject(const T* p)
{
    if constexpr (std::is_base_of_v<Object, T>)
        return p;
    else
        return dynamic_cast<const Object*>(p);
}
} // namespace Internal

/// A weak, nullable handle to a scene object (or to an interface one implements). Tests false once the
/// object is destroyed; the only way to keep hold of an object beyond the current call.
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_)
    {
    }

    void Reset(T* p = nullptr)
    {
        ptr_ = p;
        token_.reset();
        if (const Object* o = p ? Internal::AsObject(p) : nullptr) token_ = o->livenessToken();
        if (!token_) ptr_ = nullptr;
    }

    bool alive() const { return token_ && token_->alive; }
    explicit operator bool() const { return alive(); }
    /// The object, or null once it is destroyed.
    T* Get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    /// The pointer as last set, even if dead (only to compare identity; never dereference).
    T* raw() const { return ptr_; }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return !alive(); }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<Internal::LivenessToken> token_;
    T* ptr_ = nullptr;
};

} // namespace Engine
