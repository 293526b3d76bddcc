/*
 * Tests the fighter as a whole: turning toward requested directions, the walking animation,
 * looking for pickups, firing skill bullets and refusing to be built from incomplete tables. Some
 * tests call single steps by hand, others step frames and read the view, the animator and the
 * recorded spawn requests. Random draws come from a scripted list and their ranges are recorded,
 * so bullets can be checked exactly. Fighters keep reading the tables they were built on, so a
 * test that swaps tables must keep the old ones alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtx/rotate_vector.hpp>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;
using W = EModelStateChangeType;

// A shot model that asks for a facing at its priority every frame.
class FacingShot : public BaseCombatModel {
public:
    FacingShot(std::weak_ptr<CharacterSystem> system, glm::vec2 direction)
        : BaseCombatModel(std::move(system)), direction_(direction) {
        mType = EModelType::Shot;
        mBlend = EBlendType::Blend;
        mPriority = 7;
    }

protected:
    W InternalUpdate(float) override {
        // The fighter owns its models, so the model refers back weakly; a strong pointer would
        // make a cycle that is never freed. The request is repeated in each update because it
        // counts for the current frame.
        if (auto s = System())
            s->UpdateLookAtRotationDirection(7, direction_);
        return W::None;
    }

private:
    glm::vec2 direction_;
};

class CharacterSystemTest : public CombatTest {
protected:
    // Seat 1 is the local player with role 1001 and seat 2 an enemy with role 1006. Rows must be
    // edited before this call, as it installs the tables and builds both fighters from them.
    void Match(GamePlayStateType mode, bool arena = false) {
        InstallTables();
        controller = &Controller(mode);
        if (arena)
            BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1006, CombatCamp::Camp2);
        Build(1);
        Build(2, {-3.f, 0.f, 4.f});
    }
    float Param(int id, const char* name) { return Of(id).animator->GetFloat(name); }
    CombatLogicSingleton* controller = nullptr;
    // Tables that fighters built on them still read.
    std::vector<std::unique_ptr<const cfg::Tables>> keptTables_;
};

glm::vec2 Turned(glm::vec2 v, float degrees) {
    // Positive angles turn counterclockwise, so (1, 0) turned by 90 degrees becomes (0, 1).
    return glm::rotate(v, glm::radians(degrees));
}

// The angle between stick and facing drives two values. BackorForward falls from 1 at 0 degrees to
// 0 at 45, stays 0 up to 135 and falls to -1 at 180; 30 degrees gives 1 - 30/45 = 1/3. LeftorRight
// peaks at 90 degrees and reaches 0 at 45 and 135, so 134 gives 1/45.
TEST_F(CharacterSystemTest, TheWalkingBlendFollowsTheAngleAndTheSticksQuadrant) {
    Match(GamePlayStateType::Combat);
    auto& s = *Of(1).system;
    struct Case {
        float angle;
        float backOrForward;
        float leftOrRight;  // before the sign of the stick's quadrant
    };
    const std::vector<Case> cases = {{0.f, 1.f, 0.f},   {30.f, 1.f / 3.f, 0.f}, {45.f, 0.f, 0.f},
                                     {90.f, 0.f, 1.f},  {134.f, 0.f, 1.f / 45}, {135.f, 0.f, 0.f},
                                     {180.f, -1.f, 0.f}};
    // One stick per quadrant: "LeftorRight" is positive in the second and fourth.
    const std::vector<std::pair<glm::vec2, float>> sticks = {
        {{0.6f, 0.8f}, -1.f}, {{-0.8f, 0.6f}, 1.f}, {{-0.6f, -0.8f}, -1.f}, {{0.8f, -0.6f}, 1.f}};
    for (const auto& [stick, sign] : sticks)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "stick " << stick.x << "," << stick.y << " angle " << c.angle);
            // Each case plays one frame by hand: open a new round of requests, set the stick, ask
            // for a facing, then apply it. Without the first call, the previous case's request of
            // equal strength could still be in force.
            s.BeforeUpdate();
            s.MInputData.MoveJoy = stick;
            s.UpdateLookAtRotationDirection(7, Turned(stick, c.angle));
            s.ApplyLookAtRotation(kDt);
            EXPECT_NEAR(Param(1, "BackorForward"), c.backOrForward, 1e-3f);
            EXPECT_NEAR(Param(1, "LeftorRight"), sign * c.leftOrRight, 1e-3f);
        }
    s.BeforeUpdate();
    // With the stick at rest there is no angle to measure, so both values go to 0 even though a
    // facing was requested.
    s.MInputData.MoveJoy = {0.f, 0.f};
    s.UpdateLookAtRotationDirection(7, {1.f, 0.f});
    s.ApplyLookAtRotation(kDt);
    EXPECT_EQ(Param(1, "BackorForward"), 0.f);
    EXPECT_EQ(Param(1, "LeftorRight"), 0.f);
}

TEST_F(CharacterSystemTest, AnglesBetweenVectorsInDegreesAndZeroForShortOnes) {
    EXPECT_NEAR(CharacterSystem::CalculateVector2Angle({1.f, 0.f}, {0.f, 2.f}), 90.f, 1e-4f);
    EXPECT_NEAR(CharacterSystem::CalculateVector2Angle({1.f, 0.f}, {-3.f, 0.f}), 180.f, 1e-3f);
    // The angle does not depend on length, but a vector as short as 0.0005 has no usable
    // direction. Returning 0 avoids dividing by a length near zero.
    EXPECT_EQ(CharacterSystem::CalculateVector2Angle({0.0005f, 0.f}, {0.f, 1.f}), 0.f);
    EXPECT_EQ(CharacterSystem::CalculateVector2Angle({1.f, 0.f}, {0.f, 0.f}), 0.f);
}

// Requests carry a priority, and the lower number wins. A 2D direction (x, y) means world x and z,
// so (0, 1) is checked against the forward vector (0, 0, 1).
TEST_F(CharacterSystemTest, TheStrongestRequestWinsAndAFrameWithoutOneKeepsTurning) {
    Match(GamePlayStateType::Combat, true);
    auto& f = Of(1);
    f.controller->input.MoveJoy = {1.f, 0.f};
    Frame(30);
    EXPECT_EQ(f.system->LookAtRotationDirection(), glm::vec2(1.f, 0.f));
    EXPECT_NEAR(glm::dot(f.view->GetTransform().Forward(), glm::vec3(1.f, 0.f, 0.f)), 1.f, 1e-4f);
    EXPECT_NEAR(Param(1, "BackorForward"), 1.f, 1e-4f);

    // A shot request (7) beats the move request (8).
    f.system->ReplaceModel(EModelType::Shot,
                           std::make_unique<FacingShot>(f.system, glm::vec2(0.f, 1.f)));
    Frame(30);
    EXPECT_EQ(f.system->LookAtRotationDirection(), glm::vec2(0.f, 1.f));
    EXPECT_NEAR(glm::dot(f.view->GetTransform().Forward(), glm::vec3(0.f, 0.f, 1.f)), 1.f, 1e-4f);
    // The stick still points along +x while the shot turns the fighter to +z. The 90 degrees
    // between them are a pure sidestep, where before the shot the angle was 0 and the blend fully
    // forward.
    EXPECT_NEAR(Param(1, "LeftorRight"), -1.f, 1e-4f);
    EXPECT_NEAR(Param(1, "BackorForward"), 0.f, 1e-4f);

    // One request, then none: the turn goes on over the next frames toward it.
    auto& bot = Of(2);
    bot.system->UpdateLookAtRotationDirection(8, {0.f, -1.f});
    Frame();
    const float first = glm::dot(bot.view->GetTransform().Forward(), glm::vec3(0.f, 0.f, -1.f));
    // After one frame the view must still be on its way, which shows that it turns gradually. The
    // 20 frames after it carry no request and must still finish the turn.
    EXPECT_LT(first, 0.99f);
    Frame(20);
    EXPECT_EQ(bot.system->LookAtRotationDirection(), glm::vec2(0.f, -1.f));
    EXPECT_NEAR(glm::dot(bot.view->GetTransform().Forward(), glm::vec3(0.f, 0.f, -1.f)), 1.f,
                1e-4f);

    // A view that holds its rotation is not turned.
    bot.view->isHoldonRotation = true;
    const glm::quat held = bot.view->GetTransform().Rotation();
    bot.system->UpdateLookAtRotationDirection(8, {1.f, 0.f});
    Frame(5);
    EXPECT_EQ(bot.view->GetTransform().Rotation(), held);
}

// The first float is the search period; the third and fourth come back as the pickup's flight time
// and end scale. A row with four values instead of five turns the search off, even in the brawl.
TEST_F(CharacterSystemTest, PickupsAreLookedForEveryPeriodInTheBrawlAndTheArenaOnly) {
    struct Case {
        GamePlayStateType mode;
        std::vector<float> row;
        bool looks;
    };
    const std::vector<Case> cases = {
        {GamePlayStateType::Brawl, {0.5f, 2.f, 0.3f, 0.6f, 0.f}, true},
        {GamePlayStateType::Arena, {0.5f, 2.f, 0.3f, 0.6f, 0.f}, true},
        {GamePlayStateType::Combat, {0.5f, 2.f, 0.3f, 0.6f, 0.f}, false},
        {GamePlayStateType::Brawl, {0.5f, 2.f, 0.3f, 0.6f}, false},
    };
    auto row = combat_test::Blank<F::GameConfig>();
    row.Id = CharacterSystem::kPickupConfigId;
    gameConfigs.push_back(row);
    InstallTables();
    Controller(GamePlayStateType::Brawl);
    Seat(1, 1001, CombatCamp::Camp1, true);
    // The fighter checks once its summed steps exceed the period.
    int period = 0;
    // 35 steps of 1/70 s add up to about 0.5, so float rounding decides whether the sum exceeds
    // the period after 35 or 36 frames. Adding in the same way finds the count the fighter will
    // reach.
    for (float sum = 0.f; !(sum > 0.5f); sum += kDt)
        ++period;
    auto drop = [this](glm::vec3 at) -> CombatDropItem& {
        eng::GameObject& o = world().CreateObject("Drop");
        o.SetLayer(StaticValue::LAYER_COMBATDROPITEM);
        o.GetTransform().SetPosition(at);
        auto& sphere = o.AddComponent<eng::SphereCollider>();
        sphere.SetRadius(0.3f);
        sphere.SetTrigger(true);
        return o.AddComponent<CombatDropItem>();
    };
    // Both pickups lie on the item layer with trigger spheres. The one 1 m away should be taken,
    // the one 4 m away must never fly.
    auto& near = drop({1.f, 0.5f, 0.f});
    auto& far = drop({4.f, 0.5f, 0.f});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        gameConfigs[0].FloatParams = c.row;
        // Moving the installed tables out keeps them alive while a set with this case's row takes
        // their place.
        auto old = std::move(Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables);
        InstallTables();
        Controller(c.mode);
        // A fresh fighter reads the row at its first step.
        Seat(10 + static_cast<int>(i), 1003, CombatCamp::Camp1);
        auto& f = Build(10 + static_cast<int>(i));
        // Each flight is seen and undone at once, so every check finds the pickup again.
        auto land = [](CombatDropItem& item, glm::vec3 at) {
            item.isFlying = item.mIsPicked = item.MIsPicked = false;
            item.GetTransform().SetPosition(at);
            item.GetTransform().SetLocalScale(glm::vec3(1.f));
            // The collider is switched on again, and the flags, position and scale above are
            // reset, so that the next search meets an untouched pickup.
            item.GetObject().GetComponent<eng::Collider>()->SetEnabled(true);
        };
        std::vector<int> frames;
        bool fighterAsked = false;
        bool farFlew = false;
        for (int frame = 1; frame <= 140; ++frame) {
            Frame();
            farFlew = farFlew || far.isFlying;
            if (!near.isFlying)
                continue;
            frames.push_back(frame);
            // The flight values are compared when the pickup flies to this case's fighter;
            // fighterAsked makes sure that this happened at least once.
            if (near.mCharacterSystem.lock() == f.system) {
                fighterAsked = true;
                EXPECT_FLOAT_EQ(near.flyMaxTime, 0.3f);
                EXPECT_EQ(near.flyEndScale, glm::vec3(0.6f));
            }
            land(near, {1.f, 0.5f, 0.f});
        }
        EXPECT_FALSE(farFlew);
        if (!c.looks) {
            EXPECT_TRUE(frames.empty());
        } else {
            // In 140 frames a period of 36 fits three times, at frames 36, 72 and 108. Equal gaps
            // show that the timer starts afresh after each search.
            ASSERT_EQ(frames.size(), static_cast<std::size_t>(140 / period));
            EXPECT_EQ(frames[0], period);
            for (std::size_t k = 1; k < frames.size(); ++k)
                EXPECT_EQ(frames[k] - frames[k - 1], period);
            EXPECT_TRUE(fighterAsked);
        }
        // A disposed fighter stops searching and cannot take the pickup in the next case.
        f.system->Dispose();
        // The swap restores the earlier tables and leaves this case's set in old. That set is
        // kept, because the fighter object outlives the loop and still refers to its rows.
        Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables.swap(old);
        keptTables_.push_back(std::move(old));
    }
}

TEST_F(CharacterSystemTest, Role1001sSkillFiresFourBulletsAQuarterTurnApart) {
    Match(GamePlayStateType::Combat);
    auto& s = *Of(1).system;
    // Each bullet draws one paint radius, so the script gives 0.6 to 0.9 in firing order. The
    // recorded ranges at the end confirm that each draw was asked for between 0.5 and 1.
    scriptedFloats = {0.6f, 0.7f, 0.8f, 0.9f};
    s.StartSkill();
    s.StartShot1001SkillBullet();
    const auto& shots = BulletManager::Instance().SpawnRequests();
    ASSERT_EQ(shots.size(), 4u);
    // Facing +z: (0, 2, 1) turned about the vertical by 0, 90, 180 and 270 degrees.
    const std::vector<glm::vec3> turns = {
        {0.f, 2.f, 1.f}, {1.f, 2.f, 0.f}, {0.f, 2.f, -1.f}, {-1.f, 2.f, 0.f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 expected = glm::normalize(turns[i]);
        EXPECT_NEAR(glm::distance(shots[i].bulletFwd, expected), 0.f, 1e-5f);
        EXPECT_FLOAT_EQ(shots[i].paintRadius, 0.6f + 0.1f * i);
        EXPECT_FLOAT_EQ(shots[i].shotDistance, 8.f);
        EXPECT_EQ(shots[i].trajectory, s.SkillTrajectory());
        EXPECT_EQ(shots[i].dmg, 150);  // 15000 × 100 ÷ 10000
        EXPECT_EQ(shots[i].playerView.Get(), Of(1).view);
    }
    // The bullet index has moved on by one for each bullet of the volley.
    EXPECT_EQ(s.BulletIndex(), 4);
    for (const auto& range : floatRanges)
        EXPECT_EQ(range, std::make_pair(0.5f, 1.0f));
}

TEST_F(CharacterSystemTest, Role1006sThrowLandsWithinItsSpreadOfTheTarget) {
    for (auto& r : roles)
        r.ShotSfx = "throw";
    // The third value is the spread. The row is edited before Match so that seat 2 is built with 3
    // m.
    SkillRow(10062)->FloatParamAry = {0.f, 0.f, 3.f};
    Match(GamePlayStateType::Combat);
    Audio();
    struct Case {
        int id;
        float spread;
    };
    // Seat 2's role row spreads 3 m; seat 3 has no spread entry and takes 1.5 m.
    Seat(3, 1006, CombatCamp::Camp2);
    // Seat 3 needs a row without the third value, so a second set of tables is installed for it.
    // Seat 2 keeps its 3 m because the installed set holds its own copy of the row and stays alive
    // in old.
    auto old = std::move(Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables);
    SkillRow(10062)->FloatParamAry = {0.f, 0.f};
    InstallTables();
    Build(3, {-2.f, 0.f, 0.f});
    for (const Case c : {Case{2, 3.f}, Case{3, 1.5f}}) {
        SCOPED_TRACE(c.id);
        auto& s = *Of(c.id).system;
        const glm::vec3 target(5.f, 1.f, 6.f);
        s.SetSkillTargetPoint(target);
        const glm::vec3 start = Of(c.id).view->GetEffectHangingPoint("HP_Shot")->Position();
        EXPECT_EQ(s.SkillStartPoint(), start);
        floatRanges.clear();
        // The draws are used in the order x offset, z offset, paint radius. Taking +spread and
        // -spread puts the landing point on a corner of the allowed square, for seat 2 at x = 5 +
        // 3 and z = 6 - 3.
        scriptedFloats = {c.spread, -c.spread, 0.75f};
        const std::size_t before = BulletManager::Instance().SpawnRequests().size();
        s.StartShot1006SkillBullet();
        ASSERT_EQ(BulletManager::Instance().SpawnRequests().size(), before + 1);
        const auto& shot = BulletManager::Instance().SpawnRequests().back();
        EXPECT_EQ(floatRanges, (std::vector<std::pair<float, float>>{
                                   {-c.spread, c.spread}, {-c.spread, c.spread}, {0.5f, 1.f}}));
        // The flight direction is level, from the hanging point to the landing point, so y is 0.
        // The height difference is added back for the distance, which is the full 3D length.
        const glm::vec3 offset(target.x + c.spread - start.x, 0.f, target.z - c.spread - start.z);
        EXPECT_NEAR(glm::distance(shot.bulletFwd, glm::normalize(offset)), 0.f, 1e-5f);
        EXPECT_FLOAT_EQ(shot.paintRadius, 0.75f);
        const float dy = target.y - start.y;
        EXPECT_NEAR(shot.shotDistance, std::sqrt(glm::dot(offset, offset) + dy * dy), 1e-4f);
        EXPECT_EQ(shot.dmg, 150);
        EXPECT_EQ(Audio().Played().back().key, "throw");
        EXPECT_EQ(Audio().Played().back().type, GameAudioMgr::SoundType::Combat);
    }
    // As above, both sets of tables must outlive the fighters: one returns to the manager, the
    // other is kept by the fixture.
    Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables.swap(old);
    keptTables_.push_back(std::move(old));
}

// Building looks up the level row, the role, the normal attack and the skill, and a gap in any of
// them refuses the fighter. Each gap here belongs to a different role, so each refusal can be
// matched with its own message.
TEST_F(CharacterSystemTest, AFighterWithAMissingRowIsRefusedWithItsLog) {
    struct Case {
        int role;
        const char* log;
    };
    roles.erase(roles.begin() + 2);                 // role 1003: its level row names no role
    Role(1004)->NormalAtkId = 99;                   // no normal attack
    Role(1005)->Skill = 98;                         // no skill
    trajectories.erase(trajectories.begin() + 11);  // role 1006's skill trajectory
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Build(1);
    auto& room = Marrowfen::Quillory::GameDataMgr::Instance().MRoomData();
    // This player is added to the room directly, with a level id that has no row. The others go
    // through Seat and fail at a later lookup.
    room.AddPlayer(2, 7777001, 0, 1, {}, CombatCamp::Camp2, "p2");
    const std::vector<std::pair<int, std::string>> refused = {
        {2, "------levelConfigId=7777001 is Undefined------"},
        {3, "------configId=1003 is Undefined------"},
        {4, "------skillId=99 is Undefined-----"},
        {5, "------skillId=98 is Undefined------"},
    };
    for (int id = 3; id <= 5; ++id)
        Seat(id, 1000 + id, CombatCamp::Camp2);
    for (const auto& [id, log] : refused) {
        SCOPED_TRACE(id);
        // The flag starts with the opposite of the expected result, here and for seat 6 below, so
        // the check fails if Build does not write it.
        bool ok = true;
        auto& f = Build(id, glm::vec3(0.f), &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Logged(eng::LogType::Error, log), 1);
        // A refused fighter object still exists, but it has no models.
        EXPECT_TRUE(f.system->Models().empty());
    }
    // The message for a missing normal attack ends in five dashes, the one for a missing skill in
    // six. Zero hits for 99 with six shows that the two cases are not mixed up.
    EXPECT_EQ(Logged(eng::LogType::Error, "------skillId=99 is Undefined------"), 0);
    // A missing trajectory is logged and the fighter is still built.
    Seat(6, 1006, CombatCamp::Camp2);
    bool ok = false;
    auto& f = Build(6, glm::vec3(0.f), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Logged(eng::LogType::Error, "------TrajectoryId=10062 is Undefined-----"), 1);
    // The skill trajectory can therefore be null on a fighter that was built successfully, while
    // the normal attack keeps its own.
    EXPECT_EQ(f.system->SkillTrajectory(), nullptr);
    EXPECT_NE(f.system->NormalAtkTrajectory(), nullptr);
}

}  // namespace
