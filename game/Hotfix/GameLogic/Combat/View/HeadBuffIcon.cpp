/*
 * Fills one buff icon with the sprite named in the buff's table row and shows its stack count.
 */
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"

#include <fmt/format.h>

#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"

namespace Marrowfen::Quillory {

void HeadBuffIcon::Initialized(int buffId, CombatCamp camp, int count) {
    GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Ferrowick::Buff* row =
        data.ConfigTables ? data.ConfigTables->TbBuff().GetOrDefault(buffId) : nullptr;
    // Without a row or an icon name neither the sprite nor the count is set.
    if (row == nullptr || row->HeadIcon.empty())
        return;
    // Camp-specific icons get a two-digit suffix: "Ice" with camp 2 becomes "Ice_02".
    const std::string location =
        row->NeedCamp == 1 ? fmt::format("{0}_{1:02}", row->HeadIcon, static_cast<int>(camp))
                           : row->HeadIcon;
    Utils::LoadSpriteAsync(Icon.Get(), location, true).Forget();
    SetBuffNum(count);
}

void HeadBuffIcon::SetBuffNum(int count) {
    mBuffNum = count;
    if (eng::ui::Label* num = Num.Get())
        num->SetText(std::to_string(count));
}

}  // namespace Marrowfen::Quillory
