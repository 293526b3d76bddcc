/*
 * Fills one reward cell from its item row, with the count as text and the icon through an
 * asynchronous load.
 */
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

void UIRewardCollectionItem::SetData(int inItemId, int inItemNum) {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    const auto* row =
        data.ConfigTables ? data.ConfigTables->TbItem().GetOrDefault(inItemId) : nullptr;
    if (row == nullptr)
        return;
    // A StackNum below 2 blanks the count; 5 with inItemNum 3 gives "x3". Either widget may be
    // missing without stopping the other.
    if (eng::ui::Label* num = Num.Get())
        num->SetText(row->StackNum < 2 ? std::string() : fmt::format("x{}", inItemNum));
    if (eng::ui::Image* icon = Icon.Get())
        Marrowfen::Quillory::Utils::LoadSpriteAsync(icon, row->Icon, true).Forget();
}

}  // namespace Hotfix::UI
