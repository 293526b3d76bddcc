#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace cfg::Ferrowick {
class Mall;
}
namespace eng::ui {
class Button;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// The gacha card of the shop: every card prices and sells the table's first pool row.
class UIMallPool : public eng::Component {
public:
    eng::Ref<eng::ui::Button> mBtnGaCha;
    eng::Ref<eng::ui::Label> TextGaCha;

    std::vector<const cfg::Ferrowick::Mall*> mMallCfgList;

    void InitializeData(std::vector<const cfg::Ferrowick::Mall*> rows);
    void onBtnGaChaClicked();

    void OnDestroyed() override;

private:
    const cfg::Ferrowick::Mall* FirstPoolRow() const;
    bool mBound = false;
};

}  // namespace Hotfix::UI
