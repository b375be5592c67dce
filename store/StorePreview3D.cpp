#include "store/StorePreview3D.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Mannequin.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "store/StoreDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(StorePreview3D);
REGISTER_COMPONENT(DummyStorePreview3D);
REGISTER_COMPONENT(PreviewTurntable);
REGISTER_COMPONENT(PreviewMannequin);

namespace {
constexpr int FRAMING_TURNS = 24; // turns of the product the framing looks at, evenly round
} // namespace

void StorePreview3D::Fields(FieldVisitor& v)
{
    v("previewCamera", previewCamera);
    v("previewParent", previewParent);
    v("spawnPosition", spawnPosition);
    v("frameProduct", frameProduct);
    v("frameFill", frameFill, FieldMeta::Range(0.05f, 1));
}

void StorePreview3D::FitToScreenRect(Rect screenRect)
{
    if (screenRect.width < 1 || screenRect.height < 1) return;
    fittedWidth = static_cast<int>(std::lround(screenRect.width));
    fittedHeight = static_cast<int>(std::lround(screenRect.height));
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
    int width = std::max(1, fittedWidth > 0 ? fittedWidth : previewCamera->pixelWidth());
    int height = std::max(1, fittedHeight > 0 ? fittedHeight : previewCamera->pixelHeight());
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
    if (!source) return;
    Transform* parent = previewParent ? previewParent.Get() : transform();
    GameObject* copy = Object::Instantiate(source, parent);
    copy->transform()->SetLocalPosition(Vector3::zero());
    copy->transform()->SetLocalRotation(Quaternion::identity());
    copy->transform()->SetLocalScale(Vector3::one());
    previewObject = copy;
    if (frameProduct) FrameProduct();
}

void StorePreview3D::FrameProduct()
{
    Transform* holder = previewParent.Get();
    Transform* axis = holder ? holder->parent() : nullptr;
    if (!previewObject || !holder || !axis || !previewCamera) return;
    // The product's points in the turning frame, whatever its turn is now.
    Vector3 mn = Vector3::one() * std::numeric_limits<float>::max(), mx = -mn;
    bool any = false;
    for (MeshRenderer* r : previewObject->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh) continue;
        const Matrix4x4 toAxis = axis->worldToLocalMatrix() * r->transform()->localToWorldMatrix();
        for (const Vector3& v : r->mesh->vertices) {
            Vector3 p = toAxis.MultiplyPoint3x4(v);
            mn = Vector3::Min(mn, p);
            mx = Vector3::Max(mx, p);
            any = true;
        }
    }
    if (!any) return;
    // Turn about the product's middle.
    const Vector3 middle = (mn + mx) * 0.5f;
    holder->SetLocalPosition(holder->localPosition() - middle);
    const float tanV = std::tan(previewCamera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float tanH = tanV * std::max(0.1f, previewCamera->aspect());
    const float fill = std::clamp(frameFill, 0.05f, 1.0f);
    // A point r (in the camera's axes, from the turning centre) shows inside the filled share of the picture
    // once the camera is at least |r.x| / (tanH fill) - r.z behind the centre (and the same with y): the
    // farthest such distance over the product's points at every turn.
    Transform* cam = previewCamera->transform();
    const Matrix4x4 axisToCamera = cam->worldToLocalMatrix() * axis->localToWorldMatrix();
    float distance = 0.0f;
    for (int turn = 0; turn < FRAMING_TURNS; ++turn) {
        const Quaternion spin = Quaternion::Euler(0, 360.0f * turn / FRAMING_TURNS, 0);
        for (MeshRenderer* r : previewObject->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->mesh) continue;
            const Matrix4x4 toAxis = axis->worldToLocalMatrix() * r->transform()->localToWorldMatrix();
            for (const Vector3& v : r->mesh->vertices) {
                Vector3 p = spin * toAxis.MultiplyPoint3x4(v);
                Vector3 q = axisToCamera.MultiplyVector(p);
                distance = std::max(
                    {distance, std::fabs(q.x) / (tanH * fill) - q.z, std::fabs(q.y) / (tanV * fill) - q.z});
            }
        }
    }
    cam->SetPosition(axis->position() - cam->TransformVector(Vector3::forward()).normalized() * distance);
}

void PreviewMannequin::Fields(FieldVisitor& v)
{
    v("model", model);
    v("hatHolder", hatHolder);
}

void PreviewMannequin::Awake()
{
    Result<GameObject*> built = Mannequin::Build(model, transform());
    if (!built) {
        Log::Error("[Store Module] The preview character \"" + gameObject()->name +
                   "\": " + built.error().ToString());
        return;
    }
    GameObject* body = built.value();
    Animator* animator = body->GetComponent<Animator>();
    Transform* head = animator ? animator->GetBoneTransform(HumanBodyBones::Head) : nullptr;
    if (!head || !hatHolder) return;
    // Authored relative to the head, as the enemies' hat holder is.
    const Vector3 offset = hatHolder->localPosition();
    hatHolder->SetParent(head, false);
    hatHolder->SetLocalPositionAndRotation(offset, Quaternion::identity());
}

void PreviewTurntable::Fields(FieldVisitor& v)
{
    v("degreesPerSecond", degreesPerSecond);
    v("swingDegrees", swingDegrees, FieldMeta::Range(0, 180));
}

void PreviewTurntable::Awake()
{
    restRotation = transform()->localRotation();
}

void PreviewTurntable::Update()
{
    if (swingDegrees <= 0) {
        transform()->Rotate(Vector3(0, degreesPerSecond * Time::deltaTime, 0));
        return;
    }
    // A sine swing whose fastest point is degreesPerSecond.
    elapsed += Time::deltaTime;
    const float angle = swingDegrees * std::sin(elapsed * degreesPerSecond / swingDegrees);
    transform()->SetLocalRotation(restRotation * Quaternion::Euler(Vector3(0, angle, 0)));
}

} // namespace Lumora::Store
