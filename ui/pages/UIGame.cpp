/*
 * Drives the in-play page by starting tweens on scene widgets and keeping handles to the ones that
 * may have to be stopped. The panel's slide and the bar's fill have a handle each, and a new
 * request kills the tween in that handle first, so two tweens never write the same property.
 * Initialise has to run before the first show, because it records the position the panel slides
 * back to. Widgets are optional: a missing one is skipped and the rest of the page still works.
 */
#include "ui/pages/UIGame.h"

#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "core/tween/UITweens.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/session/GameController.h"
#include "ui/framework/UIController.h"

#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIGame);

namespace {
// The page framework hands this page the game's input switch.
const bool gamePageClassSet = (UIController::SetGamePageClass<UIGame>(), true);

// Both the start of the slide-in and the end of the slide-out.
const Vector2 PANEL_AWAY_POSITION(0, 300); // anchored position above the screen's top edge
constexpr float PANEL_SLIDE_TIME = 0.6f;   // seconds
constexpr float PROGRESS_TIME = 0.4f;      // seconds
// The text climbs 50 units, from y -280 to y -230.
const Vector2 CONGRATULATION_START(0, -280);
const Vector2 CONGRATULATION_END(0, -230);
constexpr float CONGRATULATION_RISE_TIME = 0.4f; // seconds
constexpr float CONGRATULATION_HOLD_TIME = 1.5f; // seconds the text stays after rising
constexpr float CONGRATULATION_START_SCALE = 0.8f;
} // namespace

void UIGame::Fields(FieldVisitor& v)
{
    v("progressbarRectTrasform", progressbarRectTrasform);
    v("progressbarImage", progressbarImage);
    v("currentLevelText", currentLevelText);
    v("nextLevelText", nextLevelText);
    v("levelNumberText", levelNumberText);
    v("congratulationText", congratulationText);
    v("congratulationParticle", congratulationParticle);
    v("congratulationParticleDistance", congratulationParticleDistance, FieldMeta::Range(0.1f));
}

void UIGame::Initialise()
{
    (void)gamePageClassSet;
    // Read before the first show moves the panel away; later the panel may be off-screen or in the
    // middle of a slide.
    if (progressbarRectTrasform) progressbarDefaultPosition = progressbarRectTrasform->anchoredPosition();
}

void UIGame::PlayShowAnimation()
{
    if (isPageDisplayed) return;
    // LevelIndex counts from 0, so index 6 reads "LEVEL 7".
    if (levelNumberText) levelNumberText->text = "LEVEL " + std::to_string(GameController::LevelIndex() + 1);
    // A hide clears isPageDisplayed before its slide has ended, so a show can arrive while that
    // slide is still moving the panel.
    KillActive(panelCase);
    if (progressbarRectTrasform) {
        // Jumps off-screen first, so the slide-in starts from the same place wherever the panel
        // was left.
        progressbarRectTrasform->SetAnchoredPosition(PANEL_AWAY_POSITION);
        panelCase =
            DOAnchoredPosition(progressbarRectTrasform.Get(), progressbarDefaultPosition, PANEL_SLIDE_TIME);
        if (panelCase) panelCase->SetEasing(Ease::Type::BackOut);
    }
    isPageDisplayed = true;
    SetCanvasEnabled(true);
}

void UIGame::PlayHideAnimation()
{
    if (!isPageDisplayed) return;
    isPageDisplayed = false;
    KillActive(panelCase);
    // A congratulation goes with the page at once: the result page comes over it while the bar slides away.
    if (congratulationText) congratulationText->gameObject()->SetActive(false);
    // With no panel there is no slide to wait for, so the canvas goes off here. Otherwise it stays
    // on for the 0.6 s slide, and the completion callback switches it off.
    if (!progressbarRectTrasform) {
        SetCanvasEnabled(false);
        return;
    }
    Ref<UIGame> self(this);
    panelCase = DOAnchoredPosition(progressbarRectTrasform.Get(), PANEL_AWAY_POSITION, PANEL_SLIDE_TIME);
    if (!panelCase) return;
    panelCase->SetEasing(Ease::Type::BackOut);
    panelCase->OnComplete([self] {
        if (self) self->SetCanvasEnabled(false);
    });
}

void UIGame::SetLevel(int levelIndex)
{
    if (currentLevelText) currentLevelText->text = std::to_string(levelIndex + 1);
    if (nextLevelText) nextLevelText->text = std::to_string(levelIndex + 2);
}

void UIGame::SetProgress(float value)
{
    // A fill animation still running would overwrite the value set here.
    KillActive(progressCase);
    if (progressbarImage) progressbarImage->fillAmount = value;
}

void UIGame::SetProgressWithAnimation(float value)
{
    // Killed before the new tween starts, since both would write fillAmount.
    KillActive(progressCase);
    if (!progressbarImage) return;
    progressCase = DOFillAmount(progressbarImage.Get(), value, PROGRESS_TIME);
    if (progressCase) progressCase->SetEasing(Ease::Type::CubicOut);
}

void UIGame::ShowCongratulationText()
{
    if (!congratulationText) return;
    GameObject* textObject = congratulationText->gameObject();
    // The object's own active flag marks a congratulation as running. A call during that time
    // changes nothing: same text, no new particle burst.
    if (textObject->activeSelf()) return;

    // The count is written by hand beside the array, so change both together when adding a text.
    congratulationText->text = CONGRATULATION_TEXTS[Random::Range(0, CONGRATULATION_TEXTS_COUNT)];
    RectTransform* rect = congratulationText->rectTransform();
    rect->SetAnchoredPosition(CONGRATULATION_START);
    textObject->SetActive(true);
    // Comes after the text is placed and activated, because the emitter's position is worked out
    // from where the text is now, at the start of its rise.
    PlayCongratulationParticle(rect);

    Ref<GameObject> textRef(textObject);
    auto rise = DOAnchoredPosition(rect, CONGRATULATION_END, CONGRATULATION_RISE_TIME);
    rise->SetEasing(Ease::Type::BackInOut);
    rise->OnComplete([textRef] {
        // The hold begins when the rise completes, which gives 0.4 + 1.5 = 1.9 s on screen. The
        // object is tested again at the end, as it may be gone by then.
        Tween::DelayedCall(CONGRATULATION_HOLD_TIME, [textRef] {
            if (textRef) textRef->SetActive(false);
        });
    });
    rect->SetLocalScale(Vector3::one() * CONGRATULATION_START_SCALE);
    // Grows from 0.8 to full size over the same 0.4 s as the rise.
    DOScale(rect, 1.0f, CONGRATULATION_RISE_TIME)->SetEasing(Ease::Type::BackOut);
}

void UIGame::PlayCongratulationParticle(RectTransform* text)
{
    if (!congratulationParticle) return;
    // The canvas is drawn over the 3D view in screen pixels; the particles live in the world. They burst a
    // little way in front of the camera, under the text, and ride along as the player moves on.
    if (Camera* camera = Camera::main()) {
        Transform* view = camera->transform();
        Transform* emitter = congratulationParticle->transform();
        // Done on the first burst only, unless something moves the emitter to another parent or
        // the main camera changes.
        if (emitter->parent() != view) emitter->SetParent(view, false);
        Vector3 screen = text->position();
        // The z given here is the depth in front of the camera, not a screen coordinate. The
        // resulting world point is then turned into the camera's local space, which is what a
        // child of the camera needs.
        Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, congratulationParticleDistance});
        emitter->SetLocalPosition(view->InverseTransformPoint(world));
    }
    congratulationParticle->gameObject()->SetActive(true);
    congratulationParticle->Play();
}

} // namespace Lumora::Sudsfire
