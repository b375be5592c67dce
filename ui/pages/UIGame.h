#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Vector.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIPage.h"

namespace Engine {
class Image;
class ParticleSystem;
class RectTransform;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The page shown during play: the level caption, the stage progress bar with the level numbers at its
/// ends, and a short congratulation text after each cleared stage.
class UIGame : public UIPage
{
public:
    static constexpr const char* CONGRATULATION_TEXTS[] = {"WELL DONE", "GOOD!", "GOOD JOB", "NICE"};
    static constexpr int CONGRATULATION_TEXTS_COUNT = 4;

    Engine::Ref<Engine::RectTransform> progressbarRectTrasform; // the bar's panel
    Engine::Ref<Engine::Image> progressbarImage;                // the bar's fill, 0..1
    Engine::Ref<Engine::Text> currentLevelText;                 // number at the bar's left end
    Engine::Ref<Engine::Text> nextLevelText;                    // number at the bar's right end
    Engine::Ref<Engine::Text> levelNumberText;                  // the caption "LEVEL N"
    Engine::Ref<Engine::Text> congratulationText;               // active only while one shows
    /// Played with each congratulation. A 3D effect: when it plays it moves in front of the main camera,
    /// below the text on screen, and travels with the view (its authored rotation and scale are kept
    /// relative to the camera).
    Engine::Ref<Engine::ParticleSystem> congratulationParticle;
    float congratulationParticleDistance = 3; // metres in front of the camera

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The numbers at the bar's ends: levelIndex + 1 and levelIndex + 2.
    void SetLevel(int levelIndex);
    /// Sets the fill at once (stopping a running fill animation).
    void SetProgress(float value);
    /// Animates the fill from where it is to value over 0.4 s (CubicOut, scaled time).
    void SetProgressWithAnimation(float value);
    /// Pops one of the congratulation texts for 1.9 s; ignored while one is showing.
    void ShowCongratulationText();

    /// The panel's authored anchored position, read by Initialise.
    Engine::Vector2 progressbarDefaultPosition;

private:
    void PlayCongratulationParticle(Engine::RectTransform* text);

    TweenCaseRef<> panelCase;    // the panel's slide
    TweenCaseRef<> progressCase; // the fill animation
};

} // namespace Lumora::Sudsfire
