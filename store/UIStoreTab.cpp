/*
 * Ties a tab button to its TabData. Init stores the tab and the click handler, SetSelectedStatus
 * switches the masks, the tint and the button's state, and a click passes the stored tab to the
 * handler.
 */
#include "store/UIStoreTab.h"

#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(UIStoreTab);
REGISTER_ACTION(UIStoreTab, OnButtonClick);

void UIStoreTab::Fields(FieldVisitor& v)
{
    v("button", button);
    v("text", text);
    v("enabledMask", enabledMask);
    v("disabledMask", disabledMask);
    v("backImage", backImage);
    v("inactiveColor", inactiveColor);
}

void UIStoreTab::Init(TabData& tab, SimpleTabDelegate onSelected)
{
    data = &tab;
    onTabSelected = std::move(onSelected);
    if (text) text->text = tab.name;
    // This is the tint of a selected tab, whatever isSelected holds, so call SetSelectedStatus
    // after Init.
    if (backImage) backImage->color = tab.backgroundColor;
}

void UIStoreTab::SetSelectedStatus(bool selected)
{
    isSelected = selected;
    if (enabledMask) enabledMask->gameObject()->SetActive(selected);
    if (disabledMask) disabledMask->gameObject()->SetActive(!selected);
    // The shown tab's button is switched off, so it does not ask for its own tab again.
    if (button) button->SetInteractable(!selected);
    if (backImage && data) backImage->color = selected ? data->backgroundColor : inactiveColor;
}

void UIStoreTab::OnButtonClick()
{
    if (onTabSelected && data) onTabSelected(*data);
}

} // namespace Lumora::Store
