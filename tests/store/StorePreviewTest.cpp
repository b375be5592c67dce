// The store's 3D previews: a hat is tried on a character's head, a gun turns about its middle and fills the
// picture, and the picture is made for the size it is shown at, on any screen.
#include "engine/animation/Animator.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "store/StorePreview3D.h"
#include "tests/store/StorePageFixture.h"

#include <algorithm>
#include <limits>

namespace Lumora::Store {
namespace {

using namespace Engine;

// Checks the rig behind the preview picture by measuring the scene: the bone a hat hangs from, the
// cameras that draw into textures, and where a product's vertices fall in the camera's view. The
// page hands out its current rig through Preview3D, and a redraw, a tab change or a new selection
// can replace it, so a rig must be fetched again after any of these. ProductPoints gathers the
// vertices that the framing test projects through the rig's camera at each turn. The size test
// rebuilds the scene for each screen, because the picture's size depends on the screen the page
// opens on.
class StorePreviewTest : public Testing::StorePageFixture
{
protected:
    /// Every vertex of the shown product in world space.
    static std::vector<Vector3> ProductPoints(const StorePreview3D& rig)
    {
        std::vector<Vector3> points;
        // Each part is transformed by its own renderer's transform, so products built from several
        // meshes are measured as assembled. A renderer without a mesh adds no points.
        for (MeshRenderer* r : rig.PreviewObject()->GetComponentsInChildren<MeshRenderer>())
            if (r->mesh)
                for (const Vector3& v : r->mesh->vertices)
                    points.push_back(r->transform()->TransformPoint(v));
        return points;
    }
};

TEST_F(StorePreviewTest, AHatIsTriedOnACharactersHead)
{
    Open(1000);
    StorePreview3D* rig = page->Preview3D();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->PreviewObject(), nullptr);
    // The hat is not a direct child of the bone: the chain is product, holder, head. Code that
    // changes this nesting has to change both checks of the bone's name.
    Transform* holder = rig->PreviewObject()->transform()->parent();
    ASSERT_NE(holder, nullptr);
    Transform* head = holder->parent();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->gameObject()->name, "Head") << "the hat sits on the head bone";
    // The head belongs to a drawn character.
    Transform* model = head;
    // Climbs until an ancestor carries an Animator. If none does, the loop ends on null past the
    // root and the assertion below reports it.
    while (model && !model->gameObject()->GetComponent<Animator>())
        model = model->parent();
    ASSERT_NE(model, nullptr) << "a humanoid model holds the head";
    Transform* body = model->Find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->gameObject()->GetComponent<SkinnedMeshRenderer>(), nullptr);
    // On top of the head, as the enemies wear it.
    EXPECT_GT(rig->PreviewObject()->transform()->position().y, head->position().y + 0.15f);

    // A bought crown replaces the cap on the character of the new rig.
    ProductData& crown = Product("hat_crown");
    ASSERT_TRUE(StoreController::BuyProduct(crown, true, false));
    Run(0.1f);
    // The rig is fetched again, since the purchase selects the crown and the earlier pointer
    // belongs to the replaced rig.
    ASSERT_NE(page->Preview3D(), nullptr);
    EXPECT_EQ(page->Preview3D()->PreviewObject()->name, "Crown");
    EXPECT_EQ(page->Preview3D()->PreviewObject()->transform()->parent()->parent()->gameObject()->name,
              "Head");
}

TEST_F(StorePreviewTest, ARedrawShowsTheNewRigOnlyAtOnce)
{
    Open();
    // A camera with a target texture draws into a picture instead of the screen, so this counts
    // preview cameras and leaves the scene's own out.
    auto previewCameras = [] {
        int n = 0;
        for (Camera* c : Camera::allCameras())
            n += c->targetTexture != nullptr;
        return n;
    };
    ASSERT_EQ(previewCameras(), 1);
    // The replaced rig goes at the end of the frame; until then it must not draw into the new picture.
    page->InitStoreUI(false);
    // Checked with no frame stepped since the redraw, while the old rig may still await
    // destruction. It must already be out of the camera list, or two cameras would draw in the
    // same frame.
    EXPECT_EQ(previewCameras(), 1);
    int characters = 0;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        characters += root->activeInHierarchy() && root->GetComponent<StorePreview3D>() != nullptr;
    // Counts only active roots, so an old rig that has been switched off but not yet destroyed
    // does not count.
    EXPECT_EQ(characters, 1) << "one rig stands at the preview spot";
}

TEST_F(StorePreviewTest, AGunTurnsAboutItsMiddleAndFillsThePictureAtEveryTurn)
{
    Open();
    ShowTab(1);
    for (const char* id : {"gun_foam_blaster", "gun_bubble_bazooka"}) {
        // The purchase is tried only when the gun is still locked, because || stops at a true left
        // side.
        ASSERT_TRUE(Product(id).IsUnlocked() || StoreController::BuyProduct(Product(id), true, true)) << id;
        StoreController::SelectProduct(Product(id));
        Run(0.1f);
        StorePreview3D* rig = page->Preview3D();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(rig->PreviewObject(), nullptr) << id;
        Transform* turntable = rig->previewParent->parent();
        ASSERT_NE(turntable, nullptr);
        float widest = 0;
        for (float turn = 0; turn < 360; turn += 30) {
            // Turns the table by hand through twelve steps, 0 to 330 degrees, with no frame
            // between them, so the rig's own motion cannot disturb the measurement.
            turntable->SetLocalRotation(Quaternion::Euler(0, turn, 0));
            // The bounds start inside out, so the first vertex sets both the minimum and the
            // maximum.
            Vector3 mn = Vector3::one() * std::numeric_limits<float>::max(), mx = -mn;
            for (const Vector3& p : ProductPoints(*rig)) {
                // Viewport coordinates run from 0 to 1 across the picture, so a vertex outside
                // that range is cut off. The 0.001 margin absorbs rounding.
                Vector3 v = rig->previewCamera->WorldToViewportPoint(p);
                mn = Vector3::Min(mn, v);
                mx = Vector3::Max(mx, v);
            }
            EXPECT_GT(mn.x, -0.001f) << id << " cut off at the left at " << turn << " degrees";
            EXPECT_LT(mx.x, 1.001f) << id << " cut off at the right at " << turn << " degrees";
            EXPECT_GT(mn.y, -0.001f) << id << " cut off at the bottom at " << turn << " degrees";
            EXPECT_LT(mx.y, 1.001f) << id << " cut off at the top at " << turn << " degrees";
            widest = std::max({widest, mx.x - mn.x, mx.y - mn.y});
        }
        // The largest extent over all turns and both axes must exceed 0.7, so a gun seen end-on
        // may look narrow. A product without vertices would pass the four edge checks with its
        // inverted bounds and fail here, as widest would stay 0.
        EXPECT_GT(widest, 0.7f) << id << " is small in its picture";
    }
}

TEST_F(StorePreviewTest, ThePictureIsMadeForTheSizeItIsShownAt)
{
    struct Case
    {
        int width, height;
    };
    for (const Case c : {Case{540, 960}, Case{1080, 1920}, Case{1280, 720}}) {
        TearDown();
        SetUp();
        // The size is set after SetUp, so that the set-up cannot replace it, and before Open, so
        // that the page and its first rig are made for it.
        Screen::Override(c.width, c.height);
        Open();
        for (int tab : {0, 1}) {
            ShowTab(tab);
            StorePreview3D* rig = page->Preview3D();
            ASSERT_NE(rig, nullptr);
            ASSERT_TRUE(rig->Texture());
            Rect shown = page->previewRawImage->rectTransform()->worldRect();
            // The texture has whole pixels while the shown rectangle may not, hence a tolerance of
            // 1.5 pixels.
            EXPECT_NEAR(rig->Texture()->width(), shown.width, 1.5f)
                << c.width << "x" << c.height << " tab " << tab;
            EXPECT_NEAR(rig->Texture()->height(), shown.height, 1.5f)
                << c.width << "x" << c.height << " tab " << tab;
        }
    }
}

} // namespace
} // namespace Lumora::Store
