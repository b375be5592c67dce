/*
 * Holds the lighting, fog and shadow values shared by the whole scene, and the list of enabled
 * lights. A RenderEnvironment overwrites part of the static RenderSettings when it is enabled, and
 * the reset hook restores the defaults. Lights add and remove themselves as they are enabled and
 * disabled, and the first in the list is the one in use.
 */
#include "engine/render/RenderSettings.h"

#include "engine/content/FieldVisitor.h"

#include <algorithm>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/scene/Application.h"

namespace Engine {

REGISTER_COMPONENT(Light);
REGISTER_COMPONENT(RenderEnvironment);

namespace {
// A level's environment writes these; the next run starts from the defaults.
const bool RESET_REGISTERED = (Application::AddResetHook("RenderSettings", 0, &RenderSettings::Reset), true);
} // namespace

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
    msaaSamples = 4;
    instancing = true;
}

void RenderEnvironment::Apply() const
{
    // Shadow resolution, multisampling and instancing are not scene values, so they stay as they
    // are.
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = fogStartDistance;
    // The end never comes before the start: start 50 with end 30 is stored as 50 and 50.
    RenderSettings::fogEndDistance = std::max(fogEndDistance, fogStartDistance);
    RenderSettings::shadowDistance = std::max(shadowDistance, 0.0f);
}

void RenderEnvironment::Fields(FieldVisitor& v)
{
    v("ambientSkyColor", ambientSkyColor);
    v("ambientGroundColor", ambientGroundColor);
    v("fog", fog);
    v("fogColor", fogColor);
    v("fogStartDistance", fogStartDistance, FieldMeta::Range(0));
    v("fogEndDistance", fogEndDistance, FieldMeta::Range(0));
    v("shadowDistance", shadowDistance, FieldMeta::Range(0));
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
    // A light destroyed while still enabled must leave the list, or main() would return a dangling
    // pointer.
    if (registered_) std::erase(Lights(), this);
}

Light* Light::main()
{
    // Enable order decides: when the first light is disabled, the next one in the list takes over.
    return Lights().empty() ? nullptr : Lights().front();
}

void Light::OnEnable()
{
    // A second enable must not list the light twice.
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
    v("intensity", intensity, FieldMeta::Range(0));
    v("shadows", shadows);
    v("shadowStrength", shadowStrength, FieldMeta::Range(0, 1));
}

} // namespace Engine
