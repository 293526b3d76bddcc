/*
 * Fills one seat of the match-making screen and manages its portrait. SetData clears the old
 * portrait, waits for three camp sprites in turn, then sets portrait, name and marker together, so
 * these don't appear before the sprite loads have ended. Destruction releases the portrait through
 * the same helper SetData starts with.
 */
#include "Hotfix/UI/Logic/UIAutoMatch/UISeatItem.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/Utils.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

eng::Task<> UISeatItem::SetData(int camp, std::string name,
                                std::shared_ptr<eng::ui::Texture> portrait, bool own) {
    using Marrowfen::Quillory::Utils;
    // Each wait can outlive the widget, so members are touched again only after this reference is
    // checked.
    eng::Ref<UISeatItem> self(this);
    ReleaseRoleIcon();
    GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
    // The camp is padded to two digits: camp 3 loads Spr_Match_HeadBG03.
    co_await Utils::LoadSpriteAsync(SeatBG.Get(), fmt::format("Spr_Match_HeadBG{:02}", camp), true);
    if (self.Get() == nullptr)
        co_return;
    co_await Utils::LoadSpriteAsync(SeatFrame.Get(), fmt::format("Spr_Match_HeadFrame{:02}", camp),
                                    true);
    if (self.Get() == nullptr)
        co_return;
    co_await Utils::LoadSpriteAsync(SeatFrameLight.Get(),
                                    fmt::format("Spr_Brawl_SelfFlag_Camp{:02}", camp), true);
    if (self.Get() == nullptr || IsPendingDestroy())
        co_return;
    _roleIconTexture = std::move(portrait);
    if (auto* icon = ImgRoleIcon.Get()) {
        icon->SetTexture(_roleIconTexture);
        icon->SetEnabled(true);
    }
    if (auto* bg = SeatBG.Get())
        bg->SetEnabled(true);
    if (auto* label = TextName.Get())
        label->SetText(std::move(name));
    if (auto* me = MeGO.Get())
        me->SetActive(own);
}

void UISeatItem::ReleaseRoleIcon() {
    // The image lets go of the texture before the widget's own share is dropped.
    if (auto* icon = ImgRoleIcon.Get())
        icon->SetTexture(nullptr);
    // The widget owns its portrait: dropping the last share frees the render texture.
    _roleIconTexture.reset();
}

void UISeatItem::OnDestroyed() {
    ReleaseRoleIcon();
}

}  // namespace Hotfix::UI
