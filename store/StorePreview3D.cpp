/*
 * Shows a store product in 3D by letting a separate camera draw a copy of it into a texture. Init
 * has to run before Texture is read, because it creates the texture; SpawnProduct then swaps the
 * copy under the rig. Both the texture and the copy are replaced, not reused.
 */
#include "store/StorePreview3D.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "store/StoreDatabase.h"

#include <algorithm>

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(StorePreview3D);
REGISTER_COMPONENT(DummyStorePreview3D);
REGISTER_COMPONENT(PreviewTurntable);

void StorePreview3D::Fields(FieldVisitor& v)
{
    v("previewCamera", previewCamera);
    v("previewParent", previewParent);
    v("spawnPosition", spawnPosition);
}

void StorePreview3D::OnDestroy()
{
    // The rig is replaced at every redraw of the store: its texture must not outlive it.
    ReleaseTexture();
}

void StorePreview3D::ReleaseTexture()
{
    // Clears the camera's target only if it is still this rig's texture, so a target set elsewhere
    // is kept; this must precede the reset of texture, which the test compares against.
    if (previewCamera && previewCamera->targetTexture == texture) previewCamera->targetTexture.reset();
    if (texture) texture->Release();
    texture.reset();
}

void StorePreview3D::Init()
{
    transform()->SetPosition(spawnPosition);
    ReleaseTexture();
    if (!previewCamera) {
        Log::Error("[Store Module] The 3D preview rig \"" + gameObject()->name + "\" has no previewCamera");
        return;
    }
    // The size is read before rect is widened below, since it depends on the authored rect. A zero
    // size becomes 1.
    int width = std::max(1, previewCamera->pixelWidth());
    int height = std::max(1, previewCamera->pixelHeight());
    texture = std::make_shared<RenderTexture>(width, height, 16);
    previewCamera->targetTexture = texture;
    // The authored rect shapes the texture on the screen; inside its own texture the camera fills it all.
    previewCamera->rect = Rect(0, 0, 1, 1);
}

void StorePreview3D::SpawnProduct(const ProductData& data)
{
    if (previewObject) Object::Destroy(previewObject.Get());
    previewObject.Reset();
    GameObject* source = data.PreviewTemplate();
    // The old copy is already gone here, so a product without any template leaves the rig empty.
    if (!source) return;
    Transform* parent = previewParent ? previewParent.Get() : transform();
    GameObject* copy = Object::Instantiate(source, parent);
    copy->transform()->SetLocalPosition(Vector3::zero());
    copy->transform()->SetLocalRotation(Quaternion::identity());
    copy->transform()->SetLocalScale(Vector3::one());
    previewObject = copy;
}

void PreviewTurntable::Fields(FieldVisitor& v)
{
    v("degreesPerSecond", degreesPerSecond);
}

void PreviewTurntable::Update()
{
    // Scaling by deltaTime makes the speed independent of frame rate: 45 degrees per second over a
    // 0.02 s frame turns 0.9 degrees.
    transform()->Rotate(Vector3(0, degreesPerSecond * Time::deltaTime, 0));
}

} // namespace Lumora::Store
