/*
 * Sets up a match with one AI-driven enemy and builds patrol layouts for it to walk. The
 * constructor fills one personality row and gives the roles their AI distances. A test may then
 * edit that row or choose brawl mode, and Match turns the rows into tables, seats both fighters
 * and gives seat 4 its controller through a hook. Edits made after Match come too late for the
 * tables it installed. From then on, tests advance frames and read the bot's input and position
 * through the helpers.
 */
#pragma once

// A splash bot on the combat arena: seat 1 the local player (scripted), seat 4 an enemy bot
// with personality 50, both built by Match.
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/AI/AIBrawlController.h"
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/support/combat_fixture.h"

namespace bot_test {

using namespace Marrowfen::Quillory;
using combat_test::Blank;
using combat_test::CombatTest;
using State = AIBaseController::AICombatState;
namespace F = cfg::Ferrowick;

// The StaticValue constants are bit positions, so they are shifted into masks that can be tested
// against one integer of input options.
constexpr int kShooting = 1 << StaticValue::NewOptMaskShoting;
constexpr int kDiving = 1 << StaticValue::NewOptMaskDivePressing;
constexpr int kPreparing = 1 << StaticValue::NewOptMaskSkillPreparing;
constexpr int kStarting = 1 << StaticValue::NewOptMaskSkillStart;
constexpr int kPersonality = 50;

class BotTest : public CombatTest {
protected:
    // Filled by the hook in Match when `brawl` is false. In a brawl it stays null and `brawlBot`
    // is set instead, so a test must use the pointer that fits its mode.
    AIInputController* bot = nullptr;
    // Set before Match: a brawl with an AIBrawlController in seat 4 (`brawlBot`).
    bool brawl = false;
    AIBrawlController* brawlBot = nullptr;
    F::AICharacter* row = nullptr;

    BotTest() {
        auto r = Blank<F::AICharacter>();
        r.Id = kPersonality;
        r.AIViewDistance = 8.f;
        r.AimAccuracy = {0.f, 0.f};
        r.LockTargetInterval = 2.f;
        r.SkillCheckInterval = 1.f;
        r.DiveCheckInterval = 1.f;
        r.SkillRate = 10000;
        r.StrickBackRate = 10000;
        r.PursuitRate = 10000;
        aiCharacters.push_back(r);
        // Every role gets the same distances, so the `role` passed to Match does not change how
        // far the bot keeps from its target.
        for (auto& role : roles) {
            role.AISkillDistance = 8.f;
            role.AIStandoffMinDistance = 4.f;
            role.AIStandoffMaxDistance = 8.f;
        }
    }

    void Match(glm::vec3 local, glm::vec3 spawn, int aiId = kPersonality, int role = 1001) {
        InstallTables();
        Controller(brawl ? GamePlayStateType::Brawl : GamePlayStateType::Combat);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, role, CombatCamp::Camp2, false, -1, aiId);
        // Looked up after InstallTables, so the controller gets the row with any edits a test made
        // before Match.
        const auto* aiRow =
            GameDataMgr::Instance().ConfigTables->TbAICharacter().GetOrDefault(aiId);
        // Must be in place before the Build calls below. Seat 1 gets an empty reference and so no
        // AI, which leaves the local player to the test's script.
        componentControllerFor = [this, aiRow](int seat, PlayerView& view) -> InputControllerRef {
            if (seat != 4)
                return {};
            if (brawl) {
                brawlBot = &view.GetObject().AddComponent<AIBrawlController>();
                brawlBot->SetAIInfo(aiRow);
                return InputControllerRef(brawlBot);
            }
            bot = &view.GetObject().AddComponent<AIInputController>();
            bot->SetAIInfo(aiRow);
            return InputControllerRef(bot);
        };
        Build(1, local);
        Build(4, spawn);
    }
    // Edits the personality before the tables are built.
    F::AICharacter& Row() { return aiCharacters.front(); }
    CharacterSystem& Bot() { return *Of(4).system; }
    glm::vec3 BotAt() { return Of(4).view->GetTransform().Position(); }
    // What the fighter took from the bot this frame.
    InputData Input() { return Bot().MInputData; }
    // Frames until the bot is born and has walked a little.
    void Live(int frames = 70) { Frame(frames); }
};

// An arena layout: areas at the given centres, each an anchor and three points 1 m apart.
inline PatrolPointManager& Layout(eng::World& world, const std::vector<glm::vec3>& centres) {
    auto& root = world.CreateObject("PatrolPoints");
    // The root stays inactive while it is filled, so the manager first becomes active with the
    // whole layout already under it.
    root.SetActive(false);
    for (const glm::vec3& c : centres) {
        auto& area = world.CreateObject("Area");
        area.GetTransform().SetParent(&root.GetTransform());
        auto& anchor = world.CreateObject("Anchor");
        anchor.GetTransform().SetParent(&area.GetTransform());
        for (int i = 0; i < 3; ++i) {
            auto& point = world.CreateObject("Point");
            point.GetTransform().SetParent(&area.GetTransform());
            // Places the points at -1, 0 and +1 m along x: a centre at x = 4 gives 3, 4 and 5. The
            // anchor is given no position of its own.
            point.GetTransform().SetPosition(c + glm::vec3(static_cast<float>(i) - 1.f, 0, 0));
        }
    }
    auto& manager = root.AddComponent<PatrolPointManager>();
    root.SetActive(true);
    return manager;
}

}  // namespace bot_test
