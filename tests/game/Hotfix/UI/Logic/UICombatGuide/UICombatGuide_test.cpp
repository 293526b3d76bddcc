#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "tests/game/Hotfix/UI/Logic/MatchScreenFixture.h"

namespace {

using Hotfix::UI::UICombatGuide;
namespace CE = Marrowfen::Quillory::CombatEventDefine;

class UICombatGuideTest : public match_screen_test::MatchScreenTest {
protected:
    UICombatGuideTest() {
        files = {"Bundles/UI/Prefabs/UICombatGuide.template.json",
                 "Bundles/UI/Controls/CombatControls.template.json"};
        Listen<CE::OnRoleCastSkillSuccess>([this](const auto&) { ++casts; });
    }
    int casts = 0;
};

// The skill button ends the director's skill step, whatever the skill's cooldown.
TEST_F(UICombatGuideTest, TheSkillButtonsClickSaysTheSkillWasUsedUntilTheScreenIsDestroyed) {
    UICombatGuide& screen = Open<UICombatGuide>("UICombatGuide");
    ASSERT_NE(screen.mBtnSkill, nullptr);
    ASSERT_NE(screen.mBtnDive, nullptr);
    eng::ui::Button& skill = *screen.mBtnSkill;
    skill.Click();
    EXPECT_EQ(casts, 1);
    screen.mBtnDive->Click();
    EXPECT_EQ(casts, 1) << "the dive button acts through its on-screen control only";
    // The screen gone, its button no longer reaches it.
    eng::Destroy(screen);
    Step();
    skill.Click();
    EXPECT_EQ(casts, 1);
}

}  // namespace
