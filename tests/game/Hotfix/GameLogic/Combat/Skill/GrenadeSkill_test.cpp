/*
 * Checks where the grenade skill puts its target point when it is activated. Thrower installs a
 * skill row with the given values, seats a thrower and an opponent and returns the skill. The
 * tests then plant a recognisable target, call Activate and see whether the point was replaced.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Skill/GrenadeSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "engine/core/object.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class GrenadeSkillTest : public CombatTest {
protected:
    ~GrenadeSkillTest() override { SkillTypeManager::Clear(); }

    // Seat 1 (role 1006, a bot unless `local`) at the origin facing +z.
    GrenadeSkill& Thrower(std::vector<float> floats, bool local = false) {
        RegisterCombatTypes(engine().Types());
        SkillRow(10062)->SkillComponentName = "GrenadeSkill";
        SkillRow(10062)->FloatParamAry = std::move(floats);
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1006, CombatCamp::Camp1, local);
        // The opponent is local when the thrower is a bot, and the other way round.
        Seat(2, 1001, CombatCamp::Camp2, !local);
        Build(1);
        Build(2, {8.f, 0.f, 8.f});
        auto* skill = dynamic_cast<GrenadeSkill*>(Of(1).system->MSkillComponent());
        EXPECT_NE(skill, nullptr);
        return *skill;
    }
};

TEST_F(GrenadeSkillTest, ABotThrowsBetween30And100PercentOfTheWay) {
    GrenadeSkill& skill = Thrower({3.f, 10.f, 1.5f});
    for (int i = 0; i < 20; ++i) {
        // Planting a far-off point before the throw keeps the result of the previous round from
        // passing the check.
        Of(1).system->SetSkillTargetPoint(glm::vec3(-99.f));
        skill.Activate();
        const glm::vec3 target = Of(1).system->SkillTargetPoint();
        const glm::vec3 from = Of(1).view->GetTransform().Position();
        const float along = glm::dot(target - from, Of(1).view->GetTransform().Forward());
        // The row's first two values are the nearest and farthest throw, 3 and 10 m. 30 percent of
        // the 7 m between them gives 3 + 2.1 = 5.1 m as the lower bound.
        EXPECT_GE(along, 3.f + 7.f * 0.3f - 1e-4f);
        EXPECT_LE(along, 10.f + 1e-4f);
    }
}

TEST_F(GrenadeSkillTest, AShortRowOrTheLocalPlayerLeavesTheTarget) {
    for (bool local : {false, true}) {
        SCOPED_TRACE(local);
        GrenadeSkill& skill =
            Thrower(local ? std::vector<float>{3.f, 10.f} : std::vector<float>{3.f}, local);
        Of(1).system->SetSkillTargetPoint(glm::vec3(-99.f));
        skill.Activate();
        EXPECT_EQ(Of(1).system->SkillTargetPoint(), glm::vec3(-99.f));
        // Thrower runs twice in one test, so the registry and the match are torn down before the
        // second round builds its own.
        SkillTypeManager::Clear();
        CombatLogicSingleton::Instance().Release();
        Frame(3);
    }
}

}  // namespace
