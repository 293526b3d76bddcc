#pragma once

#include <functional>
#include <vector>

#include "Hotfix/UI/Logic/UISkin/SkinItemData.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// One skin cell of the skins screen: icon, rarity colours, lock and selection marks. Its
// widgets and colour arrays (by rarity − 1) are set on the cell template.
class UISkinItem : public eng::Component {
public:
    std::vector<eng::Color> Color1;
    std::vector<eng::Color> Color2;
    eng::Ref<eng::ui::Image> BG;
    eng::Ref<eng::ui::Image> BG2;
    eng::Ref<eng::ui::Image> Icon;
    eng::Ref<eng::GameObject> SelectedFlag;
    eng::Ref<eng::GameObject> ImgLocked;
    eng::Ref<eng::ui::Button> Btn;

    SkinItemData mData;
    std::function<void(int skinId)> mCallback;

    void SetData(const SkinItemData& data, std::function<void(int skinId)> callback);
    void SetSelected(int skinId);
    void OnBtnClicked();

    void OnDestroyed() override;
};

}  // namespace Hotfix::UI
