// The screens' open records: their defaults, and the one shared object opener and screen see.
#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/UICountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIObtainRole/OpenObtainRoleParams.h"
#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "Hotfix/UI/Logic/UISelectCombatMode/OpenSelectCombatModeParams.h"
#include "Hotfix/UI/Logic/UISkin/OpenUISkinParams.h"
#include "Hotfix/UI/Logic/UITrophy/OpenTrophyParams.h"
#include "Hotfix/UI/Logic/UITrophy/SkinTipLinkParams.h"
#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "engine/core/any_ref.h"

namespace {

using namespace Hotfix::UI;

// The records are declared const without an initialiser, which C++ accepts only if every member
// has a default or the type has its own constructor. A new plain member without a default would
// therefore stop this test from compiling.
TEST(OpenParams, EachRecordStartsAtItsDefaults) {
    const UICountdownReward countdown;
    // An absent item is kept apart from an item with zero values, which is why this is an optional
    // and not a plain field.
    EXPECT_FALSE(countdown.CountdownItem.has_value());
    EXPECT_EQ(countdown.Idx, 0);
    EXPECT_FALSE(countdown.Callback);

    const RewardCollectionParams collection;
    EXPECT_EQ(collection.RewardId, 0);
    EXPECT_FALSE(collection.Callback);
    EXPECT_EQ(collection.MHasTime, 0);
    EXPECT_EQ(collection.MIdx, 0);
    EXPECT_EQ(collection.MRewardId, 0);
    EXPECT_EQ(collection.MItemId, 0);
    EXPECT_EQ(collection.MItemNum, 0);
    // The one flag in this record that starts true, so an opener has to clear it explicitly.
    EXPECT_TRUE(collection.NeedLot);
    EXPECT_FALSE(collection.MIsAgain);

    const UIGainData gain;
    EXPECT_EQ(gain.MItemId, 0);
    EXPECT_EQ(gain.MItemNum, 0);
    EXPECT_FALSE(gain.IsAgain);
    EXPECT_FALSE(gain.IsGacha);
    EXPECT_FALSE(gain.Callback);
    EXPECT_TRUE(gain.inRewards.empty()) << "present and empty";

    const OpenTrophyParams trophy;
    EXPECT_EQ(trophy.PositioningItemId, 0);
    EXPECT_EQ(trophy.BackUIType, nullptr);

    const SkinTipLinkParams link;
    EXPECT_EQ(link.LinkConfigId, 0);
    EXPECT_EQ(link.BackUIType, nullptr);
    EXPECT_TRUE(link.BackUIParams.IsNull());

    const OpenRoleUIParams role;
    EXPECT_EQ(role.ShowRoleIndex, 0);
    // Index 0 is a real skin, so "none chosen" needs a value outside the valid range. The role
    // index beside it has no such marker and starts at 0.
    EXPECT_EQ(role.ShowSkinIndex, -1);
    EXPECT_EQ(role.ShowRoleLevelId, 0);

    EXPECT_EQ(OpenObtainRoleParams{}.ItemId, 0);

    const OpenUISkinParams skin;
    EXPECT_EQ(skin.RoleLevelId, 0);
    EXPECT_EQ(skin.OpenType, 0);

    const OpenTryUseUIParams tryUse;
    EXPECT_EQ(tryUse.TryUseRoleId, 0);
    EXPECT_FALSE(tryUse.CloseCallback);

    EXPECT_EQ(OpenSelectCombatModeParams{}.UnlockType,
              Marrowfen::Quillory::GamePlayStateType::None);
}

TEST(OpenParams, AScreenTakesTheOpenersObjectAndAnyOtherTypeAsNone) {
    auto gain = std::make_shared<UIGainData>();
    // Share adds a second owner of the same object and makes no copy, which the pointer comparison
    // below confirms.
    const eng::AnyRef param = eng::AnyRef::Share(gain);
    UIGainData* seen = param.As<UIGainData>();
    // An ASSERT, because the next line writes through this pointer.
    ASSERT_EQ(seen, gain.get()) << "one shared object";
    // Writing through the screen's pointer and reading through the opener's shows that a record
    // can also carry results back.
    seen->MItemNum = 7;
    EXPECT_EQ(gain->MItemNum, 7) << "the opener sees the screen's writes";
    // A wrong type gives null and not a reinterpreted pointer, the same answer as for an empty
    // reference. A screen can thus treat both as having no parameters, but it has to test for
    // null.
    EXPECT_EQ(param.As<RewardCollectionParams>(), nullptr);
    EXPECT_EQ(eng::AnyRef::Empty().As<UIGainData>(), nullptr);
}

}  // namespace
