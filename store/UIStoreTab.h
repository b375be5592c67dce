#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "store/StoreDatabase.h"

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Lumora::Store {

/// One tab button of the store page.
class UIStoreTab : public Engine::Behaviour
{
public:
    using SimpleTabDelegate = std::function<void(TabData& tab)>;

    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Text> text;          // the caption
    Engine::Ref<Engine::Image> enabledMask;  // shown while selected
    Engine::Ref<Engine::Image> disabledMask; // shown while not selected
    Engine::Ref<Engine::Image> backImage;    // tinted with the tab's background colour while selected
    /// The tint of backImage while another tab is selected: a neutral one, so that no tab colour (an orange
    /// one, say) reads as a warning beside the shown tab.
    Engine::Color inactiveColor = Engine::Color(0.55f, 0.59f, 0.66f);

    void Fields(Engine::FieldVisitor& v) override;

    void Init(TabData& data, SimpleTabDelegate onTabSelected);
    void SetSelectedStatus(bool selected);
    /// The button's click: hands the tab to the handler given to Init.
    void OnButtonClick();

    TabData* Data() const { return data; }
    bool IsSelected() const { return isSelected; }

private:
    TabData* data = nullptr;
    bool isSelected = false;
    SimpleTabDelegate onTabSelected;
};

} // namespace Lumora::Store
