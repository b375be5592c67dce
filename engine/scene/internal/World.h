#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <vector>

namespace Engine {
class GameObject;
namespace Internal {

struct RoutineState
{
    uint64_t id = 0;
    Behaviour* host = nullptr;
    Routine::Handle handle;
    bool alive = true;
    bool running = false;
};

/// The engine's lists: every behaviour in creation order, behaviours waiting for Start, objects waiting
/// to be destroyed, and running routines. Walks over these lists defer removals: a removed behaviour
/// leaves an empty slot that is compacted at the end of the frame.
class World
{
public:
    static World& Get();

    // Lifecycle transitions, run by GameObject, Behaviour and the frame loop.
    void OnComponentAttached(Component& c);
    void ActivateTree(GameObject& go);   // object became active in hierarchy
    void DeactivateTree(GameObject& go); // object stopped being active in hierarchy
    void EnableBehaviour(Behaviour& b);
    void DisableBehaviour(Behaviour& b);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void QueueDestroy(Object* object);

    // Frame steps.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ResumeRoutines();
    void Broadcast(void (*call)(Component&, bool), bool value);
    void ProcessDestroyQueue();
    void Compact();

    // Routines.
    RoutineHandle Start(Behaviour& host, Routine::Handle handle);
    void Stop(uint64_t id);
    void StopAll(Behaviour& host);
    bool IsRunning(uint64_t id) const;
    RoutineState* Find(uint64_t id) const;

    void Reset();

private:
    void Resume(RoutineState& state);
    void Unregister(Behaviour& b);
    void CallAwake(Component& c);
    void SetRunnable(Behaviour& b);

    std::vector<Behaviour*> behaviours_;
    // Parallel to behaviours_: 1 while the behaviour is started, enabled and active, so the per-frame walks
    // read one dense byte per slot instead of each object's flags.
    std::vector<uint8_t> runnable_;
    std::vector<Ref<Behaviour>> pendingStart_; // dead entries are skipped
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    uint64_t nextRoutineId_ = 1;
    bool needsCompaction_ = false;
};

} // namespace Internal
} // namespace Engine
