#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/System/InputControllerRef.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/message_bus.h"
#include "support/engine_fixture.h"
#include "tests/engine/assets/package_fixture.h"

namespace eng {
class Animator;
class CharacterMover;
class NavAgent;
class NavSurface;
}  // namespace eng

namespace Marrowfen::Quillory {
class CombatLogicSingleton;
class GameAudioMgr;
class PlayerView;
class HeadBar;
}  // namespace Marrowfen::Quillory

namespace combat_test {

namespace F = cfg::Ferrowick;
using Marrowfen::Quillory::CharacterSystem;
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::InputData;

// A row of any table with every field zero or empty, for a test to fill in.
template <class Row>
Row Blank() {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

// An owned controller whose input a test sets and which records what the fighter told it.
class ScriptedController : public Marrowfen::Quillory::IInputController {
public:
    InputData input;
    std::weak_ptr<CharacterSystem> fighter;
    int enables = 0;
    int disables = 0;
    std::vector<int> damages;
    std::vector<bool> pauses;
    bool disposed = false;
    // The fighter's frames in which each call came, for order checks.
    std::vector<std::string>* journal = nullptr;

    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override {
        fighter = system;
    }
    InputData GetInputData() override { return input; }
    void DisableController(glm::vec3, glm::quat) override;
    void EnableController() override;
    void Pause(bool isPause) override { pauses.push_back(isPause); }
    void OnDamage(int atkerId) override { damages.push_back(atkerId); }
    void Dispose() override { disposed = true; }
};

// One fighter built from the generated role template and its first outfit's body: a root with
// its view, mover and agent, hang points "HP_RoleRoot" and "HP_Shot", a head bar, the two
// trigger agents and a body with the role's animator graph (parameters Move, Skill,
// BackorForward, LeftorRight, Skillspeed, SkillTrigger, PrepareSkillTrigger; layers Base,
// Shoot, Skill).
struct Fighter {
    int id = 0;
    Marrowfen::Quillory::PlayerView* view = nullptr;
    std::shared_ptr<CharacterSystem> system;
    eng::Animator* animator = nullptr;
    eng::CharacterMover* mover = nullptr;
    eng::NavAgent* agent = nullptr;
    Marrowfen::Quillory::HeadBar* headBar = nullptr;
    std::shared_ptr<ScriptedController> controller;
};

// The shared ground of the fighter tests: an engine on the stepped clock (1/70 s frames),
// tables built from rows made in code, a roster, a 20 × 20 m arena with one wall and a
// navigation surface, a match controller in a chosen mode and fighters built on it. Rows are
// edited before InstallTables; the arena and fighters come after it.
class CombatTest : public PackageTest {
public:
    static constexpr float kDt = static_cast<float>(kFrameDelta);

    CombatTest();
    ~CombatTest() override;

    // Rows of the tables, filled with roles 1001 to 1006 (level row role × 1000 + 1, normal
    // attack role × 10 + 1, skill role × 10 + 2, trajectories of the same ids).
    std::vector<F::Role> roles;
    std::vector<F::RoleLevel> levels;
    std::vector<F::Skill> skills;
    std::vector<F::Trajectory> trajectories;
    std::vector<F::Buff> buffs;
    std::vector<F::CombatItem> combatItems;
    std::vector<F::GameConfig> gameConfigs;
    std::vector<F::AICharacter> aiCharacters;
    std::vector<F::Effect> effects;

    F::Role* Role(int id);
    F::RoleLevel* Level(int id);
    F::Skill* SkillRow(int id);
    // A buff row: attribute, flat and percent changes, delay and time.
    F::Buff& AddBuff(int id, int attributeId, int value, int percent, float delay = 0.f,
                     float time = 5.f);

    // Builds the tables from the rows and the tuning asset.
    void InstallTables();
    // Effect templates (a root with one particle system) in the package, pooled for the match
    // as the scene switch does: the effect rows must name them. Call after InstallTables.
    void PrepareEffects(const std::vector<std::string>& templates);
    // The floor (20 × 20 m, centred on the origin), one wall (1 × 2 × 6 m at x = 5, z from
    // -3 to 3) and a navigation surface; one frame builds the mesh.
    void BuildArena();

    // The match controller of a mode, with the roster's local player id.
    Marrowfen::Quillory::CombatLogicSingleton& Controller(GamePlayStateType mode);
    // A seat of the roster (role level id role × 1000 + 1); the first seat given `local` is the
    // local player.
    void Seat(int playerId, int roleId, CombatCamp camp, bool local = false, int factor = 1,
              int aiId = 0);
    // Builds the seat's fighter at `spawn`, binds it (the first birth starts) and registers it
    // with the controller. `ok` false when InitSystem refused.
    Fighter& Build(int playerId, glm::vec3 spawn = glm::vec3(0.f), bool* ok = nullptr);
    // When set, Build gives a seat the controller this answers (a null answer: the scripted
    // one); Fighter::controller is then null.
    std::function<std::shared_ptr<Marrowfen::Quillory::IInputController>(int playerId)>
        controllerFor;
    // When set and answering a controller, Build gives a seat that component controller (added
    // to the view's object by the hook, as the match does for bots); Fighter::controller is null.
    std::function<Marrowfen::Quillory::InputControllerRef(int playerId,
                                                          Marrowfen::Quillory::PlayerView& view)>
        componentControllerFor;
    Fighter& Of(int playerId) { return fighters_.at(playerId); }

    // Frames in which every built fighter is stepped once (before, update, late) during the
    // frame hooks, unless combat is paused.
    void Frame(int n = 1);
    // Frames until the condition holds; the frames taken, or -1 after `limit`.
    template <class Pred>
    int FramesUntil(Pred pred, int limit = 70 * 20) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (pred())
                return i;
        }
        return -1;
    }

    // A sound manager that records what it was asked to play.
    Marrowfen::Quillory::GameAudioMgr& Audio();
    // Random draws answered from these queues (then the engine's generator).
    std::deque<int> scriptedInts;
    std::deque<float> scriptedFloats;
    std::vector<std::pair<float, float>> floatRanges;

    // Every combat message and combat event of the event centre, as "Name" or "Name(args)",
    // in order, from the moment Record() is called.
    void Record();
    std::vector<std::string> heard;
    int Heard(const std::string& entry) const;

    int Logged(eng::LogType type, const std::string& fragment) const;

private:
    void Listen();
    // A generated template (below the generator's Bundles/Roles folder) built at once under
    // `parent` at local `position`, with the meshes, graphs and clips it names.
    eng::GameObject& Generated(const std::string& file, eng::Transform* parent,
                               glm::vec3 position = glm::vec3(0.f));
    const eng::AssetObject* GeneratedAsset(const std::string& address);
    static std::filesystem::path GeneratedRolesDir();
    std::map<std::string, eng::AssetObject> generatedAssets_;
    std::map<int, Fighter> fighters_;
    std::vector<int> seatOrder_;
    eng::ListenerGroup group_;
    bool recording_ = false;
};

}  // namespace combat_test
