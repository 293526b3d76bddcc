// A pooled shot: `BulletManager::SpawnBullet` with its completion (the bullet taken from the
// effect manager's pool, activated and registered) against the effect manager's
// `TryShowBulletFromPool` alone on the same pool, in the same process for as many shots.
// Reports `raw_ns`, `ratio` (ours ÷ raw), `allocs_per_shot` (everything a shot allocates) and
// `raw_allocs_per_shot` (the effect manager's own share); the bullet manager's and the
// bullet's are the difference (goal 0). The effect package is built from a small bullet
// template in the set-up; shots go in batches of 32, each batch's lives ended and handed back
// to the pool outside the timed calls.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "bench/arena_support.h"
#include "bench/counted_new.h"
#include "bench/screen_bench_support.h"
#include "bench/table_rows.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tasks/cancellation.h"

namespace {

using bench::gAllocations;
using bench::StandingInput;

namespace Q = Marrowfen::Quillory;
namespace F = cfg::Ferrowick;

// Also the length of the `taken` array in the raw pass, so one batch of held bullets fits it
// exactly.
constexpr int kBatch = 32;
// Three batches' worth of bullets (3 × 32). Keep it at `kBatch` or above, since a whole batch is
// in flight before `FlyOut` hands the bullets back.
constexpr int kPool = 96;

// Runs before the engine loads the package. The game config is copied from the shipped content,
// the attribute config gets an empty list, and the bullet template is written by hand.
void WriteContent(const std::filesystem::path& content) {
    const std::filesystem::path shipped = FERROWICK_CONTENT_DIR;
    bench::Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    bench::Write(content / "Resources/GameConfig.asset.json",
                 bench::Read(shipped / "Resources/GameConfig.asset.json"));
    bench::Write(content / "Resources/UIAttributeConfig.asset.json",
                 R"({"type": "UIAttributeConfig", "fields": {"dataList": []}})");
    // The file name has to agree with the effect row's `Prefabname` in `Tables`, as that row names
    // the prefab to pool.
    bench::Write(content / "Bundles/Effects/Eft_BenchBullet.template.json",
                 R"({"objects": [{"id": 1, "name": "Eft_BenchBullet", "layer": 3,
                     "components": [
                       {"id": 2, "type": "Marrowfen.Quillory.KpBulletLogicAgent"},
                       {"id": 3, "type": "eng.SphereCollider",
                        "fields": {"isTrigger": true, "radius": 0.2}}]}]})");
}

// Role 1001 whose normal attack fires the pooled bullet effect "bb".
bench::TableFiles Tables() {
    // The rows form a chain by id: role 1001 has normal attack 10011, skill 10011 shoots
    // trajectory 10011, the trajectory names effect "bb", and that effect names the prefab.
    // Changing one id means changing the row that points to it.
    auto role = bench::Blank<F::Role>();
    role.Id = 1001;
    role.NormalAtkId = 10011;
    role.Skill = 10012;
    auto level = bench::Blank<F::RoleLevel>();
    // The benchmark body seats its player with this same id, 1001001, in `AddPlayer`.
    level.Id = 1001001;
    level.RoleId = 1001;
    level.Level = 1;
    level.MaxHp = 1000;
    level.Atk = 100;
    auto skill = bench::Blank<F::Skill>();
    skill.Id = 10011;
    skill.SkillType = F::SkillType::ShotBullet;
    // Holds the id of the trajectory row below, not a quantity.
    skill.Param1 = 10011;
    auto trajectory = bench::Blank<F::Trajectory>();
    trajectory.Id = 10011;
    trajectory.HoriDist = 8.f;
    trajectory.HoriSpeed = 10.f;
    trajectory.BulletEffectName = "bb";
    auto effect = bench::Blank<F::Effect>();
    effect.Id = "bb";
    effect.Prefabname = "Eft_BenchBullet";
    effect.Handlepoints = {"HP_Shot"};
    // Sets how many copies the preload makes, so the pool's size follows `kPool`.
    effect.Preloadnum = kPool;
    bench::TableFiles files;
    files["ferrowick_tbrole"] = bench::TableBytes(std::vector<F::Role>{role});
    files["ferrowick_tbrolelevel"] = bench::TableBytes(std::vector<F::RoleLevel>{level});
    // The role's `Skill` points at 10012, so a row with that id is present. Its other fields stay
    // blank because no shot here uses it.
    auto castSkill = bench::Blank<F::Skill>();
    castSkill.Id = 10012;
    files["ferrowick_tbskill"] = bench::TableBytes(std::vector<F::Skill>{skill, castSkill});
    files["ferrowick_tbtrajectory"] = bench::TableBytes(std::vector<F::Trajectory>{trajectory});
    files["ferrowick_tbeffect"] = bench::TableBytes(std::vector<F::Effect>{effect});
    return files;
}

// Ends every live bullet's life, so the manager's next step hands it back to the pool, and
// lets the effect manager take the handed-back ones in.
void FlyOut(eng::Engine& engine, Q::BulletManager& bullets) {
    // Bullets resting in the pool are not alive and are left alone, so calling this with nothing
    // in flight marks no bullet.
    for (Q::KpBulletLogicAgent* bullet : engine.World().FindComponents<Q::KpBulletLogicAgent>(true))
        if (bullet->IsAlive)
            bullet->isLifeDead = true;
    // The calls follow a bullet's way back: the bullet manager lets go of the marked ones, then
    // the effect manager takes them in, then the engine runs a frame. Swapping the first two would
    // leave the batch out of the pool when the next one starts.
    bullets.UpdateLogicFrame();
    Q::EffectManager::Instance().OnUpdate();
    engine.Step();
}

// Tests `done` before stepping, so a condition that already holds costs no frame. Gives up after
// 600 steps, with a last test after the final step, and returns false if the condition still
// fails.
template <class Pred>
bool StepUntil(eng::Engine& engine, Pred done) {
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        engine.Step();
    }
    return done();
}

// The effect pools made as a scene switch makes them.
bool PreloadEffects(eng::Engine& engine) {
    auto& effects = Q::EffectManager::Instance();
    effects.InitializeNew(true);
    // Nothing in this function cancels it. It exists because both list calls take a token, and it
    // lives until the waits below are over.
    eng::CancellationSource cts;
    std::vector<Q::WeightedLoadHandle> loads;
    std::vector<Q::WeightedInstantiate> instances;
    // The tasks are not awaited. Progress is followed through the handles in `loads`, which the
    // next loop polls while stepping the engine.
    for (auto& t : effects.GetPreloadEffectsList(loads, 1.f, cts.Token()))
        t.Forget();
    for (auto& l : loads)
        if (!StepUntil(engine, [&] { return l.handle->IsDone(); }))
            return false;
    // Takes the finished loads and fills `instances`, so it has to come after the wait on the
    // handles above.
    for (auto& t : effects.GetInstantiateAsyncList(loads, instances, 1.f, cts.Token()))
        t.Forget();
    for (auto& i : instances)
        if (!StepUntil(engine, [&] { return i.operation->IsDone(); }))
            return false;
    // Hands the instances over once all their operations are done. A wait that times out returns
    // earlier, and the pools are then not filled.
    effects.OnEffectGOPreloaded(instances);
    return true;
}

// Sets up one shooter and a filled pool, times the full path in the state loop, then replays the
// same number of shots against the effect manager alone. Google Benchmark may call this function
// several times with different iteration counts, so the singletons changed here are put back at
// the end.
void PooledSpawnBullet(benchmark::State& state) {
    const bench::TableFiles files = Tables();
    bench::WithPackage(
        state, "bullet-pool", WriteContent, [](eng::TypeRegistry&) {},
        [&](eng::Engine& engine, auto& package) {
            engine.Assets().SetDefaultPackage(package);
            auto& data = Q::GameDataMgr::Instance();
            // The loader captures `files` by reference, which works because `files` is declared
            // outside the callback. A table that `Tables` did not write gets a single zero byte
            // instead of no data.
            data.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& f) {
                auto it = files.find(f);
                return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                              : it->second);
            });
            // The roster first: the pools are made for the seated roles and camps.
            auto& room = data.MRoomData();
            room.AddPlayer(1, 1001001, 0, 1, {}, Q::CombatCamp::Camp1, "p1");
            room.LocalPlayerId = 1;
            Q::EffectManager::ResetDisposedFlag();
            if (!PreloadEffects(engine)) {
                state.SkipWithError("the bullet pool did not load");
                return;
            }
            auto& match = Q::CombatLogicSingleton::Instance();
            match.playState = Q::GamePlayStateType::Combat;
            match.CurState = Q::CombatSubState::Fighting;
            match.localPlayerId = 1;
            eng::GameObject& root = engine.World().CreateObject("Role1001");
            eng::GameObject& muzzle = engine.World().CreateObject("HP_Shot");
            // With false the muzzle keeps its local pose rather than its world pose. The next line
            // then puts it 1 m up and 0.6 m forward of the shooter.
            muzzle.GetTransform().SetParent(&root.GetTransform(), false);
            muzzle.GetTransform().SetLocalPosition({0.f, 1.f, 0.6f});
            auto& view = root.AddComponent<Q::PlayerView>();
            // Called once the muzzle hangs under the root. The muzzle's name, `HP_Shot`, is the
            // handle point listed in the effect row.
            view.InitEffectHP(root.GetTransform());
            auto system = std::make_shared<Q::CharacterSystem>();
            if (!system->InitSystem(&view, 1, Q::CombatCamp::Camp1, 1,
                                    Q::InputControllerRef(std::make_shared<StandingInput>()),
                                    nullptr)) {
                state.SkipWithError("the shooter could not be set up");
                return;
            }
            view.SetSystem(system);
            // The system is registered under 1, the same player id used for the room, the match
            // and `InitSystem`.
            match.mSystems.Set(1, system);
            auto& bullets = Q::BulletManager::Instance();
            bullets.Initialize();
            // Fetched once here, so the lookup is not part of a timed shot. The pointer is used
            // for all shots, which is why the tables are reset last.
            const F::Trajectory* row = system->NormalAtkTrajectory();
            engine.Step();
            // A warm-up batch, so first-use growth is not counted.
            for (int i = 0; i < kBatch; ++i)
                bullets.SpawnBullet(&view, {0.f, 0.f, 1.f}, 0.7f, 8.f, row, 10);
            // Returns the 32 warm-up bullets, so the timed loop does not start with a third of the
            // pool in use.
            FlyOut(engine, bullets);

            using Clock = std::chrono::steady_clock;
            Clock::duration ours{};
            long long allocations = 0;
            long long shots = 0;
            int misses = 0;
            // The loop's own timer also covers `FlyOut`, so the benchmark's standard time column
            // is larger than the cost of a shot. `ours_ns` holds the cost of the spawn call by
            // itself.
            for (auto _ : state) {
                const int before = bullets.Spawned();
                // The counter is read outside the two clock readings, so the atomic loads do not
                // add to the measured time.
                const long long allocBefore = gAllocations.load(std::memory_order_relaxed);
                const auto t0 = Clock::now();
                bullets.SpawnBullet(&view, {0.f, 0.f, 1.f}, 0.7f, 8.f, row, 10);
                ours += Clock::now() - t0;
                allocations += gAllocations.load(std::memory_order_relaxed) - allocBefore;
                // `Spawned()` standing still across the call means that the shot produced no
                // bullet.
                misses += bullets.Spawned() == before ? 1 : 0;
                // Counting first makes the flush fall after shots 32, 64 and so on, rather than
                // before the first shot.
                if (++shots % kBatch == 0) {
                    FlyOut(engine, bullets);
                }
            }
            // Clears the unfinished batch. After 70 shots, flushes ran at 32 and 64, and the last
            // 6 bullets go back here, so the raw pass starts with them in the pool.
            FlyOut(engine, bullets);

            // The effect manager alone: the same pool, the same muzzle, a callback that only
            // keeps the bullet to hand it back after the batch.
            Q::KpBulletLogicAgent* taken[kBatch] = {};
            int held = 0;
            // Built once before the loop, so making the callback object is not charged to the raw
            // shots.
            const Q::EffectManager::BulletCallback keep = [&taken,
                                                           &held](Q::KpBulletLogicAgent* bullet) {
                if (held < kBatch)
                    taken[held++] = bullet;
            };
            auto& effects = Q::EffectManager::Instance();
            eng::Transform* bulletRoot = bullets.BulletRootTransform();
            Clock::duration raw{};
            long long rawAllocations = 0;
            int rawMisses = 0;
            for (long long i = 0; i < shots; ++i) {
                const long long allocBefore = gAllocations.load(std::memory_order_relaxed);
                const auto t0 = Clock::now();
                const bool shown = effects.TryShowBulletFromPool("bb", &view, bulletRoot,
                                                                 &muzzle.GetTransform(), keep);
                raw += Clock::now() - t0;
                rawAllocations += gAllocations.load(std::memory_order_relaxed) - allocBefore;
                rawMisses += shown ? 0 : 1;
                // Flushes on a full batch and also on the last shot, so a remainder smaller than
                // 32 is returned too. Misses do not raise `held`, so a batch with misses takes
                // more than 32 tries to fill.
                if (held == kBatch || i + 1 == shots) {
                    for (int k = 0; k < held; ++k) {
                        // The bullet manager did not launch these bullets, so the benchmark does
                        // the hand-back itself: reset the bullet first, then recycle it by its
                        // `Guid`.
                        taken[k]->ResetToPoolStash();
                        effects.RecycleEffect(taken[k]->Guid);
                    }
                    held = 0;
                    effects.OnUpdate();
                    engine.Step();
                }
            }
            // At least 1, so the divisions below hold up even if no shot ran.
            const double n = static_cast<double>(shots > 0 ? shots : 1);
            const double oursNs = std::chrono::duration<double, std::nano>(ours).count() / n;
            const double rawNs = std::chrono::duration<double, std::nano>(raw).count() / n;
            state.counters["ours_ns"] = oursNs;
            state.counters["raw_ns"] = rawNs;
            // For example, 1500 ns for ours against 1000 ns raw gives 1.5.
            state.counters["ratio"] = rawNs > 0.0 ? oursNs / rawNs : 0.0;
            state.counters["allocs_per_shot"] = static_cast<double>(allocations) / n;
            state.counters["raw_allocs_per_shot"] = static_cast<double>(rawAllocations) / n;
            // A total over both passes, not a mean. Any value above 0 means that some timed calls
            // yielded no bullet, so the averages mix two kinds of shot.
            state.counters["pool_misses"] = misses + rawMisses;

            // The bullet manager, the system and the match's registry let go first, the effect
            // manager follows, and the config tables go last because the others were set up from
            // them.
            bullets.Release();
            system->Dispose();
            match.mSystems.clear();
            Q::EffectManager::Instance().Release();
            // `Release` is followed by the same reset as in the set-up, so another run of this
            // function can use the effect manager again.
            Q::EffectManager::ResetDisposedFlag();
            data.ConfigTables.reset();
        });
}
BENCHMARK(PooledSpawnBullet);

}  // namespace
