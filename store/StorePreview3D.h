#pragma once

#include "engine/base/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace Lumora::Store {

struct ProductData;

/// The root of a tab's 3D preview rig: a camera far from the level that draws the selected product into a
/// render texture, which the store page shows in a raw image. The texture lives as long as the rig.
///
/// With `frameProduct` the rig frames each product it shows: previewParent moves so that the product turns
/// about its own middle, and the camera backs off along its view until the product, at any turn, fills
/// `frameFill` of the picture's height or width, whichever it reaches first.
class StorePreview3D : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Camera> previewCamera;
    Engine::Ref<Engine::Transform> previewParent; // the product copy goes under it
    Engine::Vector3 spawnPosition;                // far from the level, so the level is out of sight
    bool frameProduct = false;
    float frameFill = 0.85f; // share of the picture the framed product fills, 0..1

    void Fields(Engine::FieldVisitor& v) override;
    void OnDestroy() override;

    /// Sizes the picture for the screen rectangle (pixels) it will be shown in, so that it is drawn pixel
    /// for pixel in its shape, also where the rectangle runs off the screen; call before Init. Without it
    /// the picture is the size of the camera's authored part of the screen.
    void FitToScreenRect(Engine::Rect screenRect);
    /// Moves the rig to spawnPosition and points its camera at a new render texture.
    virtual void Init();
    /// Replaces the shown product by a copy of its preview template.
    virtual void SpawnProduct(const ProductData& data);

    const std::shared_ptr<Engine::RenderTexture>& Texture() const { return texture; }
    Engine::GameObject* PreviewObject() const { return previewObject.Get(); }

protected:
    void ReleaseTexture();
    /// Centres the product on previewParent's parent and backs the camera off to fit it (frameProduct).
    void FrameProduct();

    std::shared_ptr<Engine::RenderTexture> texture;
    Engine::Ref<Engine::GameObject> previewObject;
    int fittedWidth = 0, fittedHeight = 0; // pixels, from FitToScreenRect; 0: not fitted
};

/// A rig that previews exactly like the base one (kept for rigs authored with it).
class DummyStorePreview3D : public StorePreview3D
{
public:
    void Init() override { StorePreview3D::Init(); }
    void SpawnProduct(const ProductData& data) override { StorePreview3D::SpawnProduct(data); }
};

/// A character to try a hat on: builds the humanoid model under its object when created and moves
/// `hatHolder` (a child, authored where the hat sits relative to the head) under the model's head bone.
class PreviewMannequin : public Engine::Behaviour
{
public:
    std::string model = "models/mannequin";
    Engine::Ref<Engine::Transform> hatHolder;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
};

/// Turns its object about the up axis: the product in a preview rig. With `swingDegrees` it swings to and
/// fro that far either side of its authored turn instead, at most `degreesPerSecond` fast, so that the side
/// that reads best stays in view.
class PreviewTurntable : public Engine::Behaviour
{
public:
    float degreesPerSecond = 45.0f;
    float swingDegrees = 0.0f; // 0: whole turns

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    Engine::Quaternion restRotation;
    float elapsed = 0.0f; // seconds of swinging
};

} // namespace Lumora::Store
