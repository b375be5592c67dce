#pragma once

#include "engine/base/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace Lumora::Store {

struct ProductData;

/// The root of a tab's 3D preview rig: a camera far from the level that draws the selected product into a
/// render texture, which the store page shows in a raw image. The texture lives as long as the rig.
class StorePreview3D : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Camera> previewCamera;
    Engine::Ref<Engine::Transform> previewParent; // the product copy goes under it
    Engine::Vector3 spawnPosition;                // far from the level, so the level is out of sight

    void Fields(Engine::FieldVisitor& v) override;
    void OnDestroy() override;

    /// Moves the rig to spawnPosition and points its camera at a new render texture.
    virtual void Init();
    /// Replaces the shown product by a copy of its preview template.
    virtual void SpawnProduct(const ProductData& data);

    const std::shared_ptr<Engine::RenderTexture>& Texture() const { return texture; }
    Engine::GameObject* PreviewObject() const { return previewObject.Get(); }

protected:
    void ReleaseTexture();

    std::shared_ptr<Engine::RenderTexture> texture;
    Engine::Ref<Engine::GameObject> previewObject;
};

/// A rig that previews exactly like the base one (kept for rigs authored with it).
class DummyStorePreview3D : public StorePreview3D
{
public:
    void Init() override { StorePreview3D::Init(); }
    void SpawnProduct(const ProductData& data) override { StorePreview3D::SpawnProduct(data); }
};

/// Turns its object about the up axis: the product in a preview rig.
class PreviewTurntable : public Engine::Behaviour
{
public:
    float degreesPerSecond = 45.0f;

    void Fields(Engine::FieldVisitor& v) override;
    void Update() override;
};

} // namespace Lumora::Store
