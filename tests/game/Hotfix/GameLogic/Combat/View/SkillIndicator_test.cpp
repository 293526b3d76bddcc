/*
 * Follows the skill indicator through its states: a press waits, a long enough hold shows the
 * arrow, the release casts, and the cooldown comes after that. Indicator() builds the scene and
 * listens for the cooldown event, whose values collect in cds. The tests then press and release
 * and step time with Seconds, since the changes from waiting to showing and from casting to
 * cooldown depend on elapsed time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/SkillIndicator.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "engine/ui/rect_box.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class SkillIndicatorTest : public CombatTest {
protected:
    ~SkillIndicatorTest() override {
        // The event centre is a singleton that outlives the fixture, and the listener captures
        // this fixture, so it must be removed here.
        GameBase::EventCenter::Instance().RemoveAllListener(EventId::StartSkillCD_0f);
    }

    SkillIndicator& Indicator(int factor = 1) {
        SkillRow(10032)->Cd = 10.f;
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1003, CombatCamp::Camp1, true, factor);
        Build(1);
        eng::GameObject& object = world().CreateObject("Indicator", &Of(1).view->GetTransform());
        eng::GameObject& root = world().CreateObject("AimRoot", &object.GetTransform());
        auto& indicator = object.AddComponent<SkillIndicator>();
        // The aim root and the offset are set before the fighter is bound; afterwards the offset
        // is expected as the local position under the fighter's view.
        indicator._AimRootRectTransform = eng::Ref<eng::ui::RectBox>(&eng::ui::BoxOf(root));
        indicator._offset = {0.f, 0.05f, 0.f};
        indicator.InitializeIndicator(Of(1).system);
        GameBase::EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f,
            eng::Delegate<void(float)>(this, "cd", [this](float cd) { cds.push_back(cd); }));
        return indicator;
    }
    bool ArrowShown(SkillIndicator& i) { return i._AimRootRectTransform->GetObject().ActiveSelf(); }
    // The arrow's turn about its z axis, degrees in (-180, 180].
    float ArrowAngle(SkillIndicator& i) {
        const glm::quat q = i._AimRootRectTransform->GetTransform().LocalRotation();
        // Half the angle comes from z and w, which holds because the arrow turns about z alone. A
        // turn of -270 gives -135 x 2 = -270, and adding 360 makes it 90. The small margin keeps
        // 180 from flipping to -180 through rounding.
        float a = glm::degrees(2.f * std::atan2(q.z, q.w));
        while (a > 180.f + 1e-3f)
            a -= 360.f;
        while (a <= -180.f + 1e-3f)
            a += 360.f;
        return a;
    }
    // Rounds up to whole frames so that at least the asked time passes: 0.55 s is 38.5 frames and
    // becomes 39.
    void Seconds(double s) { Frame(static_cast<int>(std::ceil(s / kDt))); }

    std::vector<float> cds;
};

TEST_F(SkillIndicatorTest, AShortPressNeverShowsTheArrowButItsReleaseStartsTheCooldown) {
    SkillIndicator& i = Indicator();
    EXPECT_EQ(i.GetTransform().LocalPosition(), glm::vec3(0.f, 0.05f, 0.f));
    i.ShowIndicator();
    EXPECT_EQ(i.MState(), Role03SkillState::Waiting);
    // 0.3 s ends before the arrow's delay is over, whereas the 0.55 s used in other tests is
    // enough.
    Seconds(0.3);
    i.HideIndicator();
    EXPECT_EQ(i.MState(), Role03SkillState::Casting);
    Seconds(0.5);
    EXPECT_FALSE(ArrowShown(i));
    EXPECT_EQ(cds, std::vector<float>{10.f});
    // Together with the half second above, 1.1 s have passed since the release, and the cast is
    // over.
    Seconds(0.6);
    EXPECT_EQ(i.MState(), Role03SkillState::Cding);
}

TEST_F(SkillIndicatorTest, TheArrowFollowsTheStickAndTheSideFactor) {
    for (int factor : {1, -1}) {
        SCOPED_TRACE(factor);
        SkillIndicator& i = Indicator(factor);
        i.ShowIndicator();
        Seconds(0.55);
        ASSERT_EQ(i.MState(), Role03SkillState::Showing);
        EXPECT_TRUE(ArrowShown(i));
        // Centred: -90, or -270 (that is +90) for the mirrored side.
        EXPECT_NEAR(ArrowAngle(i), factor == 1 ? -90.f : 90.f, 1e-3f);
        Of(1).controller->input.SkillJoy = {0.f, 1.f};
        Frame(2);
        // The mirrored side adds half a turn: 0 - 180 is folded to 180 by ArrowAngle.
        EXPECT_NEAR(ArrowAngle(i), factor == 1 ? 0.f : 180.f, 1e-3f);
        // Ends the match so that the next pass can build seat 1 again with the other factor.
        CombatLogicSingleton::Instance().Release();
        Frame(3);
    }
}

TEST_F(SkillIndicatorTest, ASecondPressRestartsTheDelayAndTheEventsReset) {
    SkillIndicator& i = Indicator();
    i.ShowIndicator();
    Seconds(0.55);
    ASSERT_EQ(i.MState(), Role03SkillState::Showing);
    i.ShowIndicator();
    EXPECT_EQ(i.MState(), Role03SkillState::Waiting);
    // The arrow of the first press stays visible while the new delay runs.
    EXPECT_TRUE(ArrowShown(i));
    Seconds(0.55);
    EXPECT_EQ(i.MState(), Role03SkillState::Showing);
    for (int id : {EventId::BreakRole03Skill, EventId::PrepareSettlement}) {
        i.ShowIndicator();
        Seconds(0.55);
        GameBase::EventCenter::Instance().SendEvent<>(id);
        EXPECT_EQ(i.MState(), Role03SkillState::None) << id;
        EXPECT_FALSE(ArrowShown(i));
        // Waiting longer than the delay shows that the reset also stopped the timing, so the arrow
        // does not come back later.
        Seconds(0.6);
        EXPECT_EQ(i.MState(), Role03SkillState::None) << id;
    }
}

TEST_F(SkillIndicatorTest, AnInactiveIndicatorIgnoresPressAndRelease) {
    SkillIndicator& i = Indicator();
    i.GetObject().SetActive(false);
    // Both calls are ignored while inactive, so neither a state change nor a cooldown event may
    // follow.
    i.ShowIndicator();
    i.HideIndicator();
    EXPECT_EQ(i.MState(), Role03SkillState::None);
    EXPECT_TRUE(cds.empty());
}

}  // namespace
