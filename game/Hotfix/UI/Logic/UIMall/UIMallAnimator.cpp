#include "Hotfix/UI/Logic/UIMall/UIMallAnimator.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

void UIMallAnimator::OnWake() {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    if (data.ConfigTables)
        mGachaItems = data.ConfigTables->TbShopRenewalUISchedule().DataList();
}

void UIMallAnimator::OnAnimationEnd(const std::string& /*argument*/) {
    // The cycle runs over all rows but the last; with fewer than two there is nothing to cycle
    // (and no modulus to take).
    const int span = static_cast<int>(mGachaItems.size()) - 1;
    if (span < 1)
        return;
    eng::ui::Image* first = mItemIcon1.Get();
    eng::ui::Image* second = mItemIcon2.Get();
    if (first != nullptr && second != nullptr)
        first->SetSprite(second->GetSprite());
    const auto* row = mGachaItems[static_cast<std::size_t>(mNewIndex % span)];
    if (second != nullptr)
        Marrowfen::Quillory::Utils::LoadSpriteAsync(second, row->Icon, false).Forget();
    ++mNewIndex;
}

}  // namespace Hotfix::UI
