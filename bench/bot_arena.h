// A splash match's six fighters on a 40-m floor with its navigation mesh, for the bots'
// benchmarks: seat 4 is a real splash bot (camp 2) at the origin, seats 1-3 its opponents 6 to
// 7 m away, seats 5 and 6 its team-mates; a patrol layout of four areas; a seeded random
// source. Nothing is stepped after set-up, so every call sees the same world.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/NormalAtkType.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "bench/arena_support.h"
#include "bench/bench_support.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"
#include "tools/tablec/table_access.h"

namespace bot_bench {

namespace Q = Marrowfen::Quillory;
namespace F = cfg::Ferrowick;

constexpr int kBotSeat = 4;
constexpr int kPersonality = 50;

using bench::Blank;
using bench::PutRows;
using bench::StandingInput;

// The splash bot with its timers in the benchmark's hands.
class TimedBot : public Q::AIInputController {
public:
    // No timer fires in the next frame step.
    void HoldTimers() {
        mMStateTimeDelta = -1e9f;
        mMoveCheckDeltaTime = 1e9f;
        mLockTargetTime = 1e9f;
        mPursuitTime = 1e9f;
        mDiveCheckTime = 0.f;
        mSkillCheckTime = 1e9f;
    }
    // Every timer fires in the next frame step: the state is re-evaluated (patrol to standoff),
    // the standoff position searched, the target chosen, the pursuit and the dive checked.
    void FireTimers() {
        mCurState = AICombatState::Patrol;
        mMStateTimeDelta = 1.f;
        mMoveCheckDeltaTime = -1.f;
        mLockTargetTime = -1.f;
        mPursuitTime = -1.f;
        mDiveCheckTime = 1e-6f;
        mSkillCheckTime = -1.f;
    }
    void Lock(const std::shared_ptr<Q::CharacterSystem>& target) { mTargetCharacter = target; }
    glm::vec3 Patrol(glm::vec3& position) {
        return NextPatrolPoint(position, glm::vec3(0.f), 1000.f) ? position : glm::vec3(0.f);
    }
};

// One 32-bit linear congruential source, so the searches draw the same values every run.
struct SeededRandom {
    std::uint32_t state = 12345u;
    std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    SeededRandom() {
        Q::ProfileServices::SetRandom(
            [this](int a, int b) {
                return b > a ? a + static_cast<int>(Next() % static_cast<std::uint32_t>(b - a)) : a;
            },
            [this](float a, float b) {
                return a + (b - a) * static_cast<float>(Next() >> 8) / 16777216.f;
            });
    }
    ~SeededRandom() { Q::ProfileServices::SetRandom(nullptr, nullptr); }
    SeededRandom(const SeededRandom&) = delete;
    SeededRandom& operator=(const SeededRandom&) = delete;
};

// Where the six seats stand: the bot at the origin, its opponents ahead, its team-mates behind.
inline const glm::vec3 kSeats[6] = {{0.f, 0.f, 6.f}, {4.f, 0.f, 5.f},   {-5.f, 0.f, 4.5f},
                                    {0.f, 0.f, 0.f}, {-3.f, 0.f, -4.f}, {3.f, 0.f, -4.f}};

struct BotArena {
    bench::BenchEngine bench;
    SeededRandom random;
    std::vector<std::shared_ptr<Q::CharacterSystem>> fighters;
    TimedBot* bot = nullptr;
    eng::Transform* floor = nullptr;
    // False when a fighter could not be set up (the benchmark then reports an error).
    bool built = true;

    BotArena() {
        InstallTables();
        auto& room = Q::GameDataMgr::Instance().MRoomData();
        auto& controller = Q::CombatLogicSingleton::Instance();
        controller.playState = Q::GamePlayStateType::Combat;
        eng::World& world = bench.engine->World();
        eng::GameObject& ground = world.CreateObject("Floor");
        ground.SetLayer(6);
        ground.AddComponent<eng::MeshCollider>().SetMesh(
            std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("Floor", 40, 40, 40, 40)));
        floor = &ground.GetTransform();
        world.CreateObject("Navigation").AddComponent<eng::NavSurface>().EnsureBuilt();
        BuildPatrolLayout(world);
        const auto* personality =
            Q::GameDataMgr::Instance().ConfigTables->TbAICharacter().GetOrDefault(kPersonality);
        for (int id = 1; id <= 6; ++id) {
            const int role = 1000 + id;
            const auto camp = id <= 3 ? Q::CombatCamp::Camp1 : Q::CombatCamp::Camp2;
            room.AddPlayer(id, role * 1000 + 1, id == kBotSeat ? kPersonality : 0, 1, {}, camp,
                           "p" + std::to_string(id));
            eng::GameObject& root = world.CreateObject("Role" + std::to_string(role));
            root.SetLayer(id == 1 ? Q::StaticValue::LAYER_MAINPLAYER
                                  : Q::StaticValue::LAYER_ENEMYPLAYER);
            root.GetTransform().SetPosition(kSeats[id - 1]);
            auto& view = root.AddComponent<Q::PlayerView>();
            Q::InputControllerRef input(std::make_shared<StandingInput>());
            if (id == kBotSeat) {
                root.AddComponent<eng::NavAgent>();
                bot = &root.AddComponent<TimedBot>();
                bot->SetAIInfo(personality);
                input = Q::InputControllerRef(bot);
            }
            auto system = std::make_shared<Q::CharacterSystem>();
            if (!system->InitSystem(&view, id, camp, 1, input,
                                    id == kBotSeat ? personality : nullptr))
                built = false;
            view.SetSystem(system);
            controller.mSystems.Set(id, system);
            fighters.push_back(system);
            // Every opponent runs, so the pursuit has someone to follow.
            if (id <= 3)
                system->SetEscape(true);
        }
        bench.engine->Step();
    }
    ~BotArena() {
        for (auto& f : fighters)
            f->Dispose();
        fighters.clear();
        Q::CombatLogicSingleton::Instance().mSystems.clear();
        Q::GameDataMgr::Instance().ConfigTables.reset();
    }
    BotArena(const BotArena&) = delete;
    BotArena& operator=(const BotArena&) = delete;

    Q::CharacterSystem& Self() { return *fighters[kBotSeat - 1]; }

    // Four areas of three points each, 8 m out along the diagonals.
    static void BuildPatrolLayout(eng::World& world) {
        auto& root = world.CreateObject("PatrolPoints");
        root.SetActive(false);
        for (const glm::vec3 c : {glm::vec3(8.f, 0.f, 8.f), glm::vec3(-8.f, 0.f, 8.f),
                                  glm::vec3(-8.f, 0.f, -8.f), glm::vec3(8.f, 0.f, -8.f)}) {
            auto& area = world.CreateObject("Area");
            area.GetTransform().SetParent(&root.GetTransform());
            world.CreateObject("Anchor").GetTransform().SetParent(&area.GetTransform());
            for (int i = 0; i < 3; ++i) {
                auto& point = world.CreateObject("Point");
                point.GetTransform().SetParent(&area.GetTransform());
                point.GetTransform().SetPosition(c + glm::vec3(static_cast<float>(i) - 1.f, 0, 0));
            }
        }
        root.AddComponent<Q::PatrolPointManager>();
        root.SetActive(true);
    }

    // Roles 1001-1006 standing off at 2 to 4 m, and one personality that stands off while any
    // enemy is within 10 m and checks its dives and skill.
    static void InstallTables() {
        std::vector<F::Role> roles;
        std::vector<F::RoleLevel> levels;
        std::vector<F::Skill> skills;
        std::vector<F::Trajectory> trajectories;
        for (int role = 1001; role <= 1006; ++role) {
            auto r = Blank<F::Role>();
            r.Id = role;
            r.NormalAtkId = role * 10 + 1;
            r.Skill = role * 10 + 2;
            r.NormalAtkType = F::NormalAtkType::AutoShot;
            for (int k = 1; k <= 2; ++k) {
                auto s = Blank<F::Skill>();
                s.Id = role * 10 + k;
                s.SkillType = F::SkillType::ShotBullet;
                s.Param1 = role * 10 + k;
                s.Damagemultipler = 10000;
                s.Cd = 5.f;
                skills.push_back(s);
                auto t = Blank<F::Trajectory>();
                t.Id = role * 10 + k;
                t.HoriDist = 8.f;
                trajectories.push_back(t);
            }
            r.AISkillDistance = 8.f;
            r.AIStandoffMinDistance = 2.f;
            r.AIStandoffMaxDistance = 4.f;
            roles.push_back(r);
            auto l = Blank<F::RoleLevel>();
            l.Id = role * 1000 + 1;
            l.RoleId = role;
            l.Level = 1;
            l.MaxHp = 1000;
            l.Atk = 100;
            l.NormalMoveSpeed = 5.f;
            levels.push_back(l);
        }
        auto ai = Blank<F::AICharacter>();
        ai.Id = kPersonality;
        ai.AIViewDistance = 10.f;
        ai.AimAccuracy = {-5.f, 5.f};
        ai.LockTargetInterval = 2.f;
        ai.LockMinHpTargetRate = 5000;
        ai.SkillRate = 0;
        ai.SkillCheckInterval = 1.f;
        ai.DiveCheckInterval = 1.f;
        ai.StrickBackRate = 10000;
        ai.PursuitRate = 10000;
        ai.EscapeCondition = {"PHPP<2000#EN5>2"};
        ai.EscapeExitCondition = {"PHPP>5000"};
        ai.EscapeDiveCondition = {"PHPP<3000"};
        ai.StandoffCondition = {"EN10>0"};
        ai.StandoffSkillCondintion = {"EN5>0#SDN>0"};
        ai.StandoffDiveCondition = {"PHPP<3000#EN5>1", "NED>8"};
        ai.PatrolDiveCondition = {"PHPP<5000#VEN<1"};
        std::map<std::string, std::vector<std::uint8_t>> files;
        PutRows(files, "ferrowick_tbrole", roles);
        PutRows(files, "ferrowick_tbrolelevel", levels);
        PutRows(files, "ferrowick_tbskill", skills);
        PutRows(files, "ferrowick_tbtrajectory", trajectories);
        PutRows(files, "ferrowick_tbaicharacter", std::vector<F::AICharacter>{ai});
        Q::GameDataMgr::Instance().ConfigTables =
            std::make_unique<const cfg::Tables>([&files](const std::string& file) {
                auto it = files.find(file);
                return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                              : it->second);
            });
    }
};

}  // namespace bot_bench
