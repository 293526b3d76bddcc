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

class UIMall : public ReturnPlaceholder {};
class UISelectCombatMode : public ReturnPlaceholder {};

// The match's settlement: keeps its open parameter, the match's shared record, so what the
// controller completes is what the screen holds.
class UISettlement : public KpTinyGameGUI::Runtime::UIScreen {
public:
    const eng::AnyRef& OpenParam() const { return openParam_; }

protected:
    void onOpen(eng::AnyRef userData) override;

private:
    eng::AnyRef openParam_;
};

// Registers them under "Hotfix.UI.<name>", so screen managers open them by name; classes
// already registered are left as they are.
void RegisterPlaceholderScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
