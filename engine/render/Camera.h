#pragma once

#include "engine/render/CameraMath.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace Engine {

enum class CameraClearFlags
{
    SolidColor, // clear colour and depth
    Depth,      // keep what earlier cameras drew, clear depth
    Nothing
};

/// A view into the scene, drawn to the screen or into `targetTexture`. Cameras draw in ascending `depth`.
/// Screen points are pixels with the origin at the bottom left of the camera's target; z of a screen or
/// viewport point is the distance in front of the camera, in world units.
class Camera : public Behaviour
{
public:
    ~Camera() override;

    float fieldOfView = 60;       // vertical, degrees
    float nearClipPlane = 0.3f;   // world units
    float farClipPlane = 1000.0f; // world units
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);
    float depth = 0;
    int cullingMask = ~0;  // bit per layer that this camera draws
    Rect rect{0, 0, 1, 1}; // part of the target, normalised 0..1
    /// The widest the view may be (width / height): on a wider target the rect is narrowed about its centre,
    /// leaving bars either side, so that a portrait game keeps its framing in a landscape window. 0: no
    /// limit.
    float maxAspect = 0;
    /// None: the screen. Shared with whatever shows it (a UI raw image).
    std::shared_ptr<RenderTexture> targetTexture;

    /// The enabled camera tagged "MainCamera" with the lowest depth; when none is tagged, the lowest-depth
    /// enabled camera that draws to the screen; null when there is no camera.
    static Camera* main();
    /// Every enabled camera on an active object, in ascending depth.
    static std::vector<Camera*> allCameras();

    /// Size in pixels of what the camera draws (its rect of the target).
    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;
    float aspect() const;

    Ray ScreenPointToRay(Vector3 screenPoint) const { return view().ScreenPointToRay(screenPoint); }
    Ray ViewportPointToRay(Vector3 viewportPoint) const { return view().ViewportPointToRay(viewportPoint); }
    Vector3 WorldToScreenPoint(Vector3 world) const { return view().WorldToScreenPoint(world); }
    Vector3 WorldToViewportPoint(Vector3 world) const { return view().WorldToViewportPoint(world); }
    Vector3 ScreenToWorldPoint(Vector3 screen) const { return view().ScreenToWorldPoint(screen); }
    Vector3 ViewportToWorldPoint(Vector3 viewport) const { return view().ViewportToWorldPoint(viewport); }
    /// The screen rectangle (pixels, origin bottom left) round the corners of a world box that lie in front
    /// of the camera; empty when none does.
    Rect ScreenRectOf(const Bounds& box) const;
    Matrix4x4 worldToCameraMatrix() const { return view().worldToCameraMatrix(); }
    Matrix4x4 projectionMatrix() const { return view().projectionMatrix(); }

    /// The camera's pose and projection now.
    CameraView view() const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

} // namespace Engine
