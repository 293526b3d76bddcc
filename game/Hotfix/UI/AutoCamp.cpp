/*
 * Gives UI images the sprites of a player's camp. The components find the camp, from the room
 * data, a caller or the local fighter, and turn its number, counted from 1, into an index into a
 * sprite list. ApplyCampSprite then asks for the atlas and sets the sprite in a callback, so an
 * image may change later than the call. A missing camp sprite or atlas is logged and the image
 * keeps its old look.
 */
#include "Hotfix/UI/AutoCamp.h"

#include <memory>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/UI/InMatchControls.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite_atlas.h"

namespace Hotfix::UI {

namespace Q = Marrowfen::Quillory;

void ApplyCampSprite(eng::ui::Image* image, const CampSprite& sprite) {
    if (image == nullptr)
        return;
    // The callback may run after the image is gone, so it holds a Ref and checks it again; the
    // sprite's names are captured by value for the same reason.
    eng::Ref<eng::ui::Image> target(image);
    const bool asked = eng::ui::AtlasRequests::Raise(sprite.atlas, [target, sprite](auto atlas) {
        eng::ui::Image* img = target.Get();
        if (img == nullptr)
            return;
        std::shared_ptr<eng::ui::Sprite> found =
            atlas ? atlas->GetSprite(sprite.atlasSprite) : nullptr;
        if (!found) {
            eng::LogError(fmt::format("camp sprite \"{}\" not found in atlas \"{}\"",
                                      sprite.atlasSprite, sprite.atlas));
            return;
        }
        // Each image gets its own copy, so a change to one image's sprite does not reach the atlas
        // or other images.
        img->SetSprite(std::make_shared<eng::ui::Sprite>(*found));
    });
    // False means that nobody took the request, so the callback cannot be relied on to report it.
    if (!asked)
        eng::LogError(fmt::format("camp sprite \"{}\": no loader for atlas \"{}\"",
                                  sprite.atlasSprite, sprite.atlas));
}

// Takes an index from 0, so camp 1 uses entry 0. Camp 0 arrives as -1 and is refused; the log adds
// 1 to show the camp number again.
void AutoCampItem::SetSpriteByCamp(int inCampIndex, const char* owner) {
    if (inCampIndex < 0 || inCampIndex >= static_cast<int>(ImgSpriteWithCamp.size())) {
        eng::LogError(fmt::format("{}: no sprite for camp {}", owner, inCampIndex + 1));
        return;
    }
    const CampSprite& sprite = ImgSpriteWithCamp[static_cast<std::size_t>(inCampIndex)];
    if (eng::ui::Image* img = Img.Get()) {
        ApplyCampSprite(img, sprite);
        for (const auto& other : ImgList)
            ApplyCampSprite(other.Get(), sprite);
    } else {
        for (const auto& other : ImgList)
            ApplyCampSprite(other.Get(), sprite);
    }
}

void AutoCamp::OnEnabled() {
    const auto& room = Q::GameDataMgr::Instance().MRoomData();
    // Without room data or a seat for the local player the images stay as they are.
    if (!room.InfoDic)
        return;
    if (const auto* seat = room.Find(room.LocalPlayerId))
        SetCamp(static_cast<int>(seat->Camp));
}

void AutoCamp::SetCamp(int inCamp) {
    for (AutoCampItem& item : ItemList)
        item.SetSpriteByCamp(inCamp - 1, "AutoCamp");
}

void AutoCamp4Single::SetCamp(int inCamp) {
    if (InMatch::Controller() == nullptr)
        return;
    TheItem.SetSpriteByCamp(inCamp - 1, "AutoCamp4Single");
}

// The pointers lead to this component's own members, so the list must not outlive it.
std::vector<AutoCampBrawlItem*> AutoCampBrawl::Items() {
    return {&MoveJoyBG,
            &MoveJoy,
            &ShotJoyBG,
            &ShotJoy,
            &DiveBtn,
            &DiveBtnPressed,
            &DiveBtnPressed02,
            &SkillBtn,
            &SkillBtnCooldowning,
            &SkillBtnCooldowningProg,
            &SkillJoyBG,
            &SkillJoy,
            &SkillJoyCooldowning,
            &SkillJoynCooldowningProg};
}

void AutoCampBrawl::OnEnabled() {
    const Q::CharacterSystem* fighter = InMatch::LocalFighter();
    if (fighter == nullptr)
        return;
    const int index = static_cast<int>(fighter->MCamp) - 1;
    // One bad camp would fail for item after item; this keeps it to a single log line per
    // enabling.
    bool reported = false;
    for (AutoCampBrawlItem* item : Items()) {
        if (item->Img.Get() == nullptr)
            continue;
        // Each item is checked against its own list, so items with enough sprites are still set
        // when others fall short.
        if (index < 0 || index >= static_cast<int>(item->ImgSpriteCamps.size())) {
            if (!reported)
                eng::LogError(fmt::format("AutoCampBrawl: no sprite for camp {}", index + 1));
            reported = true;
            continue;
        }
        ApplyCampSprite(item->Img.Get(), item->ImgSpriteCamps[static_cast<std::size_t>(index)]);
    }
}

}  // namespace Hotfix::UI
