#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace Hotfix::UI {

// The training arena's in-match screen: the on-screen controls of its template.
class UICombatArena : public KpTinyGameGUI::Runtime::UIScreen {};

}  // namespace Hotfix::UI
