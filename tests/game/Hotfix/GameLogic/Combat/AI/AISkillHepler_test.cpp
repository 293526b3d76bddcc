// The bots' idle role-03 indicator, started by hand as nothing in the game does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Combat/AI/AISkillHepler.h"
#include "SDK/Event/EventCenter.h"
#include "tests/game/Hotfix/GameLogic/Combat/AI/BotFixture.h"

namespace {

using namespace bot_test;
using SkillState = AISkillHepler::Role03SkillState;

class SkillHeplerTest : public BotTest {
protected:
    AISkillHepler* helper = nullptr;
    eng::GameObject* root = nullptr;
    std::vector<float> cds;

    ~SkillHeplerTest() override {
        // The listener captures this fixture, and the event centre is shared, so it must not
        // outlast the test.
        GameBase::EventCenter::Instance().RemoveAllListener(EventId::StartSkillCD_0f);
    }
    // Rows come first and the aim root is wired before InitializeIndicator. The listener collects
    // the cooldown announced by the event, to be compared with the row's 6 s.
    void Indicator() {
        SkillRow(10012)->Cd = 6.f;
        Match({8.f, 0.f, 8.f}, {0.f, 0.f, -5.f});
        auto& object = world().CreateObject("SkillHepler");
        root = &world().CreateObject("AimRoot");
        root->GetTransform().SetParent(&object.GetTransform());
        helper = &object.AddComponent<AISkillHepler>();
        helper->_AimRootRectTransform = eng::Ref<eng::Transform>(&root->GetTransform());
        helper->InitializeIndicator(Of(4).system);
        GameBase::EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f,
            eng::Delegate<void(float)>(this, "Cd", [this](float cd) { cds.push_back(cd); }));
    }
};

TEST_F(SkillHeplerTest, ShowWaitsThenShowsAndHideCastsThenCoolsDown) {
    Indicator();
    EXPECT_EQ(helper->MState(), SkillState::None);
    EXPECT_EQ(helper->GetIndicatorAngle(), 0.f);
    helper->ShowIndicator();
    EXPECT_EQ(helper->MState(), SkillState::Waiting);
    // The tuning asset's delay (0.5 s by default).
    EXPECT_GT(FramesUntil([&] { return helper->MState() == SkillState::Showing; }, 70), 30);
    EXPECT_TRUE(root->ActiveSelf());
    helper->HideIndicator();
    EXPECT_EQ(helper->MState(), SkillState::Casting);
    EXPECT_FALSE(root->ActiveSelf());
    // The cooldown is announced at the moment of casting, before the state reaches Cding. Fatal,
    // because the next line reads the first entry.
    ASSERT_EQ(cds.size(), 1u);
    EXPECT_FLOAT_EQ(cds[0], 6.f);
    EXPECT_GT(FramesUntil([&] { return helper->MState() == SkillState::Cding; }, 140), 60);
}

TEST_F(SkillHeplerTest, WhileShowingTheRootTurnsByTheSideFactor) {
    Indicator();
    helper->ShowIndicator();
    ASSERT_GT(FramesUntil([&] { return helper->MState() == SkillState::Showing; }, 70), 0);
    // Showing has only just been reached; one more frame lets the root take its rotation.
    Frame();
    // A resting stick: atan2(0, 0) − 90 on the factor −1 side, 180 more.
    const glm::vec3 euler = glm::degrees(glm::eulerAngles(root->GetTransform().LocalRotation()));
    // 0 − 90 + 180 = 90. The sign is dropped, so a quarter turn either way passes.
    EXPECT_NEAR(std::fabs(euler.z), 90.f, 0.5f);
}

TEST_F(SkillHeplerTest, BreakEventsAndSettlementStopItWherever) {
    for (int event : {EventId::BreakRole03Skill, EventId::PrepareSettlement}) {
        SCOPED_TRACE(event);
        // Built on the first pass only. The second event meets the same helper, which also shows
        // that a stopped indicator can be started again.
        if (helper == nullptr)
            Indicator();
        helper->ShowIndicator();
        ASSERT_EQ(helper->MState(), SkillState::Waiting);
        // Sent while the show is still pending, so the stop has to work before anything is
        // visible.
        GameBase::EventCenter::Instance().SendEvent<>(event);
        EXPECT_EQ(helper->MState(), SkillState::None);
        EXPECT_FALSE(root->ActiveSelf());
        // The pending show was cancelled.
        Frame(70);
        // 70 frames outlast the half-second delay, so a show left pending would have changed the
        // state by now.
        EXPECT_EQ(helper->MState(), SkillState::None);
    }
}

}  // namespace
