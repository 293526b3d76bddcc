/*
 * Fills one brawl seat in a single pass without waiting: the old portrait goes first, then camp
 * tints, new portrait, marker and name are set. Replacing the portrait and destroying the widget
 * share one release step.
 */
#include "Hotfix/UI/Logic/UIBrawlMatch/UIBrawSeatItem.h"

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

void UIBrawSeatItem::SetData(int camp, std::string name, bool own,
                             std::shared_ptr<eng::ui::Texture> portrait) {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    const auto side = static_cast<Marrowfen::Quillory::CombatCamp>(camp);
    // Drops the previous portrait first, so a reused widget doesn't hold it while the new one is
    // set.
    ReleaseRoleIcon();
    GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
    if (auto* bg = ImgCampBG.Get())
        bg->SetColor(data.GetCampColor(side));
    if (auto* bg = ImgBG.Get())
        bg->SetColor(data.GetCampFGColor(side));
    _roleIconTexture = std::move(portrait);
    if (auto* icon = ImgRoleIcon.Get()) {
        icon->SetTexture(_roleIconTexture);
        icon->SetEnabled(true);
    }
    if (auto* me = ImgSeatMe.Get()) {
        me->GetObject().SetActive(own);
        // The marker is tinted only for the player's own seat; elsewhere it is switched off.
        if (own)
            me->SetColor(data.GetCampFGColor(side));
    }
    if (auto* label = TextName.Get())
        label->SetText(std::move(name));
}

void UIBrawSeatItem::ReleaseRoleIcon() {
    // The image is cleared before the member's share goes, so it isn't left showing a released
    // portrait.
    if (auto* icon = ImgRoleIcon.Get())
        icon->SetTexture(nullptr);
    _roleIconTexture.reset();
}

void UIBrawSeatItem::OnDestroyed() {
    ReleaseRoleIcon();
}

}  // namespace Hotfix::UI
