#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

/// Scene-wide lighting and fog. The renderer reads these every frame.
struct RenderSettings
{
    static inline Color ambientSkyColor = Color(0.40f, 0.45f, 0.53f);   // ambient from above
    static inline Color ambientGroundColor = Color(0.24f, 0.22f, 0.2f); // ambient from below
    static inline bool fog = true;
    static inline Color fogColor = Color(0.74f, 0.82f, 0.9f);
    static inline float fogStartDistance = 25.0f; // world units from the camera
    static inline float fogEndDistance = 90.0f;
    /// Shadows reach this far from the camera (world units); 0 turns shadows off.
    static inline float shadowDistance = 40.0f;
    /// Texels per side of the shadow map.
    static inline int shadowResolution = 2048;
    /// Samples per pixel of the screen's frame (0 or 1: no multisampling); the quality tier may ask fewer.
    static inline int msaaSamples = 4;
    /// Identical mesh and material pairs are drawn in one instanced call (off: one call per renderer).
    static inline bool instancing = true;

    /// Back to the defaults above (run by the engine's reset).
    static void Reset();
};

/// Scene-authored lighting and fog: when it becomes active it copies its values into `RenderSettings`
/// (a level's look lives in its content, not in code).
class RenderEnvironment : public Behaviour
{
public:
    Color ambientSkyColor = RenderSettings::ambientSkyColor;
    Color ambientGroundColor = RenderSettings::ambientGroundColor;
    bool fog = true;
    Color fogColor = Color(0.74f, 0.82f, 0.9f);
    float fogStartDistance = 25.0f; // world units
    float fogEndDistance = 90.0f;   // world units
    float shadowDistance = 40.0f;   // world units; 0 turns shadows off

    /// Copies the values into RenderSettings now.
    void Apply() const;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override { Apply(); }
};

/// The sun: one directional light, shining along its transform's forward axis. The first enabled light is
/// used; without one, light falls from the upper left front.
class Light : public Behaviour
{
public:
    ~Light() override;
    Color color = Color(1.0f, 0.96f, 0.88f);
    float intensity = 0.85f;
    bool shadows = true;
    float shadowStrength = 0.75f; // 0 no darkening .. 1 full

    /// The light in use, or null.
    static Light* main();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

} // namespace Engine
