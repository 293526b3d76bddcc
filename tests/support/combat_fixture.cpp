/*
 * Sets up small combat scenes for tests out of made-up table rows and generated role templates.
 * The constructor fills the rows, which a test may change before InstallTables packs them into the
 * game's configuration. Seat then enters players in the room data, and Build makes a fighter from
 * the seat's role, camp and AI row, so it comes after both. Record collects combat events as text
 * in heard. Much of the state lives in singletons, so the destructor has to clear what the fixture
 * left there.
 */
#include "tests/support/combat_fixture.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Effect/register_effect_types.h"
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"
#include "Other/GameConfig.h"
#include "SDK/Event/EventCenter.h"
#include "engine/anim/animator.h"
#include "engine/anim/register_anim_types.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/json_text.h"
#include "engine/assets/object_tree.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/register_nav_types.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"
#include "engine/physics/mesh_io.h"
#include "tools/tablec/table_access.h"

namespace combat_test {

namespace Q = Marrowfen::Quillory;
namespace CE = Marrowfen::Quillory::CombatEventDefine;

namespace {

constexpr int kFloorLayer = 6;
constexpr int kWallLayer = 26;

// Packs rows with the count first, then each row's fields in the order VisitFields hands them out.
// An empty vector still gives a file, holding just the count.
template <class Row>
void Put(std::map<std::string, std::vector<std::uint8_t>>& files, const std::string& file,
         const std::vector<Row>& rows) {
    cfg::TableByteWriter w;
    w.WriteSize(static_cast<std::int32_t>(rows.size()));
    for (const auto& row : rows)
        row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
    files[file] = w.Take();
}

// An event without arguments is recorded by its bare name, one with them as "ShowHpBar(true)";
// Heard compares against this exact text.
std::string Joined(const char* name, const std::string& args) {
    return args.empty() ? std::string(name) : fmt::format("{}({})", name, args);
}

}  // namespace

// The position and rotation are dropped: the call is counted and, with a journal attached, noted
// by name, so a test can check its order.
void ScriptedController::DisableController(glm::vec3, glm::quat) {
    ++disables;
    if (journal != nullptr)
        journal->push_back("DisableController");
}

void ScriptedController::EnableController() {
    ++enables;
    if (journal != nullptr)
        journal->push_back("EnableController");
}

CombatTest::CombatTest() {
    Q::RegisterGameModeTypes(engine().Types());
    // What the generated role and skin templates are made of.
    eng::RegisterPhysicsTypes(engine().Types());
    eng::RegisterNavTypes(engine().Types());
    eng::RegisterAnimTypes(engine().Types());
    eng::RegisterMeshAssetLoader();
    Q::RegisterEffectTypes(engine().Types());
    Q::StaticValue::InitAnimatorStringToHash();
    // The effect manager outlives a test. Resetting the flag on both sides of Release leaves it
    // clear for this test, whatever state the last one or Release itself left it in.
    Q::EffectManager::ResetDisposedFlag();
    Q::EffectManager::Instance().Release();
    Q::EffectManager::ResetDisposedFlag();
    // Replaces chance with queues. The two functions capture this fixture, so the destructor must
    // take them out again.
    Q::ProfileServices::SetRandom(
        [this](int a, int) {
            // With nothing queued the answer is the low end of the range; a queued number is
            // returned as it is, even outside the range.
            if (scriptedInts.empty())
                return a;
            const int v = scriptedInts.front();
            scriptedInts.pop_front();
            return v;
        },
        [this](float a, float b) {
            // Each range asked for is noted before the answer is chosen, so floatRanges lists
            // calls with and without a scripted number.
            floatRanges.emplace_back(a, b);
            if (scriptedFloats.empty())
                return a;
            const float v = scriptedFloats.front();
            scriptedFloats.pop_front();
            return v;
        });
    // Six roles whose ids link up by arithmetic: role 1003 has level row 1003001, normal attack
    // 10031 and skill 10032.
    for (int role = 1001; role <= 1006; ++role) {
        auto r = Blank<F::Role>();
        r.Id = role;
        r.NormalAtkId = role * 10 + 1;
        r.Skill = role * 10 + 2;
        r.CombatSkinScale = 1.f;
        r.AutoLockDist = 6.f;
        r.AutoLockAngle = 30.f;
        r.SkillAutoLockDist = 8.f;
        r.SkillAutoLockAngle = 40.f;
        roles.push_back(r);
        auto l = Blank<F::RoleLevel>();
        l.Id = role * 1000 + 1;
        l.RoleId = role;
        l.Level = 1;
        l.MaxHp = 1000;
        l.Atk = 100;
        l.AtkSpeed = 4;
        l.NormalMoveSpeed = 5.f;
        l.DiveMoveSpeed = 8.f;
        l.SkillMoveSpeed = 3.f;
        l.DiveCureSpeed = 50.f;
        levels.push_back(l);
        for (int k = 1; k <= 2; ++k) {
            auto s = Blank<F::Skill>();
            s.Id = role * 10 + k;
            s.SkillType = F::SkillType::ShotBullet;
            // Param1 equals the Id of the trajectory row made below, so both are 10031 for the
            // first skill of role 1003.
            s.Param1 = role * 10 + k;
            s.Damagemultipler = 15000;
            s.PaintMin = 0.5f;
            s.PaintMax = 1.0f;
            skills.push_back(s);
            auto t = Blank<F::Trajectory>();
            t.Id = role * 10 + k;
            t.HoriDist = 8.f;
            trajectories.push_back(t);
        }
    }
}

CombatTest::~CombatTest() {
    // These events are cleared by id; the delegates Listen added capture this fixture and must not
    // outlive it.
    if (recording_) {
        auto& events = GameBase::EventCenter::Instance();
        events.RemoveAllListener(Q::EventId::BreakRole03Skill);
        events.RemoveAllListener(Q::EventId::ForbidCombatOperation);
        events.RemoveAllListener(Q::EventId::ShowBornEffect);
    }
    group_.RemoveAllListener();
    Q::ProfileServices::SetRandom(nullptr, nullptr);
    Q::EffectManager::ResetDisposedFlag();
    Q::EffectManager::Instance().Release();
    Q::EffectManager::ResetDisposedFlag();
}

// Points into the roles vector, or is null for an unknown id. The pointer lasts until a row is
// added, and changes made through it count only from the next InstallTables.
F::Role* CombatTest::Role(int id) {
    for (auto& r : roles)
        if (r.Id == id)
            return &r;
    return nullptr;
}

F::RoleLevel* CombatTest::Level(int id) {
    for (auto& r : levels)
        if (r.Id == id)
            return &r;
    return nullptr;
}

F::Skill* CombatTest::SkillRow(int id) {
    for (auto& r : skills)
        if (r.Id == id)
            return &r;
    return nullptr;
}

F::Buff& CombatTest::AddBuff(int id, int attributeId, int value, int percent, float delay,
                             float time) {
    auto b = Blank<F::Buff>();
    b.Id = id;
    b.AttributeId = attributeId;
    b.ChangeValue = value;
    b.ChangePercentage = percent;
    b.Delay = delay;
    b.Time = time;
    buffs.push_back(b);
    return buffs.back();
}

// Sends the rows through the byte format the game's tables read instead of handing them over
// directly, so the tables hold copies: later changes to the rows need another call.
void CombatTest::InstallTables() {
    std::map<std::string, std::vector<std::uint8_t>> files;
    Put(files, "ferrowick_tbrole", roles);
    Put(files, "ferrowick_tbrolelevel", levels);
    Put(files, "ferrowick_tbskill", skills);
    Put(files, "ferrowick_tbtrajectory", trajectories);
    Put(files, "ferrowick_tbbuff", buffs);
    Put(files, "ferrowick_tbcombatitem", combatItems);
    Put(files, "ferrowick_tbgameconfig", gameConfigs);
    Put(files, "ferrowick_tbaicharacter", aiCharacters);
    Put(files, "ferrowick_tbeffect", effects);
    auto& data = Q::GameDataMgr::Instance();
    // A table that has no rows of its own here is read from one zero byte, in the place where Put
    // writes the row count.
    data.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& file) {
        auto it = files.find(file);
        return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0} : it->second);
    });
    auto config = std::make_shared<::GameConfig>();
    // Nine colours for the indexes 0 to 8, with red at a tenth of the index, so 0.3 tells a test
    // that entry 3 was used.
    for (int i = 0; i < 9; ++i)
        config->CampColorAry.push_back(eng::Color{i / 10.f, 0.f, 0.f, 1.f});
    config->CampFGColorAry = config->CampColorAry;
    data.GameConfig = config;
}

// Puts the effect manager through its preloading with one particle template per name. The steps
// depend on each other: files, package, loading, instances, and only then the instances handed
// back to the manager.
void CombatTest::PrepareEffects(const std::vector<std::string>& templates) {
    for (const std::string& name : templates)
        content.Write("Bundles/Effects/" + name + ".template.json",
                      R"({"objects": [{"id": 1, "name": ")" + name +
                          R"(", "components": [{"id": 2, "type": "eng.ParticleSystem"}]}]})");
    BuildContent();
    eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
    auto& effectsMgr = Q::EffectManager::Instance();
    effectsMgr.InitializeNew(true);
    eng::CancellationSource cts;
    std::vector<Q::WeightedLoadHandle> loads;
    std::vector<Q::WeightedInstantiate> instances;
    for (auto& t : effectsMgr.GetPreloadEffectsList(loads, 1.f, cts.Token()))
        t.Forget();
    // A failed assertion here returns from this function only, and the caller's test goes on.
    for (auto& l : loads)
        ASSERT_TRUE(StepUntilDone(l.handle));
    for (auto& t : effectsMgr.GetInstantiateAsyncList(loads, instances, 1.f, cts.Token()))
        t.Forget();
    for (auto& i : instances)
        ASSERT_TRUE(StepUntilDone(i.operation));
    effectsMgr.OnEffectGOPreloaded(instances);
}

void CombatTest::BuildArena() {
    eng::GameObject& floor = world().CreateObject("Floor");
    floor.SetLayer(kFloorLayer);
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("Floor", 20, 20, 20, 20));
    floor.AddComponent<eng::MeshCollider>().SetMesh(mesh);
    eng::GameObject& wall = world().CreateObject("Wall");
    wall.SetLayer(kWallLayer);
    // A unit box placed and scaled like this covers x 5 to 6, y 0 to 2 and z -3 to 3.
    wall.GetTransform().SetPosition({5.5f, 1.f, 0.f});
    wall.GetTransform().SetLocalScale({1.f, 2.f, 6.f});
    wall.AddComponent<eng::BoxCollider>();
    world().CreateObject("Navigation").AddComponent<eng::NavSurface>();
    Step();
}

// Copies the local player id as the room has it now; Seat updates the copy if the singleton is
// already alive, so either may come first.
Q::CombatLogicSingleton& CombatTest::Controller(GamePlayStateType mode) {
    auto& controller = Q::CombatLogicSingleton::Instance();
    controller.playState = mode;
    controller.localPlayerId = Q::GameDataMgr::Instance().MRoomData().LocalPlayerId;
    Q::BulletManager::Instance().Initialize();
    return controller;
}

void CombatTest::Seat(int playerId, int roleId, CombatCamp camp, bool local, int factor, int aiId) {
    auto& room = Q::GameDataMgr::Instance().MRoomData();
    // The seat is stored by level row, not role: role 1003 at level 1 becomes 1003001, the id the
    // constructor gave that row.
    room.AddPlayer(playerId, roleId * 1000 + 1, aiId, factor, {}, camp,
                   "p" + std::to_string(playerId));
    // Zero means that no local player is set yet. The first local seat takes the place and later
    // ones do not change it.
    if (local && room.LocalPlayerId == 0)
        room.LocalPlayerId = playerId;
    if (Q::CombatLogicSingleton::isInstanceAlive())
        Q::CombatLogicSingleton::Instance().localPlayerId = room.LocalPlayerId;
}

// Makes the player's fighter: root and body from templates, a controller, then the character
// system that joins them. Callers learn through ok whether InitSystem succeeded; the Fighter is
// stored and returned either way.
Fighter& CombatTest::Build(int playerId, glm::vec3 spawn, bool* ok) {
    Fighter f;
    f.id = playerId;
    auto& room = Q::GameDataMgr::Instance().MRoomData();
    // Undoes the packing done by Seat: 1003001 / 1000 is 1003.
    const int roleId = room.GetRoleLevelConfiId(playerId) / 1000;
    // The role's template and its first outfit's body, as the generator writes them; a role
    // the tables do not ship (a test's own row) borrows the first role's.
    const int shape = std::filesystem::exists(GeneratedRolesDir() /
                                              ("Role" + std::to_string(roleId) + ".template.json"))
                          ? roleId
                          : 1001;
    eng::GameObject& root =
        Generated("Role" + std::to_string(shape) + ".template.json", nullptr, spawn);
    auto& view = *root.GetComponent<Q::PlayerView>();
    f.view = &view;
    f.mover = root.GetComponent<eng::CharacterMover>();
    f.agent = root.GetComponent<eng::NavAgent>();
    f.headBar = view.headBar.Get();
    eng::GameObject& body = Generated(
        "Skins/Pfb_SkinC" + std::to_string(shape) + "0_1.template.json", &root.GetTransform());
    body.GetTransform().SetLocalPosition(glm::vec3(0.f));
    f.animator = body.GetComponent<eng::Animator>();
    view.playerAnimator = eng::Ref<eng::Animator>(f.animator);
    view.roleSingleView = eng::Ref<eng::GameObject>(&body);
    view.MBormPos = spawn;
    view.MBornRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    view.InitEffectHP(root.GetTransform());
    // Everyone but the local player goes on the enemy layer, whatever the camp.
    root.SetLayer(room.LocalPlayerId == playerId ? Q::StaticValue::LAYER_MAINPLAYER
                                                 : Q::StaticValue::LAYER_ENEMYPLAYER);

    // Controllers are tried in order: a component from componentControllerFor, then controllerFor,
    // then a ScriptedController. f.controller is set only in that last case.
    Q::InputControllerRef component =
        componentControllerFor ? componentControllerFor(playerId, view) : Q::InputControllerRef();
    std::shared_ptr<Q::IInputController> controller =
        controllerFor && !component ? controllerFor(playerId) : nullptr;
    if (controller == nullptr && !component) {
        f.controller = std::make_shared<ScriptedController>();
        controller = f.controller;
    }
    f.system = std::make_shared<CharacterSystem>();
    const Q::RoomInfo* info = room.Find(playerId);
    // A player without a seat gets camp None, factor 1 and no AI row; an AIId of 0 also means no
    // AI row.
    const bool built = f.system->InitSystem(
        &view, playerId, info != nullptr ? info->Camp : CombatCamp::None,
        info != nullptr ? info->FactorId : 1,
        component ? component : Q::InputControllerRef(std::move(controller)),
        info != nullptr && info->AIId != 0
            ? Q::GameDataMgr::Instance().ConfigTables->TbAICharacter().GetOrDefault(info->AIId)
            : nullptr);
    if (ok != nullptr)
        *ok = built;
    // The view gets the system before StartBorn runs; after a failed InitSystem it is neither born
    // nor entered in mSystems.
    if (built) {
        view.SetSystem(f.system);
        f.system->StartBorn();
        // The view steps its fighter once per frame from here on.
        if (Q::CombatLogicSingleton::isInstanceAlive()) {
            auto& systems = Q::CombatLogicSingleton::Instance().mSystems;
            if (!systems.Contains(playerId))
                systems.Set(playerId, f.system);
        }
    }
    seatOrder_.push_back(playerId);
    // The reference is to the stored copy; building the same id again overwrites it.
    return fighters_[playerId] = f;
}

// Finds a generated asset by address, loads it and keeps it. Loading calls back into this method
// for the assets a file refers to, so a graph brings in its clips, which are cached before the
// graph itself. Null, with a test failure, when nothing matches or the load fails.
const eng::AssetObject* CombatTest::GeneratedAsset(const std::string& address) {
    if (auto it = generatedAssets_.find(address); it != generatedAssets_.end())
        return &it->second;
    // The generated assets a template names: meshes, graphs and the clips graphs name.
    static constexpr std::pair<const char*, const char*> kKinds[] = {
        {".mesh.json", "mesh"}, {".animclip.json", "animclip"}, {".animgraph.json", "animgraph"}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GeneratedRolesDir())) {
        const std::string name = entry.path().filename().string();
        // The whole file name has to match, so "Run" finds Run.animclip.json but not
        // FastRun.animclip.json; the suffix that matched decides the kind.
        for (const auto& [suffix, kind] : kKinds) {
            if (name != address + suffix)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            eng::AssetObject object;
            std::string error;
            const bool loaded = eng::LoadAssetObject(
                kind, address, bytes.str(), &object, &error,
                [this](const std::string& other) { return GeneratedAsset(other); });
            if (!loaded) {
                ADD_FAILURE() << entry.path() << ": " << error;
                return nullptr;
            }
            return &generatedAssets_.emplace(address, std::move(object)).first->second;
        }
    }
    ADD_FAILURE() << "no generated asset " << address;
    return nullptr;
}

std::filesystem::path CombatTest::GeneratedRolesDir() {
    return std::filesystem::path(FERROWICK_ROLES_DIR) / "Bundles" / "Roles";
}

// Builds a generated template from its file into the world, under parent if one is given. A file
// that cannot be parsed or built fails the test but still answers a new object of that name, so
// the caller has a valid reference.
eng::GameObject& CombatTest::Generated(const std::string& file, eng::Transform* parent,
                                       glm::vec3 position) {
    const std::filesystem::path path = GeneratedRolesDir() / file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto json = eng::ParseJsonText(text.str(), &error);
    if (!json) {
        ADD_FAILURE() << path << ": " << error;
        return world().CreateObject(file, parent);
    }
    // Placed before it wakes, so its mover and agent start where it stands.
    (*json)["objects"][0]["position"] = {position.x, position.y, position.z};
    eng::ObjectTreeAsset tree(path.string(), std::move(*json));
    eng::TreeResolver resolver;
    // Templates nested inside this one are not looked up; assets are, through GeneratedAsset.
    resolver.templateOf = [](const std::string&) -> std::shared_ptr<const eng::ObjectTreeAsset> {
        return nullptr;
    };
    resolver.assetOf = [this](const std::string& name) -> std::optional<eng::AssetObject> {
        const eng::AssetObject* object = GeneratedAsset(name);
        return object != nullptr ? std::optional<eng::AssetObject>(*object) : std::nullopt;
    };
    eng::TreeBuildResult built = eng::BuildObjectTree(tree, parent, true, resolver);
    if (!built.ok || built.roots.empty()) {
        ADD_FAILURE() << path << ": " << built.error;
        return world().CreateObject(file, parent);
    }
    return *built.roots.front();
}

void CombatTest::Frame(int n) {
    Step(n);
}

// Creates the component on first use. It has to set Instance itself while being added, as the
// return reads it back.
Q::GameAudioMgr& CombatTest::Audio() {
    if (Q::GameAudioMgr::Instance == nullptr)
        world().CreateObject("GameAudioMgr").AddComponent<Q::GameAudioMgr>();
    return *Q::GameAudioMgr::Instance;
}

// A second call does nothing, since listening twice would put each event into heard twice. The
// flag also tells the destructor to clear the events that go by id.
void CombatTest::Record() {
    if (recording_)
        return;
    recording_ = true;
    Listen();
}

// Subscribes to two kinds of events: typed messages through group_, and events by id through the
// EventCenter. Both end in note, which adds one text entry to heard.
void CombatTest::Listen() {
    auto note = [this](const char* name, std::string args = {}) {
        heard.push_back(Joined(name, args));
    };
    auto on = [this, note]<class M>(const char* name, auto describe) {
        group_.Add<M>(eng::Delegate<void(const M&)>(
            this, name, [note, name, describe](const M& m) { note(name, describe(m)); }));
    };
    auto none = [](const auto&) { return std::string(); };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    on.template operator()<CE::StartCombat>("StartCombat", none);
    on.template operator()<CE::ShotJoyPressChanged>(
        "ShotJoyPressChanged", [flag](const auto& m) { return flag(m.MCurPressed); });
    on.template operator()<CE::SkillJoyPressChanged>(
        "SkillJoyPressChanged", [flag](const auto& m) { return flag(m.MCurPressed); });
    on.template operator()<CE::OnAttributeValueChangedByBuff>("OnAttributeValueChangedByBuff",
                                                              none);
    on.template operator()<CE::FireCameraShake>(
        "FireCameraShake", [](const auto& m) { return std::to_string(m.MConfigId); });
    on.template operator()<CE::ShowScreenFrameEft>(
        "ShowScreenFrameEft", [flag](const auto& m) { return flag(m.MIsShow); });
    on.template operator()<CE::ShowScreenSpeedEft>("ShowScreenSpeedEft", [flag](const auto& m) {
        return flag(m.MIsShow) + "," + std::to_string(m.MType);
    });
    on.template operator()<CE::ShowHpBar>("ShowHpBar",
                                          [flag](const auto& m) { return flag(m.MIsShow); });
    on.template operator()<CE::WaitForRevive>(
        "WaitForRevive", [](const auto& m) { return fmt::format("{}", m.MWaitSeconds); });
    // Camps are written as numbers, so p1 of camp 1 beating p2 of camp 2 is heard as
    // "BroadcastKillInfo(p1,p2,1,2)".
    on.template operator()<CE::BroadcastKillInfo>("BroadcastKillInfo", [](const auto& m) {
        return fmt::format("{},{},{},{}", m.MAtkerName, m.MVictimName,
                           static_cast<int>(m.MAtkerCamp), static_cast<int>(m.MVictimCamp));
    });
    // A missing character is written as id 0, so the message is still recorded.
    on.template operator()<CE::OnRoleDead>("OnRoleDead", [](const auto& m) {
        return fmt::format("{},{}", m.MCharacter ? m.MCharacter->MId : 0, m.MRoleConfigId);
    });
    auto& events = GameBase::EventCenter::Instance();
    // These three are recorded as Event72, Event36 and Event80, not under their EventId names, and
    // Heard has to be asked for those, as in "Event36(true)".
    events.AddListener<>(Q::EventId::BreakRole03Skill,
                         eng::Delegate<void()>(this, "Break", [note] { note("Event72"); }));
    events.AddListener<bool>(Q::EventId::ForbidCombatOperation,
                             eng::Delegate<void(bool)>(this, "Forbid", [note](bool b) {
                                 note("Event36", b ? "true" : "false");
                             }));
    events.AddListener<int>(Q::EventId::ShowBornEffect,
                            eng::Delegate<void(int)>(this, "Born", [note](int id) {
                                note("Event80", std::to_string(id));
                            }));
}

// Counts exact matches, arguments included: "ShowHpBar" alone does not find "ShowHpBar(true)".
int CombatTest::Heard(const std::string& entry) const {
    int n = 0;
    for (const auto& h : heard)
        n += h == entry;
    return n;
}

// Unlike Heard, part of the text is enough, and an empty fragment counts each message of the type.
// The cast lets this const method reach logs().
int CombatTest::Logged(eng::LogType type, const std::string& fragment) const {
    int n = 0;
    for (const auto& m : const_cast<CombatTest*>(this)->logs().messages)
        n += m.type == type && m.text.find(fragment) != std::string::npos;
    return n;
}

}  // namespace combat_test
