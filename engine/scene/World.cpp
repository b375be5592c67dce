/*
 * Runs component lifecycles, destruction and routines from one set of lists. A behaviour takes a
 * slot when attached, gets Awake and OnEnable when its object is active, waits in pendingStart_
 * for Start, and only then is visited by the update walks, which go by runnable_. Callbacks may
 * add, disable or destroy things in the middle of a walk, so flags are set before callbacks run,
 * removed behaviours leave empty slots and ended routines stay listed until Compact, which must
 * therefore run between walks.
 */
#include "engine/scene/internal/World.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace Engine::Internal {

World& World::Get()
{
    static World world;
    return world;
}

// awoken_ is set first, so an Awake that activates its own object again does not run twice.
void World::CallAwake(Component& c)
{
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
}

void World::OnComponentAttached(Component& c)
{
    GameObject* go = c.gameObject();
    // The slot is taken even while the object is inactive, so it keeps its place in the order of
    // attachment; the 0 keeps it out of the update walks until Start.
    if (c.IsBehaviour() && go->scene() && go->scene()->runsLifecycle()) {
        auto& b = static_cast<Behaviour&>(c);
        b.listIndex_ = static_cast<int>(behaviours_.size());
        behaviours_.push_back(&b);
        runnable_.push_back(0);
    }
    if (!go->activeInHierarchy()) return;
    Ref<Component> alive(&c);
    CallAwake(c);
    if (alive && c.IsBehaviour() && go->activeInHierarchy()) {
        auto& b = static_cast<Behaviour&>(c);
        if (b.enabled_) EnableBehaviour(b);
    }
}

// Expects the active flag of go itself to be set already; only the children's flags are set here.
void World::ActivateTree(GameObject& go)
{
    Ref<GameObject> alive(&go);
    // Awake and OnEnable per component, in order; the parent before its children.
    for (size_t i = 0; i < go.components_.size() && alive && go.activeInHierarchy(); ++i) {
        Component& c = *go.components_[i];
        if (c.destroying_) continue;
        Ref<Component> aliveComponent(&c);
        CallAwake(c);
        if (!aliveComponent || !alive || !go.activeInHierarchy()) continue;
        if (c.IsBehaviour()) {
            auto& b = static_cast<Behaviour&>(c);
            if (b.enabled_) EnableBehaviour(b);
        }
    }
    if (!alive || !go.activeInHierarchy()) return;
    std::vector<Transform*> children = go.transform()->children();
    for (Transform* child : children) {
        GameObject* cg = child->gameObject();
        if (!alive || !go.activeInHierarchy()) return;
        bool was = cg->activeInHierarchy_;
        cg->activeInHierarchy_ = cg->activeSelf_;
        // A child that is switched off itself stays inactive and its subtree is not entered; one
        // that a callback already activated is not activated twice.
        if (cg->activeInHierarchy_ && !was) ActivateTree(*cg);
    }
}

void World::DeactivateTree(GameObject& go)
{
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.IsBehaviour()) {
            auto& b = static_cast<Behaviour&>(c);
            if (b.enableCalled_) DisableBehaviour(b);
        }
    }
    std::vector<Transform*> children = go.transform()->children();
    for (Transform* child : children) {
        GameObject* cg = child->gameObject();
        if (cg->activeInHierarchy_) {
            cg->activeInHierarchy_ = false;
            DeactivateTree(*cg);
        }
    }
}

// Must follow each change of enableCalled_ or started_, or the walks would go on using the old
// byte.
void World::SetRunnable(Behaviour& b)
{
    if (b.listIndex_ >= 0) runnable_[b.listIndex_] = b.enableCalled_ && b.started_;
}

void World::EnableBehaviour(Behaviour& b)
{
    if (b.enableCalled_) return;
    b.enableCalled_ = true;
    SetRunnable(b);
    // Queued only until Start has run: a later enable makes the behaviour runnable at once through
    // SetRunnable.
    if (!b.started_ && !b.startQueued_ && b.listIndex_ >= 0) {
        b.startQueued_ = true;
        pendingStart_.emplace_back(&b);
    }
    b.OnEnable();
}

void World::DisableBehaviour(Behaviour& b)
{
    if (!b.enableCalled_) return;
    b.enableCalled_ = false;
    SetRunnable(b);
    // Done before OnDisable, so it finds the routines stopped; Start refuses new ones because
    // enableCalled_ is already false.
    if (b.routineCount_ > 0) StopAll(b);
    b.OnDisable();
}

void World::Unregister(Behaviour& b)
{
    if (b.routineCount_ > 0) StopAll(b);
    // Reset clears the list without touching the behaviours, so a kept index may be stale; the
    // slot is emptied only if it still holds this one.
    if (b.listIndex_ >= 0 && b.listIndex_ < static_cast<int>(behaviours_.size()) &&
        behaviours_[b.listIndex_] == &b) {
        behaviours_[b.listIndex_] = nullptr;
        runnable_[b.listIndex_] = 0;
        needsCompaction_ = true;
    }
    b.listIndex_ = -1;
    b.startQueued_ = false;
}

namespace {
void CollectTree(GameObject& go, std::vector<GameObject*>& out)
{
    out.push_back(&go);
    for (Transform* child : go.transform()->children()) CollectTree(*child->gameObject(), out);
}
} // namespace

void World::DestroyObjectNow(GameObject& root)
{
    if (root.destroying_) return;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    // Marking the whole tree first makes a DestroyObjectNow call from a callback return at once
    // for any object in it.
    for (GameObject* go : tree) go->destroying_ = true;
    // OnDisable for what was running, then OnDestroy for what was awoken; parents first.
    for (GameObject* go : tree) {
        for (auto& c : go->components_) {
            if (c->IsBehaviour()) {
                auto& b = static_cast<Behaviour&>(*c);
                if (b.enableCalled_) DisableBehaviour(b);
            }
        }
    }
    for (GameObject* go : tree) {
        for (auto& c : go->components_) {
            c->destroying_ = true;
            c->MarkDead();
            if (c->awoken_) c->OnDestroy();
            if (c->IsBehaviour()) Unregister(static_cast<Behaviour&>(*c));
        }
        go->MarkDead();
    }
    // The root leaves its surviving parent's list before anything is freed, so that list keeps no
    // pointer to a freed transform.
    if (Transform* parent = root.transform()->parent()) parent->RemoveChild(root.transform());
    root.transform()->parent_ = nullptr;
    // Children are freed before their parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* go = *it;
        go->transform()->children_.clear();
        go->transform()->parent_ = nullptr;
        if (go->scene_) go->scene_->Release(go).reset();
    }
}

void World::DestroyComponentNow(Component& c)
{
    if (c.destroying_) return;
    GameObject* go = c.gameObject();
    if (&c == go->transform()) {
        DestroyObjectNow(*go);
        return;
    }
    c.destroying_ = true;
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        if (b.enableCalled_) DisableBehaviour(b);
    }
    c.MarkDead();
    if (c.awoken_) c.OnDestroy();
    if (c.IsBehaviour()) Unregister(static_cast<Behaviour&>(c));
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            // Moved out first, so the list is already consistent when the component's destructor
            // runs at the end of this block.
            std::unique_ptr<Component> doomed = std::move(*it);
            list.erase(it);
            break;
        }
    }
}

void World::QueueDestroy(Object* object) { destroyQueue_.emplace_back(object); }

void World::ProcessDestroyQueue()
{
    // Destroys queued while destroying are handled in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // An object queued twice, or freed by an earlier entry, gives null here.
        Object* o = destroyQueue_[i].Get();
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            DestroyObjectNow(*go);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyComponentNow(*c);
    }
    destroyQueue_.clear();
}

void World::RunPendingStarts()
{
    if (pendingStart_.empty()) return;
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    // Behaviours created during Start wait for the next pass; those disabled before their turn are queued
    // again by their next OnEnable.
    for (const Ref<Behaviour>& ref : batch) {
        Behaviour* b = ref.Get();
        if (!b) continue;
        // Cleared even if the behaviour is skipped below; left set, it would keep EnableBehaviour
        // from queueing Start again.
        b->startQueued_ = false;
        if (b->started_) continue;
        if (!b->enableCalled_) continue;
        b->started_ = true;
        SetRunnable(*b);
        b->Start();
    }
}

void World::RunFixedUpdate()
{
    // The count is fixed, so a behaviour added by a FixedUpdate waits for the next walk. Emptied
    // slots have a 0 in runnable_, so their null pointer is not used.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        if (runnable_[i]) behaviours_[i]->FixedUpdate();
    }
}

void World::RunUpdate()
{
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        if (runnable_[i]) behaviours_[i]->Update();
    }
}

void World::RunLateUpdate()
{
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        if (runnable_[i]) behaviours_[i]->LateUpdate();
    }
}

void World::Broadcast(void (*call)(Component&, bool), bool value)
{
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // Goes by enableCalled_, not runnable_, so behaviours still waiting for Start are reached
        // too; emptied slots need the null check.
        if (b && b->enableCalled_) call(*b, value);
    }
}

void World::Compact()
{
    if (needsCompaction_) {
        size_t out = 0;
        // Closes the gaps in order: of A, empty, C, the last moves to slot 1 and its listIndex_
        // becomes 1. The write position never passes i, so nothing unread is overwritten.
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (!b) continue;
            b->listIndex_ = static_cast<int>(out);
            runnable_[out] = runnable_[i];
            behaviours_[out++] = b;
        }
        behaviours_.resize(out);
        runnable_.resize(out);
        needsCompaction_ = false;
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) { return !r->alive && !r->running; });
}

// ---- routines ----

RoutineHandle World::Start(Behaviour& host, Routine::Handle handle)
{
    if (!handle) return {};
    // World takes over the handle, so a coroutine refused because its host is not enabled has to
    // be destroyed here.
    if (!host.enableCalled_) {
        handle.destroy();
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    // Ids only grow and entries are appended, which keeps routines_ sorted for Find; Reset does
    // not restart the numbers, so an old id cannot match a new routine.
    state->id = nextRoutineId_++;
    state->host = &host;
    state->handle = handle;
    handle.promise().host = &host;
    RoutineState& s = *state;
    routines_.push_back(std::move(state));
    ++host.routineCount_;
    uint64_t id = s.id;
    Resume(s);
    return {id};
}

void World::Resume(RoutineState& s)
{
    s.running = true;
    s.handle.resume();
    s.running = false;
    // A coroutine stopped from inside could not be destroyed while running, so that is done here.
    // Stop has then already lowered routineCount_; only a normal finish lowers it below.
    if (s.handle.done() || !s.alive) {
        s.handle.destroy();
        s.handle = {};
        if (s.alive) {
            s.alive = false;
            --s.host->routineCount_;
        }
    }
}

void World::Stop(uint64_t id)
{
    RoutineState* s = Find(id);
    if (!s || !s->alive) return;
    s->alive = false;
    --s->host->routineCount_;
    if (!s->running && s->handle) {
        s->handle.destroy();
        s->handle = {};
    }
}

void World::StopAll(Behaviour& host)
{
    for (auto& r : routines_) {
        if (r->alive && r->host == &host) Stop(r->id);
    }
}

RoutineState* World::Find(uint64_t id) const
{
    // Routines are kept in id order, so a binary search finds them.
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const std::unique_ptr<RoutineState>& r, uint64_t v) { return r->id < v; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

bool World::IsRunning(uint64_t id) const
{
    RoutineState* s = Find(id);
    return s && s->alive;
}

void World::ResumeRoutines()
{
    // Routines started during the walk have already run to their first wait and are not looked at
    // until the next walk.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (!s.alive || s.running) continue;
        RoutineWait& w = s.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::None: ready = true; break;
        case WaitKind::NextFrame: ready = Time::frameCount > w.frame; break;
        // The tolerance covers rounding in the clock: with until at 2.0, a time of 1.9999999995 is
        // enough.
        case WaitKind::Seconds: ready = Time::frameCount > w.frame && Time::time >= w.until - 1e-9; break;
        case WaitKind::Realtime:
            ready = Time::frameCount > w.frame && Time::realtimeSinceStartup >= w.until - 1e-9;
            break;
        case WaitKind::Until: ready = !w.predicate || w.predicate(); break;
        case WaitKind::While: ready = !w.predicate || !w.predicate(); break;
        case WaitKind::Child: ready = !IsRunning(w.child); break;
        }
        if (ready) {
            // Cleared before resuming, because the coroutine writes its next wait into the same
            // place.
            w = {};
            Resume(s);
        }
    }
}

void World::Reset()
{
    // RoutineState does not free its coroutine, so the handles are destroyed before the list is
    // cleared. No OnDisable or OnDestroy is called.
    for (auto& r : routines_) {
        if (r->handle && !r->running) r->handle.destroy();
    }
    routines_.clear();
    behaviours_.clear();
    runnable_.clear();
    pendingStart_.clear();
    destroyQueue_.clear();
    needsCompaction_ = false;
}

} // namespace Engine::Internal
