#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/color.h"

namespace eng::ui {
class Image;
class Label;
}  // namespace eng::ui

namespace Marrowfen::Quillory::UIEventDefine {
struct ItemNumChanged;
}

namespace Hotfix::UI {

// The currency overlay: money (item 1), diamonds (2) and tickets (4). Opened with a boolean true
// it is the shop's variant, shifted right and in the shop's colour; its numbers follow the
// profile's item counts while it is open. Its root catches no pointer input.
class UIMoneyBar : public KpTinyGameGUI::Runtime::UIScreen {
public:
    static constexpr float kShopShift = 500.f;
    static constexpr eng::Color kDefaultColor{0.6901f, 0.f, 0.4235f, 1.f};
    static constexpr eng::Color kShopColor{0.f, 0.3921f, 0.6901f, 1.f};

    eng::ui::Label* mTextMoney = nullptr;
    eng::ui::Label* mTextDiamond = nullptr;
    eng::ui::Label* mTextTickets = nullptr;
    eng::ui::Image* mImgMoney = nullptr;
    eng::ui::Image* mImgDiamond = nullptr;
    eng::ui::Image* mImgTickets = nullptr;

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void OnItemNumChanged(const Marrowfen::Quillory::UIEventDefine::ItemNumChanged& message);
    void Shift(float dx);
};

}  // namespace Hotfix::UI
