#pragma once

// The beginner match on the combat arena: seat 1 the local player (camp 1), bots on seats 4 and
// 5 (camp 2), a follow camera and a director whose progress events and dive stamps are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/support/combat_fixture.h"

namespace guide_test {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace CE = CombatEventDefine;

inline std::string StepText(GuideState state, bool on) {
    static const char* names[] = {"None", "Move",       "Shot",  "ShotFinish",
                                  "Dive", "DiveFinish", "Skill", "SkillFinish"};
    return std::string(names[static_cast<int>(state)]) + (on ? " on" : " off");
}

class GuideTest : public CombatTest {
protected:
    GuideDirector* director = nullptr;
    eng::FollowCamera* camera = nullptr;
    // "Move on", "02_启动射击引导", ... in the order they were sent.
    std::vector<std::string> said;
    std::vector<PaintParams> stamps;
    eng::ListenerGroup steps_{engine().Bus()};

    // The match, then the director (with a follow camera unless `withCamera` is false).
    void Match(bool withCamera = true) {
        InstallTables();
        Controller(GamePlayStateType::Guide);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1001, CombatCamp::Camp2, false, -1);
        Seat(5, 1001, CombatCamp::Camp2, false, -1);
        Build(1, {-2.f, 0.f, -6.f});
        Build(4, {-2.f, 0.f, 6.f});
        Build(5, {2.f, 0.f, 6.f});
        CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
        steps_.Add<CE::TriggerGuide>(eng::Delegate<void(const CE::TriggerGuide&)>(
            this, "steps",
            [this](const CE::TriggerGuide& m) { said.push_back(StepText(m.MState, m.MIsStart)); }));
        eng::GameObject& object = world().CreateObject("GuideDirector");
        object.SetActive(false);
        director = &object.AddComponent<GuideDirector>();
        if (withCamera) {
            camera = &world().CreateObject("FollowCam").AddComponent<eng::FollowCamera>();
            director->mVCam = eng::Ref<eng::FollowCamera>(camera);
        }
        director->ProgressObserver = [this](const std::string& value) { said.push_back(value); };
        director->StampObserver = [this](const PaintParams& p) { stamps.push_back(p); };
        object.SetActive(true);
    }

    // The director's frame gives the start signal (Move), the next one starts the fight.
    void Start() {
        Frame();
        ASSERT_EQ(director->MState(), GuideState::Move);
        Frame();
        ASSERT_EQ(CombatLogicSingleton::Instance().CurState, CombatSubState::Fighting);
    }
    // The steps in order up to `state` (Move first), as the zones, the kill and the skill
    // button would take them.
    void ReachStep(GuideState state) {
        Start();
        const auto at = [&](GuideState s) {
            return static_cast<int>(s) <= static_cast<int>(state);
        };
        if (at(GuideState::Shot))
            CE::TryTriggerGuide::SendEventMessage(GuideState::Shot, true);
        if (at(GuideState::ShotFinish))
            CE::OnRoleDead::SendEventMessage(Of(4).system, 1001001);
        if (at(GuideState::Dive))
            CE::TryTriggerGuide::SendEventMessage(GuideState::Dive, true);
        if (at(GuideState::DiveFinish))
            CE::TryTriggerGuide::SendEventMessage(GuideState::DiveFinish, true);
        if (at(GuideState::Skill))
            CE::TryTriggerGuide::SendEventMessage(GuideState::Skill, true);
        if (at(GuideState::SkillFinish))
            CE::OnRoleCastSkillSuccess::SendEventMessage();
        ASSERT_EQ(director->MState(), state);
    }
    int GuideOver() { return engine().Prefs().GetInt("CombatGuideOver", 0); }
};

}  // namespace guide_test
