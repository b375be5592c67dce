/*
 * Owns the scenes and their game objects, and switches between scenes through a queue. Load
 * requests only add an entry; ProcessPendingLoad later takes the front entry through preload,
 * teardown of the old scene, building of the new one and the events. The build list, the queue and
 * the active, persistent and template scenes share one lazily created state. A scene stores its
 * objects in a flat list, each object remembering its slot so that it can be released without a
 * search.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Log.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/internal/World.h"

#include <algorithm>

namespace Engine {

Scene::Scene(std::string name, int buildIndex, Kind kind) : name_(std::move(name)), buildIndex_(buildIndex), kind_(kind)
{
}

Scene::~Scene() { Clear(); }

void Scene::Adopt(std::unique_ptr<GameObject> object)
{
    object->scene_ = this;
    object->sceneSlot_ = static_cast<int>(objects_.size());
    objects_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object)
{
    // The slot is checked against the list, so an object that is not held by this scene yields
    // null instead of removing another one.
    int slot = object->sceneSlot_;
    if (slot < 0 || slot >= static_cast<int>(objects_.size()) || objects_[slot].get() != object) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    // Fills the gap with the last object to avoid shifting the rest: releasing slot 1 of 4 moves
    // the object from slot 3 to slot 1 and updates its slot. List order is therefore not creation
    // order.
    if (slot != static_cast<int>(objects_.size()) - 1) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->sceneSlot_ = slot;
    }
    objects_.pop_back();
    owned->sceneSlot_ = -1;
    return owned;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform()->parent() && !o->destroying_) roots.push_back(o.get());
    // Instance ids grow with creation, so sorting by them restores the order that Release
    // disturbs.
    std::sort(roots.begin(), roots.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return roots;
}

void Scene::Clear()
{
    // Roots in reverse creation order, so the newest go first.
    for (;;) {
        // Collected anew on each round, so roots that appear while others are being destroyed are
        // destroyed too. The loop ends when no root is left that is not already being destroyed.
        std::vector<GameObject*> roots = GetRootGameObjects();
        if (roots.empty()) break;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) Internal::World::Get().DestroyObjectNow(**it);
    }
    objects_.clear();
}

// ---- SceneManager ----

namespace {
struct BuildEntry
{
    std::string name;
    SceneManager::Builder builder;
    std::function<void()> preload;
};

// A queued load. The index must be valid in the build list, which the LoadScene functions check
// before queuing.
struct PendingLoad
{
    int index = -1;
    std::shared_ptr<AsyncOperation> operation; // null for a plain LoadScene
    bool preloaded = false;
};

struct SceneState
{
    std::vector<BuildEntry> buildList;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> templates;
    std::vector<PendingLoad> pending;
};

SceneState& State()
{
    // Created on first use, so scenes can be registered during static initialization of other
    // files.
    static SceneState state;
    return state;
}

int IndexOf(const std::string& name)
{
    auto& list = State().buildList;
    // With duplicate names, the first one registered wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}
} // namespace

Event<Scene&, Scene&> SceneManager::activeSceneChanged;
Event<Scene&> SceneManager::sceneLoaded;
Event<Scene&> SceneManager::sceneUnloading;

int SceneManager::RegisterScene(std::string name, Builder builder, std::function<void()> preload)
{
    State().buildList.push_back({std::move(name), std::move(builder), std::move(preload)});
    return static_cast<int>(State().buildList.size()) - 1;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(State().buildList.size()); }

std::string SceneManager::GetSceneNameByBuildIndex(int index)
{
    auto& list = State().buildList;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].name : std::string();
}

void SceneManager::LoadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return;
    }
    // Marked as preloaded, so a plain load skips the preload step, which would write progress to
    // its null operation.
    State().pending.push_back({buildIndex, nullptr, true});
}

void SceneManager::LoadScene(const std::string& name)
{
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    State().pending.push_back({buildIndex, op, false});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name)
{
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

Scene& SceneManager::GetActiveScene()
{
    auto& s = State();
    if (!s.active) {
        // Build index -1 marks a scene that does not come from the build list.
        s.active = std::make_unique<Scene>("Untitled", -1, Scene::Kind::Regular);
        s.active->loaded_ = true;
    }
    return *s.active;
}

Scene& SceneManager::persistentScene()
{
    auto& s = State();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1, Scene::Kind::Persistent);
        s.persistent->loaded_ = true;
    }
    return *s.persistent;
}

Scene& SceneManager::templateScene()
{
    auto& s = State();
    // Unlike the other two scenes, this one is not marked as loaded.
    if (!s.templates) s.templates = std::make_unique<Scene>("Templates", -1, Scene::Kind::Templates);
    return *s.templates;
}

// Handles only the front of the queue and at most one step per call. A background load thus needs
// at least two calls: one to preload, a later one to activate.
bool SceneManager::ProcessPendingLoad()
{
    auto& s = State();
    if (s.pending.empty()) return false;
    PendingLoad& load = s.pending.front();
    if (!load.preloaded) {
        // First end of frame: the loading part; activation waits for allowSceneActivation.
        if (s.buildList[load.index].preload) s.buildList[load.index].preload();
        load.preloaded = true;
        load.operation->progress = 0.9f;
        return false;
    }
    // A load held back here also holds up every request queued behind it.
    if (load.operation && !load.operation->allowSceneActivation) return false;

    // Taken off the queue before any callback runs, so loads requested by listeners or the builder
    // are queued behind it and wait for a later call.
    PendingLoad current = std::move(load);
    s.pending.erase(s.pending.begin());
    const BuildEntry& entry = s.buildList[current.index];

    // The old scene is emptied below, but the object itself lives until this function returns, so
    // activeSceneChanged listeners can still read its name and index.
    std::unique_ptr<Scene> previous = std::move(s.active);
    if (previous) {
        sceneUnloading.Invoke(*previous);
        previous->Clear();
        Application::NotifySceneUnloaded();
    }
    // Made active before the builder runs, so objects the builder creates in the active scene land
    // in the new one.
    s.active = std::make_unique<Scene>(entry.name, current.index, Scene::Kind::Regular);
    Scene& scene = *s.active;
    if (entry.builder) entry.builder(scene);
    scene.loaded_ = true;
    // The event passes references, so an empty scene with index -1 takes the place of a previous
    // scene when there was none.
    Scene placeholder(previous ? previous->name() : std::string(), previous ? previous->buildIndex() : -1,
                      Scene::Kind::Regular);
    activeSceneChanged.Invoke(previous ? *previous : placeholder, scene);
    sceneLoaded.Invoke(scene);
    if (current.operation) {
        // The state is final before listeners run, so they see progress 1 and isDone true.
        current.operation->progress = 1.0f;
        current.operation->isDone = true;
        current.operation->completed.Invoke();
    }
    return true;
}

void SceneManager::Shutdown()
{
    auto& s = State();
    s.pending.clear();
    // All scenes are emptied before any is deleted, so callbacks run by the destruction of one
    // scene's objects still find the other scenes in place. The event listeners are dropped last.
    if (s.active) s.active->Clear();
    if (s.persistent) s.persistent->Clear();
    if (s.templates) s.templates->Clear();
    s.active.reset();
    s.persistent.reset();
    s.templates.reset();
    s.buildList.clear();
    activeSceneChanged.Clear();
    sceneLoaded.Clear();
    sceneUnloading.Clear();
}

} // namespace Engine
