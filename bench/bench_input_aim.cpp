// The local player's `GetInputData` with seven opponents in range but outside both auto-aim
// cones and twenty boxes, so both scans run, against the scans' arithmetic alone on plain
// arrays of the same positions: `raw_ns`, `ratio` (ours ÷ raw) and `allocs_per_call`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "bench/arena_support.h"
#include "bench/bench_support.h"
#include "bench/counted_new.h"
#include "bench/table_rows.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace {

using bench::BenchEngine;
using bench::gAllocations;
using bench::ReportRaw;
using bench::StandingInput;
using Clock = std::chrono::steady_clock;

namespace Q = Marrowfen::Quillory;
namespace F = cfg::Ferrowick;

// The local player at the origin with its stick pushed ahead (+z), seven opponents 3 m behind it
// and twenty boxes behind them: every opponent is in range but outside both cones, so both the
// shot's and the skill's scans run over all of them and then over the live boxes.
struct AimScene {
    // Declared first and so destroyed last: the engine is still there while the destructor body
    // disposes of the fighters and while the other members go.
    BenchEngine bench;
    std::vector<std::shared_ptr<Q::CharacterSystem>> fighters;
    std::shared_ptr<Q::PlayerInputController> controller;
    std::vector<glm::vec3> opponents;
    std::vector<glm::vec3> boxes;
    bool built = true;

    AimScene() {
        // The tables have to be in place before the players and fighters, which are set up by role
        // level 1001001.
        InstallTables();
        auto& room = Q::GameDataMgr::Instance().MRoomData();
        auto& match = Q::CombatLogicSingleton::Instance();
        match.playState = Q::GamePlayStateType::Combat;
        room.LocalPlayerId = 1;
        match.localPlayerId = 1;
        eng::World& world = bench.engine->World();
        for (int id = 1; id <= 8; ++id) {
            const auto camp = id == 1 ? Q::CombatCamp::Camp1 : Q::CombatCamp::Camp2;
            room.AddPlayer(id, 1001001, 0, 1, {}, camp, "p" + std::to_string(id));
            // Ids 2 to 8 stand at x = -3 to 3 with z = -3. The outermost are at a squared distance
            // of 9 + 9 = 18, inside the shot's 6 * 6 = 36, and 135 degrees away from the aim along
            // +z.
            const glm::vec3 at =
                id == 1 ? glm::vec3(0.f) : glm::vec3(static_cast<float>(id - 5), 0.f, -3.f);
            eng::GameObject& root = world.CreateObject("Role1001");
            root.GetTransform().SetPosition(at);
            auto& view = root.AddComponent<Q::PlayerView>();
            std::shared_ptr<Q::IInputController> input;
            if (id == 1) {
                // The same object is kept under two types: the concrete one for the benchmark to
                // call, and the interface for the fighter to hold.
                controller =
                    std::make_shared<Q::PlayerInputController>(std::make_shared<Q::PlayerInput>());
                input = controller;
            } else {
                input = std::make_shared<StandingInput>();
                opponents.push_back(at);
            }
            auto system = std::make_shared<Q::CharacterSystem>();
            // InitSystem stands to the left of && so that it runs for every fighter, even after an
            // earlier one has failed. With built first, the rest would be skipped.
            built = system->InitSystem(&view, id, camp, 1, Q::InputControllerRef(input), nullptr) &&
                    built;
            view.SetSystem(system);
            match.mSystems.Set(id, system);
            fighters.push_back(system);
        }
        match.LocalPlayer = fighters.front();
        for (int i = 0; i < 20; ++i) {
            eng::GameObject& box = world.CreateObject("Box");
            box.SetLayer(10);
            // Five columns at x = -2 to 2 and four rows at z = -4 to -7. In the plain scan the
            // first two rows lie within the shot's 6 m. The third starts at 0.25 + 36 = 36.25,
            // just outside 36, but all twenty are within the skill's 8 m.
            box.GetTransform().SetPosition(
                {static_cast<float>(i % 5) - 2.f, 0.5f, -4.f - static_cast<float>(i / 5)});
            box.AddComponent<Q::CombatBox>();
        }
        // The boxes the controller's scan sees (the brawl world lists the live ones).
        for (Q::CombatBox* box : Q::CombatBox::GetAliveCombox())
            if (box != nullptr)
                boxes.push_back(box->GetTransform().Position());
        // Set before the step, so that the engine's input has the stick value when the first call
        // is made. The same (0, 0.6) is the aim of the plain scans.
        bench.engine->Input().SetControl(bench.engine->Input().ScreenPadId(), "right-stick",
                                         glm::vec2(0.f, 0.6f));
        bench.engine->Step();
        // One untimed call keeps first-use work out of the timing and the allocation count.
        if (built)
            controller->GetInputData();
    }
    ~AimScene() {
        // Every fighter is disposed of before any reference is dropped. The match object outlives
        // the scene and shares ownership of the fighters, so its references are cleared too, and
        // the tables go last.
        for (auto& f : fighters)
            f->Dispose();
        fighters.clear();
        auto& match = Q::CombatLogicSingleton::Instance();
        match.LocalPlayer.reset();
        match.mSystems.clear();
        Q::GameDataMgr::Instance().ConfigTables.reset();
    }

    static void InstallTables() {
        auto role = bench::Blank<F::Role>();
        role.Id = 1001;
        // These two ids refer to the skill rows added below.
        role.NormalAtkId = 10011;
        role.Skill = 10012;
        // The ranges and angles here are repeated as literals in the benchmark's two scan calls.
        // Change both places together, or the ratio compares different work.
        role.AutoLockDist = 6.f;
        role.AutoLockAngle = 30.f;
        role.SkillAutoLockDist = 8.f;
        role.SkillAutoLockAngle = 40.f;
        auto level = bench::Blank<F::RoleLevel>();
        level.Id = 1001001;
        level.RoleId = 1001;
        level.Level = 1;
        level.MaxHp = 1000;
        std::map<std::string, std::vector<std::uint8_t>> files;
        files["ferrowick_tbrole"] = bench::TableBytes(std::vector<F::Role>{role});
        files["ferrowick_tbrolelevel"] = bench::TableBytes(std::vector<F::RoleLevel>{level});
        std::vector<F::Skill> skills;
        for (int id : {10011, 10012}) {
            auto skill = bench::Blank<F::Skill>();
            skill.Id = id;
            skills.push_back(skill);
        }
        files["ferrowick_tbskill"] = bench::TableBytes(skills);
        // The loader borrows files, which ends with this function, so all reading has to happen
        // inside the constructor of Tables. A table without an entry gets a single zero byte in
        // place of its file.
        Q::GameDataMgr::Instance().ConfigTables =
            std::make_unique<const cfg::Tables>([&files](const std::string& file) {
                auto it = files.find(file);
                return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                              : it->second);
            });
    }
};

// One `GetInputData` of the local player against the two scans' arithmetic alone over the same
// positions in plain arrays (`raw_ns`, `ratio`), with the allocations per call.
void BM_GetInputDataWithBothScans(benchmark::State& state) {
    AimScene scene;
    if (!scene.built)
        return state.SkipWithError("the fighters could not be set up");
    Q::PlayerInputController& controller = *scene.controller;
    // Taken after the scene is built, so its many allocations are left out.
    const long long before = gAllocations.load();
    float sum = 0.f;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        const Q::InputData data = controller.GetInputData();
        // Both results go into the sum, so neither of the two scans can be dropped as unused.
        sum += data.ShotJoy.y + data.SkillJoy.y;
        benchmark::DoNotOptimize(sum);
    }
    const double oursNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                          double(state.iterations());
    state.counters["allocs_per_call"] =
        double(gAllocations.load() - before) / double(state.iterations());
    // Shows how many boxes were really live, so that a scene without them is noticed in the
    // results.
    state.counters["boxes_scanned"] = double(scene.boxes.size());
    const glm::vec2 aim(0.f, 0.6f);
    // Finds the direction with the smallest angle to the aim. least starts at the cone's own
    // angle, so a candidate on the edge or outside is never taken, and a zero best means that
    // nothing was found.
    auto scan = [&](float range, float angle) {
        float least = angle;
        glm::vec2 best(0.f);
        auto consider = [&](glm::vec3 p) {
            // Squared lengths are compared to save a root. A point exactly at the range is left
            // out. The height counts here, though the angle below is measured on the flat.
            if (!(glm::dot(p, p) < range * range))
                return;
            const float length = std::sqrt(p.x * p.x + p.z * p.z);
            const glm::vec2 u = length > 1e-5f ? glm::vec2(p.x, p.z) / length : glm::vec2(0.f);
            const float d = std::sqrt(glm::dot(aim, aim) * glm::dot(u, u));
            // For the opponent at (3, -3), u is about (0.71, -0.71), the cosine is -0.71 and the
            // angle 135 degrees, which fails both cones. The clamp keeps rounding from pushing the
            // cosine past 1, where acos has no result. The last factor turns radians into degrees.
            const float a =
                d < 1e-15f ? 0.f
                           : std::acos(std::clamp(glm::dot(aim, u) / d, -1.f, 1.f)) * 57.29578f;
            if (a < least) {
                least = a;
                best = u;
            }
        };
        for (const glm::vec3& p : scene.opponents)
            consider(p);
        // Boxes are looked at only when no opponent was chosen. All seven are behind the player,
        // so both scans go on to the boxes.
        if (best == glm::vec2(0.f))
            for (const glm::vec3& p : scene.boxes)
                consider(p);
        return best;
    };
    ReportRaw(state, oursNs, [&] {
        const glm::vec2 shot = scan(6.f, 30.f);
        const glm::vec2 skill = scan(8.f, 40.f);
        sum += shot.y + skill.y;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_GetInputDataWithBothScans);

}  // namespace
