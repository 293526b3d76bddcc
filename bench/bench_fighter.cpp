// Cost of the fighters' frame step: six fighters' scheduler phases, model pass, buffs and facing,
// timed and then, in the same process, the plain loop calling the seven models' updates directly
// for as many iterations; reports `raw_ns` (per iteration) and `ratio` (ours ÷ raw).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "bench/arena_support.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tools/tablec/table_access.h"

namespace {

using bench::TempFolder;

namespace Q = Marrowfen::Quillory;
namespace F = cfg::Ferrowick;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 70.0f;
constexpr int kFighters = 6;

// A bot's input that holds one target (zero: it stands).
class HeldInput : public Q::IInputController {
public:
    Q::InputData input;
    void InitializeInputController(const std::shared_ptr<Q::CharacterSystem>&) override {}
    Q::InputData GetInputData() override { return input; }
    void DisableController(glm::vec3, glm::quat) override {}
    void EnableController() override {}
    void Pause(bool) override {}
    void OnDamage(int) override {}
    void Dispose() override {}
};

// Six fighters of a splash match on a stepped engine, past their birth; `moving` gives every
// one a target so its move model runs. Without views the facing step has nothing to turn, which
// leaves the scheduler's three phases and the model pass.
struct SixFighters {
    std::filesystem::path folder = TempFolder();
    std::unique_ptr<eng::Engine> engine;
    std::vector<std::shared_ptr<Q::CharacterSystem>> fighters;

    SixFighters(bool moving, bool withViews) {
        eng::EngineOptions options;
        options.device.dataDir = folder.string();
        options.memoryPreferences = true;
        options.fixedFrameDelta = 1.0 / 70.0;
        options.console = false;
        engine = std::make_unique<eng::Engine>(options);
        InstallTables();
        auto& data = Q::GameDataMgr::Instance();
        auto& room = data.MRoomData();
        auto& controller = Q::CombatLogicSingleton::Instance();
        controller.playState = Q::GamePlayStateType::Combat;
        for (int id = 1; id <= kFighters; ++id) {
            const int role = 1000 + id;
            room.AddPlayer(id, role * 1000 + 1, 0, id <= 3 ? 1 : -1, {},
                           id <= 3 ? Q::CombatCamp::Camp1 : Q::CombatCamp::Camp2,
                           "p" + std::to_string(id));
            eng::GameObject& root = engine->World().CreateObject("Role" + std::to_string(role));
            root.GetTransform().SetPosition({2.f * id, 0.f, 0.f});
            Q::PlayerView* view = withViews ? &root.AddComponent<Q::PlayerView>() : nullptr;
            auto input = std::make_shared<HeldInput>();
            if (moving)
                input->input.AIMoveTarget = {2.f * id, 0.f, 5.f};
            auto system = std::make_shared<Q::CharacterSystem>();
            system->InitSystem(view, id, room.Find(id)->Camp, room.Find(id)->FactorId,
                               Q::InputControllerRef(std::shared_ptr<Q::IInputController>(input)),
                               nullptr);
            if (view != nullptr)
                view->SetSystem(system);
            system->StartBorn();
            controller.mSystems.Set(id, system);
            fighters.push_back(system);
        }
        for (int i = 0; i < 4; ++i)
            Step();
    }
    ~SixFighters() {
        for (auto& f : fighters)
            f->Dispose();
        fighters.clear();
        Q::CombatLogicSingleton::Instance().mSystems.clear();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // One frame of every fighter, as the views step them.
    void Step() {
        for (auto& f : fighters) {
            f->BeforeUpdate();
            f->Update(kDt);
            f->LateUpdate();
        }
    }

    static void InstallTables() {
        std::vector<F::Role> roles;
        std::vector<F::RoleLevel> levels;
        std::vector<F::Skill> skills;
        for (int role = 1001; role <= 1000 + kFighters; ++role) {
            auto r = bench::Blank<F::Role>();
            r.Id = role;
            r.NormalAtkId = role * 10 + 1;
            r.Skill = role * 10 + 2;
            roles.push_back(r);
            auto l = bench::Blank<F::RoleLevel>();
            l.Id = role * 1000 + 1;
            l.RoleId = role;
            l.MaxHp = 1000;
            l.Atk = 100;
            l.NormalMoveSpeed = 5.f;
            levels.push_back(l);
            for (int k = 1; k <= 2; ++k) {
                auto s = bench::Blank<F::Skill>();
                s.Id = role * 10 + k;
                skills.push_back(s);
            }
        }
        std::map<std::string, std::vector<std::uint8_t>> files;
        bench::PutRows(files, "ferrowick_tbrole", roles);
        bench::PutRows(files, "ferrowick_tbrolelevel", levels);
        bench::PutRows(files, "ferrowick_tbskill", skills);
        Q::GameDataMgr::Instance().ConfigTables =
            std::make_unique<const cfg::Tables>([&files](const std::string& file) {
                auto it = files.find(file);
                return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                              : it->second);
            });
    }
};

// First arg: 0 every fighter idle, 1 every fighter walking toward its target. Second arg: 1 the
// whole frame step of fighters with views (facing included), 0 fighters without views.
void SixFightersFrameStep(benchmark::State& state) {
    SixFighters six(state.range(0) != 0, state.range(1) != 0);
    const auto t0 = Clock::now();
    for (auto _ : state)
        six.Step();
    const double ours = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                        double(state.iterations());
    // The plain baseline: the seven models' updates called directly, no scheduling.
    std::int64_t wishes = 0;
    const auto t1 = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        for (auto& f : six.fighters)
            for (auto& [type, model] : f->Models())
                wishes += static_cast<int>(model->Update(kDt));
    const double raw = std::chrono::duration<double, std::nano>(Clock::now() - t1).count() /
                       double(state.iterations());
    benchmark::DoNotOptimize(wishes);
    state.counters["raw_ns"] = raw;
    state.counters["ratio"] = ours / raw;
}
BENCHMARK(SixFightersFrameStep)->ArgsProduct({{0, 1}, {1, 0}});

}  // namespace
