/*
 * Covers what a player sees of a fighter's state: the hit flash, the shake, the shrinking and
 * regrowing body, and the hiding and return around a death. The fixture gives a built fighter real
 * renderers and materials, then the tests start an effect on the view and count frames of 1/70 s
 * until it changes. The effects run over several frames, so most checks bracket a moment: just
 * before it and just after it. Settings come from the tables, which must be installed before the
 * fighter is built, and from a game config that can be swapped between effects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Other/GameConfig.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using combat_test::Fighter;

// A fighter whose body carries two renderers (two materials on the first) and a die agent.
class ViewPresentation : public CombatTest {
protected:
    // Borrowed pointers to the parts of the fighter dressed last, skin first and then hat.
    // Dressing a second fighter replaces them.
    std::vector<eng::MeshRenderer*> renderers;

    std::shared_ptr<const eng::Material> Plain() {
        return std::make_shared<eng::Material>(nullptr);
    }

    // Builds the fighter and then swaps its visible parts for known ones. The materials are set
    // before InitHitEffect, which puts the flash values on them, and viewGoes is cleared first so
    // that the view tracks just these two renderers.
    Fighter& Dressed(int id, glm::vec3 at = glm::vec3(0.f)) {
        Fighter& f = Build(id, at);
        eng::GameObject& body = *f.view->roleSingleView.Get();
        auto part = [&](const char* name) -> eng::MeshRenderer& {
            eng::GameObject& o = world().CreateObject(name);
            o.GetTransform().SetParent(&body.GetTransform(), false);
            return o.AddComponent<eng::MeshRenderer>();
        };
        eng::MeshRenderer& skin = part("Skin");
        skin.materials = {eng::MaterialSlot(Plain()), eng::MaterialSlot(Plain())};
        eng::MeshRenderer& hat = part("Hat");
        hat.materials = {eng::MaterialSlot(Plain())};
        renderers = {&skin, &hat};
        f.view->viewGoes.clear();
        f.view->AppendViewRenderers(body);
        f.view->InitHitEffect(&body.GetTransform());
        return f;
    }

    // Counts lit materials, not renderers: two on the skin and one on the hat, so 3 means
    // everything flashes and 0 means the flash is out.
    int Lit() const {
        int n = 0;
        for (eng::MeshRenderer* r : renderers)
            for (eng::Material* m : r->GetMaterials())
                n += m->IsKeywordEnabled("HIT_FLASH");
        return n;
    }

    // Copies the current config, changes the copy and installs it, so an object shared with other
    // holders is never altered in place.
    void Config(int scaleTimes) {
        auto config = std::make_shared<::GameConfig>(*GameDataMgr::Instance().GameConfig);
        config->ScaleTimes = scaleTimes;
        GameDataMgr::Instance().GameConfig = config;
    }

    float BodyScale(const Fighter& f) const {
        return f.view->roleSingleView.Get()->GetTransform().LocalScale().x;
    }
};

TEST_F(ViewPresentation, AHitLightsEveryMaterialForTheFlashAndBlocksNewFlashesForItsInterval) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    const int intensity = eng::PropertyId("_FlashIntensity");
    // With no tuning row in the tables the materials carry the default intensity of 0.9.
    for (eng::MeshRenderer* r : renderers)
        for (eng::Material* m : r->GetMaterials())
            EXPECT_FLOAT_EQ(m->GetFloat(intensity), 0.9f);

    // Frames of 1/70 s: the second hit comes 0.1 s later and neither extends nor restarts.
    f.view->StartFlash();
    EXPECT_EQ(Lit(), 3);
    Frame(7);
    f.view->StartFlash();
    // Seven frames have passed and seven more remain, 14 / 70 = 0.2 s in all. Had the second hit
    // restarted the flash, this would take 14 frames instead.
    const int lit = FramesUntil([&] { return Lit() == 0; });
    EXPECT_EQ(lit, 7);  // out at 0.2 s after the first hit
    Frame(38);          // 0.75 s after the first hit the cycle is over
    f.view->StartFlash();
    EXPECT_EQ(Lit(), 3);
}

TEST_F(ViewPresentation, TuningRow101ReplacesTheFlashAndShakeValues) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    auto row = combat_test::Blank<cfg::Ferrowick::GameConfig>();
    row.Id = 101;
    // The order of the values is fixed: flash intensity, smoothness, duration and interval, then
    // shake duration, interval, offset range and angle range. Each value differs, so a swapped
    // index fails one of the checks below.
    row.FloatParams = {0.5f, 0.25f, 1.f, 2.f, 3.f, 4.f, 0.1f, 5.f};
    gameConfigs.push_back(row);
    auto shortRow = row;
    shortRow.Id = 102;
    gameConfigs.push_back(shortRow);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    EXPECT_FLOAT_EQ(f.view->flashDuration, 1.f);
    EXPECT_FLOAT_EQ(f.view->flashInterval, 2.f);
    EXPECT_FLOAT_EQ(f.view->shakeDuration, 3.f);
    EXPECT_FLOAT_EQ(f.view->shakeInterval, 4.f);
    EXPECT_FLOAT_EQ(f.view->shakeRange, 0.1f);
    EXPECT_FLOAT_EQ(f.view->rotateRange, 5.f);
    // Reads the hat, the last renderer, to show that the values reach beyond the first one.
    const eng::Material& m = *renderers[1]->GetMaterials().front();
    EXPECT_FLOAT_EQ(m.GetFloat(eng::PropertyId("_FlashIntensity")), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat(eng::PropertyId("_FlashSmooth")), 0.25f);
}

TEST_F(ViewPresentation, TheShakeFallsOffAndTheRestPoseComesBack) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    eng::Transform& body = f.view->roleSingleView.Get()->GetTransform();
    const glm::vec3 rest = body.LocalPosition();
    // Forgets the draws made while the fighter was built, so the list holds the shake's draws
    // alone.
    floatRanges.clear();
    f.view->StartShake();
    f.view->StartShake();  // running: ignored
    Frame();
    // Six draws a frame: three offsets of ±0.02 f, three angles of ±1 f, f falling from 1.
    ASSERT_EQ(floatRanges.size(), 6u);
    const float a0 = floatRanges[0].second;
    // The falloff f is the share of the 0.3 s still left. After one frame it is about 0.2857 / 0.3
    // = 0.952, so the offset bound is about 0.019 and the angle bound about 0.952. A second shake
    // running beside the first would have doubled the six draws.
    EXPECT_NEAR(a0, 0.02f * (0.3f - kDt) / 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(floatRanges[0].first, -a0);
    EXPECT_NEAR(floatRanges[3].second, (0.3f - kDt) / 0.3f, 1e-5f);
    // The scripted source answers the lower bound: the body sits at rest - a on each axis.
    EXPECT_NEAR(body.LocalPosition().x, rest.x - a0, 1e-6f);
    Frame(5);
    EXPECT_LT(floatRanges.back().second, floatRanges[3].second);
    // The flag goes up when the shaking part is over and the wait before the next one begins; the
    // rest pose must be back by then.
    FramesUntil([&] { return f.view->inShakeInterval; });
    EXPECT_EQ(body.LocalPosition(), rest);
    // A dot product of 1 with the identity quaternion means that no rotation is left over.
    EXPECT_FLOAT_EQ(glm::dot(body.LocalRotation(), glm::quat(1, 0, 0, 0)), 1.f);
    const std::size_t draws = floatRanges.size();
    Frame(30);
    EXPECT_EQ(floatRanges.size(), draws);  // resting draws nothing
}

TEST_F(ViewPresentation, TheBodyShrinksAndRegrowsStepByStepFromWhereItStands) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    // The step is 1 / (ScaleTimes - 1), so 5 gives 0.25.
    Config(5);
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    Frame(80);  // the birth's own regrow is over
    eng::GameObject& body = *f.view->roleSingleView.Get();
    ASSERT_FLOAT_EQ(BodyScale(f), 1.f);

    // Shrink: one frame's wait, then five steps of 0.25 clamped at 0, then hidden.
    f.view->ShowViewWithScale(false);
    Frame();
    EXPECT_FLOAT_EQ(BodyScale(f), 0.75f);
    // These four frames bring 0.5, 0.25, 0 and a fifth step that stays clamped at 0. The body is
    // still active then; hiding it takes one more frame.
    Frame(4);
    EXPECT_FLOAT_EQ(BodyScale(f), 0.f);
    EXPECT_TRUE(body.ActiveSelf());
    Frame();
    EXPECT_FALSE(body.ActiveSelf());
    EXPECT_FALSE(f.view->HP_RoleRoot.Get() != nullptr && f.view->HP_RoleRoot.Get()->ActiveSelf());

    // Regrow: full size at the fourth step, the fifth only clamps.
    f.view->ShowViewWithScale(true);
    EXPECT_TRUE(body.ActiveSelf());
    // Unlike the shrink, the regrow takes its first step within the call, so 0.25 is there before
    // a frame has run, and three frames bring it to 1.
    EXPECT_FLOAT_EQ(BodyScale(f), 0.25f);
    Frame(3);
    EXPECT_FLOAT_EQ(BodyScale(f), 1.f);

    // A dive that ends mid-shrink regrows from the partial size.
    Frame(5);
    f.view->ShowViewWithScale(false);
    // Two frames into the shrink the scale is 0.75 and then 0.5. The regrow must stop that shrink
    // and go on from 0.5, so its immediate first step gives 0.75, not 0.25.
    Frame(2);
    ASSERT_FLOAT_EQ(BodyScale(f), 0.5f);
    f.view->ShowViewWithScale(true);
    EXPECT_FLOAT_EQ(BodyScale(f), 0.75f);
    Frame(10);
    EXPECT_FLOAT_EQ(BodyScale(f), 1.f);
    EXPECT_TRUE(body.ActiveSelf());
}

TEST_F(ViewPresentation, ScaleTimesBelowTwoEndsTheShrinkAtOnce) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    Frame(80);
    eng::GameObject& body = *f.view->roleSingleView.Get();
    // With ScaleTimes 1 the divisor is 0 and the single step takes the body to 0, with a second
    // frame to hide it. With 0 no step runs, so the body is hidden after one frame at its full
    // size.
    struct Case {
        int times;
        int framesToHide;
        float scaleWhenHidden;
    };
    // One step is infinite: clamped to 0 in one step; no step at all keeps the size.
    for (const Case c : {Case{1, 2, 0.f}, Case{0, 1, 1.f}}) {
        SCOPED_TRACE(c.times);
        Config(c.times);
        // Puts the body back to visible and full size, so no case depends on how the one before it
        // ended.
        body.SetActive(true);
        body.GetTransform().SetLocalScale(glm::vec3(1.f));
        f.view->ShowViewWithScale(false);
        Frame(c.framesToHide);
        EXPECT_FALSE(body.ActiveSelf());
        EXPECT_FLOAT_EQ(BodyScale(f), c.scaleWhenHidden);
        f.view->ShowViewWithScale(true);
        Frame(2);
        EXPECT_TRUE(body.ActiveSelf());
        // Both cases end at 1: the infinite step is clamped to full size, and without a step the
        // scale was never touched.
        EXPECT_FLOAT_EQ(BodyScale(f), c.times == 1 ? 1.f : c.scaleWhenHidden);
    }
}

TEST_F(ViewPresentation, AKilledBotIsHiddenWithItsAgentOutAndReturnsAtItsSpawnPoint) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1001, CombatCamp::Camp2);
    InstallTables();
    auto& controller = Controller(GamePlayStateType::Combat);
    // Fighter 1 is the killer and stays undressed, so the renderers list refers to the bot.
    Build(1);
    Fighter& bot = Dressed(4, {3.f, 0.f, 2.f});
    eng::GameObject& agentObject = world().CreateObject("DieAgent");
    agentObject.GetTransform().SetParent(&bot.view->GetTransform(), false);
    auto& agent = agentObject.AddComponent<PlayerDieExplodeAgent>();
    agentObject.SetActive(false);
    bot.view->dieAgent = eng::Ref<PlayerDieExplodeAgent>(&agent);
    Frame(80);
    // Moves the bot away from its spawn point at (3, 0, 2), so that a return there can be told
    // from not having moved.
    bot.view->GetTransform().SetPosition({-4.f, 0.f, -4.f});

    bot.system->ChangeHp(1, -5000);
    ASSERT_TRUE(bot.system->IsDead());
    EXPECT_TRUE(bot.view->lastDie);
    EXPECT_TRUE(agentObject.ActiveSelf());
    EXPECT_FALSE(bot.view->roleSingleView.Get()->ActiveSelf());
    EXPECT_FALSE(bot.headBar->GetObject().ActiveSelf());
    EXPECT_FALSE(bot.mover->Enabled());
    EXPECT_EQ(controller.DiedPlayerIds, std::vector<int>{4});
    for (eng::MeshRenderer* r : renderers)
        EXPECT_FALSE(r->GetObject().ActiveSelf());
    // The reposition was cancelled by the hiding: the body stays where it fell.
    Frame(70 * 5);
    // 350 frames are 5 s, past the reposition delay, so a reposition still running would have
    // moved the body by now.
    EXPECT_EQ(bot.view->GetTransform().Position(), glm::vec3(-4.f, 0.f, -4.f));

    // Waits at most 2100 frames, which is 30 s.
    const int frames = FramesUntil([&] { return !bot.system->IsDead(); }, 70 * 30);  // the revival
    ASSERT_GT(frames, 0);
    EXPECT_FALSE(bot.view->lastDie);
    EXPECT_EQ(bot.view->GetTransform().Position(), glm::vec3(3.f, 0.f, 2.f));
    EXPECT_FALSE(agentObject.ActiveSelf());
    EXPECT_TRUE(bot.mover->Enabled());
    EXPECT_TRUE(bot.headBar->GetObject().ActiveSelf());
    // The body comes back over some frames, so its visibility is checked only after a short wait.
    Frame(15);
    EXPECT_TRUE(bot.view->roleSingleView.Get()->ActiveSelf());
    for (eng::MeshRenderer* r : renderers)
        EXPECT_TRUE(r->GetObject().ActiveSelf());
}

TEST_F(ViewPresentation, TheDeathRepositionMovesTheViewBackAfterItsDelayUnlessRenewed) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1, {1.f, 0.f, 1.f});
    Frame(80);
    // The delay ends between frame 340 and frame 345, that is 4.857 s to 4.929 s. Showing the role
    // view in that gap has to cancel the pending move, so the renewed case stays at (5, 0, 5)
    // while the other returns to (1, 0, 1).
    for (bool renewed : {false, true}) {
        SCOPED_TRACE(renewed);
        f.view->GetTransform().SetPosition({5.f, 0.f, 5.f});
        f.view->SetPositionAndRotationAfterDeadAsync().Forget();
        Frame(340);  // 4.857 s
        EXPECT_EQ(f.view->GetTransform().Position(), glm::vec3(5.f, 0.f, 5.f));
        if (renewed)
            f.view->ShowRoleView(true);
        Frame(5);
        EXPECT_EQ(f.view->GetTransform().Position(),
                  renewed ? glm::vec3(5.f, 0.f, 5.f) : glm::vec3(1.f, 0.f, 1.f));
    }
}

TEST_F(ViewPresentation, RunningAnimationsEndWithTheView) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Fighter& f = Dressed(1);
    Frame(80);
    // Starts a shrink and a delayed reposition, then destroys the view with both still waiting.
    f.view->ShowViewWithScale(false);
    f.view->SetPositionAndRotationAfterDeadAsync().Forget();
    eng::Destroy(f.view->GetObject());
    // 400 frames outlast both the shrink and the reposition delay, so each had its chance to
    // resume on a view that is gone. The test passes by getting through this without a crash.
    Frame(400);  // nothing touches the destroyed view
    SUCCEED();
}

}  // namespace
