// The release-to-fire bots' own clock and their lines and bullets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "engine/physics/collider.h"
#include "tests/game/Hotfix/GameLogic/Combat/AI/BotFixture.h"

namespace {

using namespace bot_test;

// The default hitId of -1 means no usable call was recorded, as distinct from 0, a line that hit
// no fighter.
struct Line {
    float angle = 0.f;
    float length = 0.f;
    int hitId = -1;
    int damage = 0;
};

// The last SetOtherRoleAtkParams call: its angle, length, hit id and damage.
Line LastLine() {
    const auto& calls = CombatLogicSingleton::Instance().DamageCalls;
    // Walks backwards, since other calls may have been recorded after the newest line.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->rfind("SetOtherRoleAtkParams(", 0) != 0)
            continue;
        // The name and its opening parenthesis take 22 characters; the length leaves off the
        // closing one as well, hence 23.
        std::string args = it->substr(22, it->size() - 23);
        std::vector<std::string> parts;
        std::stringstream in(args);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(part);
        // A call with another number of arguments ends the search with the default Line instead of
        // falling back to an older call.
        if (parts.size() != 9)
            break;
        return {std::stof(parts[5]), std::stof(parts[6]), std::stoi(parts[7]), std::stoi(parts[8])};
    }
    return {};
}

// Seat 4 is a line bot (role 1003, no personality so it keeps still) at (0, 0, -5) facing +z.
class ShotTest : public BotTest {
protected:
    // Not owned: it belongs to seat 4's object and stays null until LineBot has run.
    AIShotHelper* helper = nullptr;

    // Seat 2 is an enemy and seat 5 a team-mate, both parked at x = -8, off the line that runs
    // along x = 0. Tests bring them in with Ahead.
    void LineBot() {
        F::Role& role = *Role(1003);
        role.NormalAtkType = F::NormalAtkType::ReleaseLaunch;
        role.PaintShapeParam1 = 10.f;
        SkillRow(10031)->IsRaycast4Damage = 1;
        Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f}, 999, 1003);
        Seat(2, 1001, CombatCamp::Camp1);
        Build(2, {-8.f, 0.f, 8.f});
        Seat(5, 1001, CombatCamp::Camp2, false, -1);
        Build(5, {-8.f, 0.f, -8.f});
        helper = Of(4).view->GetObject().GetComponent<AIShotHelper>();
        ASSERT_NE(helper, nullptr);
        // The line's hits are read from the damage rules' call record.
        CombatLogicSingleton::Instance().RecordDamageCalls = true;
    }
    // Four metres in front of the bot, on its line.
    void Ahead(int seat) { Of(seat).view->GetTransform().SetPosition({0.f, 0.f, -1.f}); }
    void Away(int seat, glm::vec3 at) { Of(seat).view->GetTransform().SetPosition(at); }
};

TEST_F(ShotTest, WithACooldownOfZeroItFiresEveryTwoSecondsPlusItsWait) {
    SkillRow(10031)->Cd = 0.f;
    LineBot();
    // A cooldown of 0 in the row is replaced by 2 s rather than firing on each frame.
    EXPECT_FLOAT_EQ(helper->maxCDTime, 2.f);
    EXPECT_EQ(helper->rayCastMask, 201328000);
    const int first = FramesUntil([&] { return helper->ShotCount() == 1; }, 70 * 5);
    ASSERT_GT(first, 0);
    const int second = FramesUntil([&] { return helper->ShotCount() == 2; }, 70 * 5);
    // 2 s, then the lowest wait (0.1 s) and the frames that change state.
    EXPECT_NEAR(second, 70 * 2.1 + 2, 2);
}

TEST_F(ShotTest, TheLineHitsEnemiesOfEveryLayerAndStopsAtFriendsUnhurt) {
    LineBot();
    // Nothing ahead: the row's length, no one hit, and never the bot's own capsule.
    helper->ShotOnce();
    Line line = LastLine();
    EXPECT_EQ(line.hitId, 0);
    EXPECT_FLOAT_EQ(line.length, 10.f);
    // With no aim the line's rotation is 90.
    EXPECT_FLOAT_EQ(line.angle, 90.f);
    // 15000 × 100 ÷ 10000 = 150, the same amount the box loses in the box test.
    EXPECT_EQ(line.damage, 15000 * 100 / 10000);
    struct Case {
        const char* name;
        int seat;
        bool sameCamp;
        int hitId;
    };
    const Case cases[] = {
        {"the local player, an enemy", 1, false, 1},
        {"an enemy bot on layer 8", 2, false, 2},
        {"a team-mate bot", 5, true, 0},
        {"the local player on the bot's side", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered because seat 1 appears twice, first as an enemy and last as a friend.
        const CombatCamp camp = Of(c.seat).system->MCamp;
        if (c.sameCamp)
            Of(c.seat).system->MCamp = CombatCamp::Camp2;
        Ahead(c.seat);
        helper->ShotOnce();
        line = LastLine();
        EXPECT_EQ(line.hitId, c.hitId);
        // The line ends at the fighter either way.
        EXPECT_GT(line.length, 3.f);
        EXPECT_LT(line.length, 4.f);
        // Clears the line, so that the next case meets only its own fighter.
        Away(c.seat, {8.f, 0.f, 8.f});
        Of(c.seat).system->MCamp = camp;
    }
}

TEST_F(ShotTest, ABoxOnTheLineTakesTheDamageAndShortensIt) {
    LineBot();
    auto& object = world().CreateObject("Box");
    object.SetLayer(StaticValue::LAYER_COMBATBOX);
    object.GetTransform().SetPosition({0.f, 0.5f, 1.f});
    object.AddComponent<eng::BoxCollider>();
    auto& box = object.AddComponent<CombatBox>();
    box.mMaxHp = box.mCurHp = 1000;
    helper->ShotOnce();
    // The box loses the line's 150, yet the recorded hit id stays 0 because a box is no fighter.
    EXPECT_EQ(box.MCurHp(), 1000 - 150);
    const Line line = LastLine();
    EXPECT_EQ(line.hitId, 0);
    // From z = -5 to the near face at 0.5, half a metre before the box's centre at z = 1.
    EXPECT_NEAR(line.length, 5.5f, 0.05f);
}

TEST_F(ShotTest, ItStandsStillWhilePausedOrDeadAndResumesWhereItStood) {
    LineBot();
    Frame(70);
    auto& match = CombatLogicSingleton::Instance();
    match.IsPauseCombat = true;
    // Taken after the pause is set, with no frame in between, so the clock must keep exactly these
    // values.
    const AIShotState state = helper->MShotState();
    const float left = helper->curStateTime;
    const int shots = helper->ShotCount();
    Frame(70 * 3);
    EXPECT_EQ(helper->MShotState(), state);
    EXPECT_FLOAT_EQ(helper->curStateTime, left);
    EXPECT_EQ(helper->ShotCount(), shots);
    match.IsPauseCombat = false;
    // The pause is lifted but the match is not in its Combat state, which alone must hold back
    // shots.
    match.playState = GamePlayStateType::Arena;
    Frame(70 * 3);
    EXPECT_EQ(helper->ShotCount(), shots);
    match.playState = GamePlayStateType::Combat;
    Frame(70 * 3);
    // The same helper fires again without being set up anew.
    EXPECT_GT(helper->ShotCount(), shots);
}

TEST_F(ShotTest, ABulletRoleWithOneDistanceFiresNothingAndSaysSoOnce) {
    F::Role& role = *Role(1006);
    role.NormalAtkType = F::NormalAtkType::ReleaseLaunch;
    // A single distance, where this role's bullets need two.
    SkillRow(10061)->FloatParamAry = {3.f};
    Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f}, 999, 1006);
    auto* bullets = Of(4).view->GetObject().GetComponent<AIShotHelper>();
    ASSERT_NE(bullets, nullptr);
    bullets->ShotOnce();
    bullets->ShotOnce();
    EXPECT_EQ(bullets->ShotCount(), 0);
    // Two attempts, one message: the second is refused silently.
    EXPECT_EQ(Logged(eng::LogType::Error, "needs two distances"), 1);
}

}  // namespace
