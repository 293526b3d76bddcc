// The bots' searches on the combat arena: the target choice, the escape and standoff
// positions, and the patrol points an arena hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AITargetChoice.h"
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "tests/game/Hotfix/GameLogic/Combat/AI/BotFixture.h"

namespace {

using namespace bot_test;

// Every draw counted; ints from the queue (else the lowest), floats from theirs (else the
// middle of the range).
class SearchTest : public BotTest {
protected:
    int intDraws = 0;
    int floatDraws = 0;

    void CountDraws() {
        ProfileServices::SetRandom(
            [this](int a, int) {
                ++intDraws;
                if (scriptedInts.empty())
                    return a;
                const int v = scriptedInts.front();
                scriptedInts.pop_front();
                return v;
            },
            [this](float a, float b) {
                ++floatDraws;
                if (scriptedFloats.empty())
                    return (a + b) / 2.f;
                const float v = scriptedFloats.front();
                scriptedFloats.pop_front();
                return v;
            });
    }
    // A third fighter on the local player's side.
    void Friend(glm::vec3 at, int hp) {
        Seat(2, 1001, CombatCamp::Camp1);
        Build(2, at);
        Of(2).system->SetCurHp(hp);
    }
    static float Bearing(glm::vec3 from, glm::vec3 to) {
        float a = glm::degrees(std::atan2(to.z - from.z, to.x - from.x));
        return a < 0.f ? a + 360.f : a;
    }
};

TEST_F(SearchTest, TheOffsetTurnsClockwiseSeenFromAbove) {
    const glm::vec3 turned = AITargetChoice::TurnClockwise({0.f, 0.f, 1.f}, 90.f);
    EXPECT_NEAR(turned.x, 1.f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.f, 1e-6f);
    const glm::vec3 small = AITargetChoice::TurnClockwise({0.f, 0.f, 1.f}, 10.f);
    EXPECT_GT(small.x, 0.f);
}

TEST_F(SearchTest, ANearerEnemyVisitedFirstHidesAFartherOneWithFewerHitPoints) {
    struct Case {
        const char* name;
        glm::vec3 local, other;
        int otherHp;
        int chance;  // the low-hp draw: 0 takes the lowest, 9999 the nearest
        int expected;
    };
    const Case cases[] = {
        {"nearer first, low-hp pick", {0, 0, 3}, {0, 0, 5}, 10, 0, 1},
        {"nearer first, nearest pick", {0, 0, 3}, {0, 0, 5}, 10, 9999, 1},
        {"farther first with fewer hp, low-hp pick", {0, 0, 5}, {0, 0, 3}, 2000, 0, 1},
        {"farther first with fewer hp, nearest pick", {0, 0, 5}, {0, 0, 3}, 2000, 9999, 2},
    };
    Row().LockMinHpTargetRate = 5000;
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, 0.f});
    Friend({0.f, 0.f, 5.f}, 10);
    CountDraws();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Of(1).view->GetTransform().SetPosition(c.local);
        Of(2).view->GetTransform().SetPosition(c.other);
        Of(1).system->SetCurHp(500);
        Of(2).system->SetCurHp(c.otherHp);
        intDraws = floatDraws = 0;
        scriptedInts = {c.chance};
        glm::vec3 aim(0.f);
        const auto target = bot->getShotEnemy(aim);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->MId, c.expected);
        EXPECT_EQ(intDraws + floatDraws, 2);
        // The aim is at the nearest candidate whichever is returned.
        const glm::vec3 nearest = glm::length(c.local) < glm::length(c.other) ? c.local : c.other;
        EXPECT_NEAR(glm::dot(aim, glm::normalize(nearest - BotAt())), 1.f, 1e-3f);
    }
}

TEST_F(SearchTest, NobodyIsTargetedWithoutViewOrBeyondTheNearestLimit) {
    Row().AIViewDistance = 0.f;
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, 0.f});
    CountDraws();
    glm::vec3 aim(1.f);
    EXPECT_FALSE(bot->getShotEnemy(aim));
    EXPECT_EQ(aim, glm::vec3(0.f));
    EXPECT_EQ(intDraws + floatDraws, 2);
}

TEST_F(SearchTest, AnEnemyAt999MetresOrMoreIsNeverTargeted) {
    Row().AIViewDistance = 5000.f;
    Match({999.5f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    glm::vec3 aim(0.f);
    EXPECT_FALSE(bot->getShotEnemy(aim));
}

TEST_F(SearchTest, ItEscapesIntoAnEmptySectorInsideTheSafeArea) {
    // One enemy straight along +x fills sector 0: the pick k of the seven others is sector k+1.
    Match({3.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    CountDraws();
    for (int k : {0, 3, 6}) {
        SCOPED_TRACE(k);
        scriptedInts = {k};
        scriptedFloats = {8.f};
        const glm::vec3 at = BotAt();
        const glm::vec3 p = bot->getEscapePos();
        const float expected = static_cast<float>(k + 1) * 45.f + 22.5f;
        EXPECT_NEAR(Bearing(at, p), expected, 3.f);
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z)), 8.f, 0.5f);
    }
}

TEST_F(SearchTest, WithNoEnemiesEverySectorMayBeChosen) {
    Match({3.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    Of(1).system->ChangeHp(0, -100000);
    ASSERT_TRUE(Of(1).system->IsDead());
    CountDraws();
    std::vector<std::pair<int, int>> ranges;
    ProfileServices::SetRandom(
        [&](int a, int b) {
            ranges.emplace_back(a, b);
            return b - 1;
        },
        [](float, float) { return 8.f; });
    const glm::vec3 at = BotAt();
    const glm::vec3 p = bot->getEscapePos();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(0, 8));
    EXPECT_NEAR(Bearing(at, p), 7 * 45.f + 22.5f, 3.f);
}

TEST_F(SearchTest, StandoffAndEscapePositionsStayInsideTheCircle) {
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, 0.f});
    auto& circleObject = world().CreateObject("Circle");
    circleObject.GetTransform().SetPosition({0.f, 0.f, 2.f});
    auto& circle = circleObject.AddComponent<PoisonCircle>();
    circle.MCurInnerRadius = 5.f;
    ASSERT_EQ(PoisonCircle::Instance(), &circle);
    // The lock on the local player, as a hit would set it.
    bot->OnDamage(1);
    ASSERT_EQ(bot->LockedTargetId(), 1);
    ProfileServices::SetRandom(nullptr, nullptr);
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 s = bot->getStandoffPos();
        const glm::vec3 e = bot->getEscapePos();
        for (const glm::vec3& p : {s, e}) {
            const float d = glm::distance(glm::vec2(p.x, p.z), glm::vec2(0.f, 2.f));
            // Within the circle, or the step's own fallbacks.
            EXPECT_TRUE(d < 5.f || glm::distance(p, glm::vec3(0, 0, 7)) < 1.5f ||
                        glm::distance(glm::vec2(p.x, p.z), glm::vec2(BotAt().x, BotAt().z)) < 0.01f)
                << p.x << " " << p.z;
        }
    }
}

TEST_F(SearchTest, PatrolAreasTakeTurnsAndAnAreaOutsideIsMarkedOnce) {
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f});
    PatrolPointManager& manager = Layout(world(), {{-5, 0, -5}, {5, 0, 5}, {0, 0, 9}});
    ASSERT_EQ(PatrolPointManager::Instance(), &manager);
    ASSERT_EQ(manager.PatrolAreasList.size(), 3u);
    EXPECT_EQ(manager.PatrolAreasList[0].PointList.size(), 3u);
    CountDraws();
    glm::vec3 p(0.f);
    // Radius 8 from the origin: the third area (9 m away) lies outside.
    const auto a = manager.GetPatrolPoint(p, glm::vec3(0.f), 8.f);
    const auto b = manager.GetPatrolPoint(p, glm::vec3(0.f), 8.f);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->Point.x, -6.f, 1e-4f);  // the first point of the first area
    EXPECT_NEAR(b->Point.x, 4.f, 1e-4f);   // the second area
    EXPECT_FALSE(manager.GetPatrolPoint(p, glm::vec3(0.f), 8.f));
    EXPECT_TRUE(manager.PatrolAreasList[2].InPoisionCircle);
    // Every area has been asked once: the first again, at its least-used point.
    const auto c = manager.GetPatrolPoint(p, glm::vec3(0.f), 8.f);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Point.x, -5.f, 1e-4f);
    EXPECT_EQ(manager.PatrolAreasList[2].RefCount, 1);
    // Once gone, the manager reads as none.
    eng::Destroy(manager.GetObject());
    Frame();
    EXPECT_EQ(PatrolPointManager::Instance(), nullptr);
}

}  // namespace
