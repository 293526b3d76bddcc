/*
 * Enters the combat screens and their helper components in the type registry, tying a registered
 * name and field keys to C++ classes and members. A field entry carries a kind and, where it
 * refers to a component, struct or list, a pointer to that target's TypeInfo. The descriptions are
 * therefore built from the inside outwards: sprite, list of sprites, item, list of items, and last
 * the component that owns them. Methods that are called by name also get a named message that
 * forwards to them.
 */
#include "Hotfix/UI/Logic/register_combat_screen_types.h"

#include <string>
#include <vector>

#include "Hotfix/UI/AutoCamp.h"
#include "Hotfix/UI/RealTimeKillItem.h"
#include "Hotfix/UI/UICombatBrawl/UICombatBrawl.h"
#include "Hotfix/UI/UICombatMain/UICombatMain.h"
#include "Hotfix/UI/UICombatMainAudio.h"
#include "Hotfix/UI/UICombatSettings/UICombatSettings.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// UICombatMain stands for the whole set: it is the first class registered below, so once it is
// found the call returns before anything is entered twice. Registering that class elsewhere
// beforehand would make this function skip all the rest.
void RegisterCombatScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UICombatMain>() != nullptr)
        return;
    // Runs before the two lookups below, because Of yields null for a type the registry does not
    // hold, and the image and label fields would then carry a null target.
    eng::ui::RegisterUiTypes(types);
    using K = eng::FieldKind;
    const eng::TypeInfo* image = types.Of<eng::ui::Image>();
    const eng::TypeInfo* label = types.Of<eng::ui::Label>();
    types.Register<UICombatMain>("Hotfix.UI.UICombatMain");
    types.Register<UICombatBrawl>("Hotfix.UI.UICombatBrawl");
    types.Register<UICombatSettings>("Hotfix.UI.UICombatSettings");

    // The keys repeat the members' own spelling, VictmBG beside VictimName included. A key changed
    // here no longer matches a template that uses the old one.
    types.Register<RealTimeKillItem>("Hotfix.UI.RealTimeKillItem")
        .Field("BG", &RealTimeKillItem::BG, K::ComponentRef, image)
        .Field("AtkerBG", &RealTimeKillItem::AtkerBG, K::ComponentRef, image)
        .Field("VictmBG", &RealTimeKillItem::VictmBG, K::ComponentRef, image)
        .Field("ImgTq", &RealTimeKillItem::ImgTq, K::ComponentRef, image)
        .Field("AtkerName", &RealTimeKillItem::AtkerName, K::ComponentRef, label)
        .Field("VictimName", &RealTimeKillItem::VictimName, K::ComponentRef, label);
    // The type index goes in along with the name, since BtnCountdownReward has an OnAnimOver
    // message as well. The cast is unchecked, so it relies on the handler being run for a
    // RealTimeKillItem; the string argument is ignored.
    eng::RegisterNamedMessage(std::type_index(typeid(RealTimeKillItem)), "OnAnimOver",
                              [](eng::Component& c, const std::string&) {
                                  static_cast<RealTimeKillItem&>(c).OnAnimOver();
                              });

    types.Register<UICombatMainAudio>("Hotfix.UI.UICombatMainAudio");
    eng::RegisterNamedMessage(std::type_index(typeid(UICombatMainAudio)), "PlayerAudio1SFX",
                              [](eng::Component& c, const std::string&) {
                                  static_cast<UICombatMainAudio&>(c).PlayerAudio1SFX();
                              });
    eng::RegisterNamedMessage(std::type_index(typeid(UICombatMainAudio)), "PlayerAudio2SFX",
                              [](eng::Component& c, const std::string&) {
                                  static_cast<UICombatMainAudio&>(c).PlayerAudio2SFX();
                              });

    const eng::TypeInfo& sprite = types.Register<CampSprite>("Hotfix.UI.CampSprite")
                                      .Field("atlas", &CampSprite::atlas, K::String)
                                      .Field("atlasSprite", &CampSprite::atlasSprite, K::String)
                                      .Info();
    // One list description serves two owners, AutoCampItem::ImgSpriteWithCamp and
    // AutoCampBrawlItem::ImgSpriteCamps.
    const eng::TypeInfo& sprites =
        eng::RegisterListType<CampSprite>(types, "Hotfix.UI.CampSpriteList", K::Struct, &sprite);
    const eng::TypeInfo& images = eng::RegisterListType<eng::Ref<eng::ui::Image>>(
        types, "Hotfix.UI.ImageRefList", K::ComponentRef, image);
    // Img is a single image reference and ImgList a list of them, hence the bare image type for
    // the first and the list type for the second.
    const eng::TypeInfo& item =
        types.Register<AutoCampItem>("Hotfix.UI.AutoCampItem")
            .Field("Img", &AutoCampItem::Img, K::ComponentRef, image)
            .Field("ImgList", &AutoCampItem::ImgList, K::List, &images)
            .Field("ImgSpriteWithCamp", &AutoCampItem::ImgSpriteWithCamp, K::List, &sprites)
            .Info();
    const eng::TypeInfo& items =
        eng::RegisterListType<AutoCampItem>(types, "Hotfix.UI.AutoCampItemList", K::Struct, &item);
    types.Register<AutoCamp>("Hotfix.UI.AutoCamp")
        .Field("ItemList", &AutoCamp::ItemList, K::List, &items);
    // Holds one item in place, so it takes the struct's own description, where AutoCamp above
    // takes that of the list.
    types.Register<AutoCamp4Single>("Hotfix.UI.AutoCamp4Single")
        .Field("TheItem", &AutoCamp4Single::TheItem, K::Struct, &item);
    const eng::TypeInfo& brawlItem =
        types.Register<AutoCampBrawlItem>("Hotfix.UI.AutoCampBrawlItem")
            .Field("Img", &AutoCampBrawlItem::Img, K::ComponentRef, image)
            .Field("ImgSpriteCamps", &AutoCampBrawlItem::ImgSpriteCamps, K::List, &sprites)
            .Info();
    auto brawl = types.Register<AutoCampBrawl>("Hotfix.UI.AutoCampBrawl");
    // The fourteen members share one struct description, so a field added to AutoCampBrawlItem in
    // the block above reaches all of them.
    brawl.Field("MoveJoyBG", &AutoCampBrawl::MoveJoyBG, K::Struct, &brawlItem)
        .Field("MoveJoy", &AutoCampBrawl::MoveJoy, K::Struct, &brawlItem)
        .Field("ShotJoyBG", &AutoCampBrawl::ShotJoyBG, K::Struct, &brawlItem)
        .Field("ShotJoy", &AutoCampBrawl::ShotJoy, K::Struct, &brawlItem)
        .Field("DiveBtn", &AutoCampBrawl::DiveBtn, K::Struct, &brawlItem)
        .Field("DiveBtnPressed", &AutoCampBrawl::DiveBtnPressed, K::Struct, &brawlItem)
        .Field("DiveBtnPressed02", &AutoCampBrawl::DiveBtnPressed02, K::Struct, &brawlItem)
        .Field("SkillBtn", &AutoCampBrawl::SkillBtn, K::Struct, &brawlItem)
        .Field("SkillBtnCooldowning", &AutoCampBrawl::SkillBtnCooldowning, K::Struct, &brawlItem)
        .Field("SkillBtnCooldowningProg", &AutoCampBrawl::SkillBtnCooldowningProg, K::Struct,
               &brawlItem)
        .Field("SkillJoyBG", &AutoCampBrawl::SkillJoyBG, K::Struct, &brawlItem)
        .Field("SkillJoy", &AutoCampBrawl::SkillJoy, K::Struct, &brawlItem)
        .Field("SkillJoyCooldowning", &AutoCampBrawl::SkillJoyCooldowning, K::Struct, &brawlItem)
        .Field("SkillJoynCooldowningProg", &AutoCampBrawl::SkillJoynCooldowningProg, K::Struct,
               &brawlItem);
}

}  // namespace Hotfix::UI
