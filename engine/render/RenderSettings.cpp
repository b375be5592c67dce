#include "engine/render/RenderSettings.h"

#include "engine/content/FieldVisitor.h"

#include <algorithm>
#include <vector>

#include "engine/content/Registry.h"

namespace Engine {

REGISTER_COMPONENT(Light);

void RenderSettings::Reset()
{
    ambientSkyColor = Color(0.40f, 0.45f, 0.53f);
    ambientGroundColor = Color(0.24f, 0.22f, 0.2f);
    fog = true;
    fogColor = Color(0.74f, 0.82f, 0.9f);
    fogStartDistance = 25.0f;
    fogEndDistance = 90.0f;
    shadowDistance = 40.0f;
    shadowResolution = 2048;
    instancing = true;
}

namespace {
std::vector<Light*>& Lights()
{
    static std::vector<Light*> list;
    return list;
}
} // namespace

Light::~Light()
{
    if (registered_) std::erase(Lights(), this);
}

Light* Light::main() { return Lights().empty() ? nullptr : Lights().front(); }

void Light::OnEnable()
{
    if (registered_) return;
    registered_ = true;
    Lights().push_back(this);
}

void Light::OnDisable()
{
    if (!registered_) return;
    registered_ = false;
    std::erase(Lights(), this);
}

void Light::Fields(FieldVisitor& v)
{
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
}

} // namespace Engine
