#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/ui/controls.h"

namespace eng {
class TypeRegistry;
}

// Stand-ins for screens whose real classes land later: each is a plain screen whose template
// shows its name. Each real screen replaces its placeholder, class and template, in place.
namespace Hotfix::UI {

// The first screen of each match scene row.
class UICombatMain : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatGuide : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatArena : public KpTinyGameGUI::Runtime::UIScreen {};
class UICombatBrawl : public KpTinyGameGUI::Runtime::UIScreen {};

// A screen the hub opens: its "BtnReturn" closes it and, for the full-screen ones the hub closed
// itself for, opens the hub again (ignored while the hub is open).
class ReturnPlaceholder : public KpTinyGameGUI::Runtime::UIScreen {
protected:
    virtual bool ReopensHub() const { return true; }
    void initializeView() override;
    void onUIDestroy() override;

private:
    void onBtnReturnClicked();
    eng::ui::Button* mBtnReturn = nullptr;
};

class UIRole : public ReturnPlaceholder {};
// These open over another screen, which stays: their return only closes them.
class UIObtainRole : public ReturnPlaceholder {
protected:
    bool ReopensHub() const override { return false; }
};

// Registers them under "Hotfix.UI.<name>", so screen managers open them by name; classes
// already registered are left as they are.
void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
