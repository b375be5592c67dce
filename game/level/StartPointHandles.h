#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <string>

namespace Lumora::Sudsfire {

/// How the authoring tools draw a start point; no behaviour in the running game.
class StartPointHandles : public Engine::Component
{
public:
    Engine::Color diskColor;
    float diskRadius = 0;
    Engine::Vector3 textPositionOffset;
    Engine::Color textColor;
    bool displayText = false;
    bool useTextVariable = false;
    std::string text;
    float thickness = 0;

    void Fields(Engine::FieldVisitor& v) override;
};

} // namespace Lumora::Sudsfire
