#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIScalableObject.h"

namespace Engine {
class Text;
}

namespace Lumora::Sudsfire {

/// The level caption of the main menu ("LEVEL 7"), on its own label. It scales in with the menu and out
/// when the menu hides.
class UILevelNumberText : public Engine::Behaviour
{
public:
    static constexpr const char* LEVEL_LABEL = "LEVEL {0}";

    UIScalableObject uIScalableObject;

    void Fields(Engine::FieldVisitor& v) override { v("uIScalableObject", uIScalableObject); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Enables the label and scales it in; nothing when it is already shown.
    static void Show(bool immediately);
    /// Scales the label out and disables it at the end; nothing when it is not shown.
    static void Hide(bool immediately);
    /// Writes the caption for the current level.
    static void UpdateLevelNumber();
    static bool IsDisplayed() { return isDisplayed; }
    /// The live caption, or null.
    static UILevelNumberText* Instance() { return instance.Get(); }

private:
    static inline Engine::Ref<UILevelNumberText> instance;
    static inline Engine::Ref<Engine::Text> levelNumberText;
    static inline bool isDisplayed = false;
};

} // namespace Lumora::Sudsfire
