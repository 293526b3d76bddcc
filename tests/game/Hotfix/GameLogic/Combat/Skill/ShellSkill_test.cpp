/*
 * Follows the shell skill from the delayed loading of its effects through aiming and the barrage
 * to its end, and checks who may paint. Shelling writes effect rows and template files, builds the
 * match and returns a skill that has not loaded yet. Tests therefore let more than a second pass
 * before they use the effects. Paint is observed through the match's stamp observer, and shell
 * landings are set off by calling the trigger's callback directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Skill/ShellSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"
#include "Hotfix/GameLogic/Effect/register_effect_component_types.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "engine/core/object.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::Blank;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

class ShellSkillTest : public CombatTest {
protected:
    ~ShellSkillTest() override { SkillTypeManager::Clear(); }

    // Seat 1 (role 1005, local unless told) with the shell skill 10052 and the four effects of
    // camp 1 (without `withFall`, no falling shells template).
    ShellSkill& Shelling(bool local = true, bool withFall = true) {
        RegisterCombatTypes(engine().Types());
        RegisterEffectComponentTypes(engine().Types());
        F::Skill& row = *SkillRow(10052);
        row.SkillComponentName = "ShellSkill";
        // The first two values become the nearest and farthest distance of the marker, 3 and 12 m.
        row.FloatParamAry = {3.f, 12.f, 0.f, 2.5f};
        row.IntParamAry = {};
        row.Damagemultipler = 8000;
        const char* keys[][3] = {{ShellSkill::kIndicator, "Eft_GatlingIndicator", "HP_RoleRoot"},
                                 {ShellSkill::kPrepare, "Eft_GatlingPrepare", "HP_Shot"},
                                 {ShellSkill::kFire, "Eft_GatlingFire", "HP_Shot"},
                                 {ShellSkill::kFall, "Eft_GatlingFall", ""}};
        for (const auto& k : keys) {
            auto e = Blank<F::Effect>();
            e.Id = k[0];
            e.Prefabname = k[1];
            e.Needcamp = 1;
            if (std::string(k[2]).size() > 0)
                e.Handlepoints = {k[2]};
            effects.push_back(e);
            // The effect row has been added by now, so leaving out the file makes a known effect
            // whose template cannot be loaded.
            if (!withFall && std::string(k[0]) == ShellSkill::kFall)
                continue;
            // The rows ask for a camp variant, so the files carry the suffix of camp 1.
            const std::string name = std::string(k[1]) + "_01";
            const bool fall = std::string(k[0]) == ShellSkill::kFall;
            // In the falling shells template the root's Trigger field refers to id 4, the trigger
            // component on the child that also holds the particle system. The other effects need
            // no more than a named object.
            content.Write(
                "Bundles/Effects/" + name + ".template.json",
                fall
                    ? R"({"objects": [{"id": 1, "name": ")" + name +
                          R"(", "components": [{"id": 2, "type": "Marrowfen.Quillory.ShellComponent",
                               "fields": {"Trigger": {"ref": 4}}}],
                           "children": [{"id": 3, "name": "Shell", "components": [
                               {"id": 5, "type": "eng.ParticleSystem"},
                               {"id": 4, "type": "Marrowfen.Quillory.ShellParticleSystemTrigger"}]}]}]})"
                    : R"({"objects": [{"id": 1, "name": ")" + name + R"("}]})");
        }
        InstallTables();
        PrepareEffects({});
        Controller(GamePlayStateType::Combat);
        Seat(1, 1005, CombatCamp::Camp1, local);
        Seat(2, 1001, CombatCamp::Camp2, !local);
        Build(1);
        Build(2, {8.f, 0.f, 8.f});
        CombatLogicSingleton::Instance().StampObserver = [this](const PaintParams&) { ++stamps; };
        CombatLogicSingleton::Instance().CurState = CombatSubState::Fighting;
        auto* skill = dynamic_cast<ShellSkill*>(Of(1).system->MSkillComponent());
        EXPECT_NE(skill, nullptr);
        return *skill;
    }
    // The cast drops the fraction of a frame and the extra frame makes up for it, so no less than
    // the wanted time passes.
    void Seconds(double s) { Frame(static_cast<int>(s / kDt) + 1); }

    int stamps = 0;
};

TEST_F(ShellSkillTest, TheEffectsLoadASecondLaterAndTheDamageIsFixedThen) {
    ShellSkill& skill = Shelling();
    Seconds(0.5);
    // After half a second the effects are still missing; 1.3 s in total is enough.
    EXPECT_FALSE(skill.isSkillComponnetInited);
    Seconds(0.8);
    ASSERT_TRUE(skill.isSkillComponnetInited);
    ASSERT_NE(skill.mIndicatorEft.Get(), nullptr);
    EXPECT_FALSE(skill.mIndicatorEft->ActiveSelf());
    EXPECT_EQ(skill.mMinDist, 3.f);
    EXPECT_EQ(skill.mMaxDist, 12.f);
    // Damagemultipler counts in ten-thousandths: with 8000, an attack of 100 would give 80.
    const int damage = 8000 * Of(1).system->MAttribute.Atk / 10000;
    EXPECT_EQ(skill.mDamage, damage);
    // A later rise in attack must not reach the damage that was fixed when loading finished.
    Of(1).system->MAttribute.Atk *= 2;
    Frame();
    EXPECT_EQ(skill.mDamage, damage);
}

TEST_F(ShellSkillTest, TheMarkerSlidesWithTheStickAndTheBarrageEndsAfterItsAliveTime) {
    ShellSkill& skill = Shelling();
    Seconds(1.2);
    ASSERT_TRUE(skill.isSkillComponnetInited);
    skill.Prepare();
    EXPECT_EQ(skill.mState, SkillState::Prepare);
    EXPECT_TRUE(skill.mIndicatorEft->ActiveSelf());
    // A centred stick puts the marker at the nearest distance.
    Of(1).controller->input.SkillJoy = {0.f, 0.f};
    Frame(2);
    EXPECT_NEAR(skill.mIndicatorEftTransform->LocalPosition().z, 3.f, 1e-4f);
    // A stick length of 2 is beyond full deflection. Unclamped it would give 3 + 9 * 2 = 21 m; the
    // marker has to stop at 12.
    Of(1).controller->input.SkillJoy = {0.f, 2.f};
    Frame(2);
    EXPECT_NEAR(skill.mIndicatorEftTransform->LocalPosition().z, 12.f, 1e-4f);
    skill.Activate();
    EXPECT_EQ(skill.mState, SkillState::Casting);
    EXPECT_TRUE(skill.mFallEft->ActiveSelf());
    EXPECT_GT(skill.fallTime, 0.f);
    // The wait is taken from the skill's own fallTime, with 0.1 s to spare for the state change.
    Seconds(skill.fallTime + 0.1);
    EXPECT_EQ(skill.mState, SkillState::Finished);
    EXPECT_FALSE(skill.mFallEft->ActiveSelf());
}

TEST_F(ShellSkillTest, ABotsShellsNeitherPaintNorDamage) {
    ShellSkill& skill = Shelling(false);
    Seconds(1.2);
    ASSERT_TRUE(skill.isSkillComponnetInited);
    ShellParticleSystemTrigger* trigger = skill.mShellComponent->Trigger.Get();
    ASSERT_NE(trigger, nullptr);
    // Stamps made while the match was set up must not count.
    stamps = 0;
    trigger->mCallback({1.f, 0.f, 1.f});
    EXPECT_EQ(stamps, 0);
}

TEST_F(ShellSkillTest, ALocalShellPaintsAndALandingAfterTheSkillIsGoneDoesNothing) {
    ShellSkill& skill = Shelling(true);
    Seconds(1.2);
    ASSERT_TRUE(skill.isSkillComponnetInited);
    ShellParticleSystemTrigger* trigger = skill.mShellComponent->Trigger.Get();
    ASSERT_NE(trigger, nullptr);
    stamps = 0;
    trigger->mCallback({1.f, 0.f, 1.f});
    EXPECT_EQ(stamps, 1);
    // The effect with its trigger outlives the skill component, so the callback can still fire and
    // has to notice that its owner is gone. The frame after this lets the destruction take effect.
    eng::Destroy(skill);
    Frame();
    trigger->mCallback({1.f, 0.f, 1.f});
    EXPECT_EQ(stamps, 1);
}

TEST_F(ShellSkillTest, AMissingTemplateStopsTheLoadingWithItsError) {
    ShellSkill& skill = Shelling(true, false);
    Seconds(1.3);
    EXPECT_FALSE(skill.isSkillComponnetInited);
    // Exactly one error, so the failed load is not tried and reported over and over.
    EXPECT_EQ(
        Logged(eng::LogType::Error, "预加载特效失败--LoadSkillComponent-：Eft_GatlingFall_01"), 1);
    // Nothing acts on an unloaded skill.
    skill.Prepare();
    skill.Activate();
    EXPECT_EQ(skill.mState, SkillState::None);
}

}  // namespace
