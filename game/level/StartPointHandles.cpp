/*
 * Registers the component and binds its drawing settings to the keys they have in content; nothing
 * is drawn or computed here.
 */
#include "game/level/StartPointHandles.h"

#include "engine/content/Registry.h"

namespace Lumora::Sudsfire {

REGISTER_COMPONENT(StartPointHandles);

void StartPointHandles::Fields(Engine::FieldVisitor& v)
{
    v("diskColor", diskColor);
    v("diskRadius", diskRadius);
    v("textPositionOffset", textPositionOffset);
    v("textColor", textColor);
    v("displayText", displayText);
    v("useTextVariable", useTextVariable);
    v("text", text);
    v("thickness", thickness);
}

} // namespace Lumora::Sudsfire
