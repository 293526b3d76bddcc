/*
 * Checks what RegisterGameFrameworkTypes puts into a type registry: enumerations with their
 * members, a component with its reference fields, and the user interface messages. The fixture
 * registers into the running engine's registry, and the tests look the types up there by full
 * name. The component test goes further: it builds an object through the registry and writes one
 * of its fields.
 */
#include "register_framework_types.h"

#include <gtest/gtest.h>

#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/DownloadAgent.h"
#include "engine/core/type_registry.h"
#include "tests/support/engine_fixture.h"

namespace {

class FrameworkTypes : public EngineTest {
protected:
    // Registration happens in the constructor because GoogleTest makes a new fixture for each
    // test, so the types are there before its body runs.
    FrameworkTypes() { RegisterGameFrameworkTypes(engine().Types()); }
    eng::TypeRegistry& types() { return engine().Types(); }
};

TEST_F(FrameworkTypes, EnumerationsCarryTheirMemberNames) {
    const struct {
        const char* enumName;
        const char* member;
        long long value;
    } cases[] = {
        {"Marrowfen.Quillory.CombatCamp", "None", 0},
        {"Marrowfen.Quillory.CombatCamp", "Camp1", 1},
        {"Marrowfen.Quillory.CombatCamp", "Camp8", 8},
        {"Marrowfen.Quillory.CombatCamp", "CampMax", 9},
        {"Marrowfen.Quillory.UIGuideId", "GuideStart", 1},
        {"Marrowfen.Quillory.UIGuideId", "GuideMax", 10},
        {"cfg.Ferrowick.SkinType", "Head", 0},
        {"cfg.Ferrowick.SkinType", "Weapon", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enumName) + "." + c.member);
        const eng::TypeInfo* info = types().ByFullName(c.enumName);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->isEnum);
        const eng::EnumMember* member = info->Member(c.member);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->value, c.value);
    }
    // The other direction: from a number to the member's name. The std::int64_t value picks the
    // lookup by number over the one by name.
    EXPECT_EQ(types().ByFullName("Marrowfen.Quillory.UIGuideId")->Member(std::int64_t{1})->name,
              "GuideStart");
    // Ten fits the values 0 (None) to 9 (CampMax) with one member for each.
    EXPECT_EQ(types().Of<Marrowfen::Quillory::CombatCamp>()->members.size(), 10u);
}

// Uses the registry to find the type, add it to an object and reach its field; the C++ class comes
// in to check the result.
TEST_F(FrameworkTypes, TheDownloadAgentIsBuiltFromItsNameWithItsWidgetFields) {
    const eng::TypeInfo* info = types().ByFullName("Marrowfen.Quillory.DownloadAgent");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->addTo);
    for (const char* field : {"Tip", "ProgText", "ProgImg", "ProgGO"}) {
        ASSERT_NE(info->Field(field), nullptr) << field;
        EXPECT_EQ(info->Field(field)->kind, eng::FieldKind::ObjectRef) << field;
    }
    eng::GameObject& widget = world().CreateObject("Tip");
    eng::GameObject& holder = world().CreateObject("Download");
    // addTo returns the component by reference; the cast gives null if a component of another
    // class was made.
    auto* agent = dynamic_cast<Marrowfen::Quillory::DownloadAgent*>(&info->addTo(holder));
    ASSERT_NE(agent, nullptr);
    *static_cast<eng::Ref<eng::GameObject>*>(info->Field("Tip")->access(agent)) =
        eng::Ref<eng::GameObject>(widget);
    // Reading the plain member shows that the registered access function reached the agent's own
    // Tip.
    EXPECT_EQ(agent->Tip.Get(), &widget);
}

TEST_F(FrameworkTypes, EveryUserInterfaceMessageIsRegisteredUnderItsContainer) {
    for (const char* name : {"OpenUI",
                             "CloseUI",
                             "ChangeUICanvasToScreenSpaceCameraMode",
                             "OnUIOpend",
                             "ChangeUIVisible",
                             "ShowTipMsg",
                             "SetAudioMixerVolume",
                             "ItemNumChanged",
                             "OnRoleLevelup",
                             "OnRoleDebut",
                             "OnConfigDataInitialized",
                             "OnSignDataUpdate",
                             "OnLinkedWinRewardDataUpdate",
                             "OnCountdownRewardItemUpdate",
                             "UpdateTrophyView",
                             "StartGuide",
                             "FinishGuide",
                             "OnDiveOver",
                             "MallRolePurchasedEvent",
                             "ShowNewSkinAvatar",
                             "UpdateNewSkinAvatar",
                             "SetRoleSkinAvaterVisible",
                             "RevertToDefaultRoleSkinAvatar",
                             "ScaleRoleSkinAvatar",
                             "SetRoleAvatarShadowParams",
                             "RegisterGuideStep",
                             "AutoCreateUI",
                             "TryShowGetItemsAnims",
                             "ShowBGPlane"}) {
        const eng::TypeInfo* info =
            types().ByFullName(std::string("Marrowfen.Quillory.UIEventDefine.") + name);
        ASSERT_NE(info, nullptr) << name;
        // The short name is the part after the container; the lookup above needs the full
        // "Marrowfen.Quillory.UIEventDefine." prefix.
        EXPECT_EQ(info->shortName, name);
        EXPECT_TRUE(info->create) << name;
    }
}

}  // namespace
