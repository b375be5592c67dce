#pragma once

#include "engine/scene/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
namespace Internal {
class World;
}

/// A set of root objects loaded together. The active scene is replaced by a load; the persistent scene
/// holds the objects marked DontDestroyOnLoad; a template scene holds prefab templates, which never run.
class Scene
{
public:
    enum class Kind { Regular, Persistent, Templates };

    Scene(std::string name, int buildIndex, Kind kind);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Kind kind() const { return kind_; }
    /// False for template scenes: their objects are never awoken or updated.
    bool runsLifecycle() const { return kind_ != Kind::Templates; }
    bool isLoaded() const { return loaded_; }
    /// Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int objectCount() const { return static_cast<int>(objects_.size()); }
    /// Destroys every object in the scene at once.
    void Clear();

private:
    friend class GameObject;
    friend class Object;
    friend class SceneManager;
    friend class Transform;
    friend class Internal::World;
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);

    std::string name_;
    int buildIndex_;
    Kind kind_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

/// Progress of a background scene load. Loading runs to 0.9 and holds there while
/// allowSceneActivation is false; activation replaces the scene at the end of a frame.
class AsyncOperation
{
public:
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    /// Called once, after the new scene is active.
    Event<> completed;
};

/// The build list and the loading of scenes.
class SceneManager
{
public:
    using Builder = std::function<void(Scene&)>;

    /// Adds a scene to the build list (its index is the registration order). The builder fills a new
    /// scene; preload (optional) runs during a background load before activation.
    static int RegisterScene(std::string name, Builder builder, std::function<void()> preload = {});
    static int sceneCountInBuildSettings();
    static std::string GetSceneNameByBuildIndex(int index);

    /// Replaces the active scene at the end of the frame. Unknown scenes are logged and ignored.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene& GetActiveScene();
    static Scene& persistentScene();
    /// Where prefab templates live; never updated.
    static Scene& templateScene();

    /// (previous scene, new scene) after every activation.
    static Event<Scene&, Scene&> activeSceneChanged;
    /// A scene was built and is now active.
    static Event<Scene&> sceneLoaded;
    /// A scene is about to be destroyed.
    static Event<Scene&> sceneUnloading;

    /// Performs a pending load (end of frame). Returns true when a scene was activated.
    static bool ProcessPendingLoad();
    /// Destroys all scenes and forgets the build list (tests, shutdown).
    static void Shutdown();
};

} // namespace Engine
