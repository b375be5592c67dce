#pragma once

// A behaviour that records the trigger calls on its object (physics tests).

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Engine::Testing {

/// Records trigger calls on its object: "enter:Other" / "exit:Other".
class TriggerLog : public Behaviour
{
public:
    std::vector<std::string> calls;
    int callsWhileDead = 0;
    void OnTriggerEnter(Collider& other) override
    {
        if (!IsAlive() || !other.IsAlive()) ++callsWhileDead;
        calls.push_back("enter:" + other.gameObject()->name);
    }
    void OnTriggerExit(Collider& other) override
    {
        if (!IsAlive() || !other.IsAlive()) ++callsWhileDead;
        calls.push_back("exit:" + other.gameObject()->name);
    }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

} // namespace Engine::Testing
