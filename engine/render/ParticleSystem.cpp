/*
 * Ties a ParticleSimulation to a game object's life. Enabling adds the component to a shared list
 * and may start the effect, LateUpdate advances it with the object's world matrix, and disabling
 * halts it and takes it off the list. When the simulation reports its end, the stop action runs on
 * the object.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/render/RenderFields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <algorithm>

#include "engine/content/Registry.h"

namespace Engine {

REGISTER_COMPONENT(ParticleSystem);

namespace {
std::vector<ParticleSystem*>& Registry()
{
    static std::vector<ParticleSystem*> list;
    return list;
}
} // namespace

ParticleSystem::~ParticleSystem()
{
    // Covers destruction without a prior OnDisable, which would leave a dangling pointer in the
    // list.
    if (registered_) std::erase(Registry(), this);
}

const std::vector<ParticleSystem*>& ParticleSystem::all()
{
    // This is the live list: enabling, disabling or destroying systems while looping over it
    // invalidates the loop.
    return Registry();
}

void ParticleSystem::Fields(FieldVisitor& v)
{
    v("effect", simulation_.settings);
}

void ParticleSystem::OnEnable()
{
    if (!registered_) {
        registered_ = true;
        Registry().push_back(this);
    }
    if (simulation_.settings.playOnAwake) simulation_.Play();
}

void ParticleSystem::OnDisable()
{
    // Halt suppresses the end report, so deactivation does not set off the stop action.
    simulation_.Halt();
    if (registered_) {
        registered_ = false;
        std::erase(Registry(), this);
    }
}

template <class F> void ParticleSystem::ForEach(bool withChildren, F&& f)
{
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        f(*ps);
}

void ParticleSystem::Play(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& ps) { ps.simulation_.Play(); });
}

void ParticleSystem::Stop(bool clear, bool withChildren)
{
    ForEach(withChildren, [clear](ParticleSystem& ps) { ps.simulation_.Stop(clear); });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& ps) { ps.simulation_.Clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    if (simulation_.IsAlive()) return true;
    if (!withChildren) return false;
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        if (ps->simulation_.IsAlive()) return true;
    }
    return false;
}

void ParticleSystem::Emit(int count)
{
    simulation_.Emit(count, transform()->localToWorldMatrix());
}

void ParticleSystem::Simulate(float dt)
{
    // The report comes once per stop, so the action does not repeat each frame.
    if (simulation_.Simulate(dt, transform()->localToWorldMatrix())) RunStopAction();
}

void ParticleSystem::LateUpdate()
{
    Simulate(Time::deltaTime);
}

void ParticleSystem::RunStopAction()
{
    switch (simulation_.settings.stopAction) {
    case ParticleSystemStopAction::None:
        break;
    case ParticleSystemStopAction::Disable:
        // The simulation is already empty and reported here, so being disabled now cannot trigger
        // a second action.
        gameObject()->SetActive(false);
        break;
    case ParticleSystemStopAction::Destroy:
        Object::Destroy(gameObject());
        break;
    }
}

} // namespace Engine
