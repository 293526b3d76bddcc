/*
 * Shows combat effects and bullets by reusing pooled instances, and loads a template at run time
 * when the pool has no idle one. A preparation step fills the name, count and show time tables;
 * the loading stage turns them into template loads, then into instances, which wait in freeDic
 * under their prefab name. A show takes an idle instance, places it, gives it a new id and moves
 * it to runningDic; OnUpdate() counts its time down and returns it to its queue. RecycleEffect()
 * only queues an id for that same step. Loads that finish after Release() are recognised by a life
 * token and dropped.
 */
#include "Hotfix/GameLogic/Effect/EffectManager.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Other/GameConfig.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

// Show times are floats summed frame by frame; a sum that reaches the show time up to rounding
// counts as reached.
constexpr float kExpiryTolerance = 1e-5f;
// World position of the effect root. Idle effects without a bullet agent are parented to it with a
// zero local position, so they are parked here and not where they last played.
const glm::vec3 kEffectRootPosition{1000.f, 1000.f, 1000.f};

// Used for log texts only. A value outside the listed camps falls through the switch and reads as
// "None".
const char* CampName(CombatCamp camp) {
    switch (camp) {
        case CombatCamp::None:
            return "None";
        case CombatCamp::Camp1:
            return "Camp1";
        case CombatCamp::Camp2:
            return "Camp2";
        case CombatCamp::Camp3:
            return "Camp3";
        case CombatCamp::Camp4:
            return "Camp4";
        case CombatCamp::Camp5:
            return "Camp5";
        case CombatCamp::Camp6:
            return "Camp6";
        case CombatCamp::Camp7:
            return "Camp7";
        case CombatCamp::Camp8:
            return "Camp8";
        case CombatCamp::CampMax:
            return "CampMax";
    }
    return "None";
}

// Silent without a running engine and in builds that are not development builds.
void DevLog(const std::string& text) {
    eng::Engine* e = eng::Engine::Current();
    if (e && e->Device().IsDevelopmentBuild())
        eng::LogInfo(text);
}

// The engine is checked before the singleton is touched, so a call made without an engine yields
// null instead of reaching GameDataMgr. The pointer is borrowed: GameDataMgr keeps the tables, and
// callers must handle null.
const cfg::Tables* ConfigTables() {
    if (eng::Engine::Current() == nullptr)
        return nullptr;
    return GameDataMgr::Instance().ConfigTables.get();
}

// A view without a character system counts as CombatCamp::None, which then also becomes part of
// the prefab name for rows that need a camp.
CombatCamp CampOf(const PlayerView& view) {
    return view.mCharacterSystem ? view.mCharacterSystem->MCamp : CombatCamp::None;
}

bool Contains(const std::vector<std::int32_t>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Prefers the stored transform and falls back to the one of the game object. The result is null
// only when both references are empty, so a caller that has already checked MGO gets a usable
// transform.
eng::Transform* TransformOf(const EffectItem& item) {
    if (eng::Transform* t = item.MTransform.Get())
        return t;
    if (eng::GameObject* go = item.MGO.Get())
        return &go->GetTransform();
    return nullptr;
}

// Clears position and rotation relative to the parent but leaves scale alone; callers that need
// unit scale set it themselves.
void ResetLocalPose(eng::Transform& t) {
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

// Builds the record for an instance with its full time left. The record is in neither the pool nor
// runningDic yet: the caller must follow with PutIdle() or Register(). A show time of 0 makes an
// item that OnUpdate() never expires.
std::shared_ptr<EffectItem> NewItem(const std::string& prefabName, float showTime,
                                    eng::GameObject& go) {
    auto item = std::make_shared<EffectItem>();
    item->MPrefabName = prefabName;
    item->MMaxTime = item->MCurTime = showTime;
    item->MGO = &go;
    item->MTransform = &go.GetTransform();
    item->MBulletAgent = go.GetComponentInChildren<KpBulletLogicAgent>(true);
    return item;
}

// An instance of a loaded template under the parent; null when none came or the manager was
// released meanwhile (a late instance is destroyed then, as no pool will take it back).
eng::Task<eng::GameObject*> InstantiateWhileAlive(std::shared_ptr<eng::AssetHandle> handle,
                                                  eng::Transform* parent, std::weak_ptr<int> life) {
    // The operation is held in a local because its result is read after the wait. The life token
    // is looked at only then, since the manager can be released while the routine is suspended.
    auto op = handle->InstantiateAsync(parent, true);
    auto wait = eng::AwaitOperation(op);
    co_await std::move(wait);
    eng::GameObject* go = op->Result();
    if (life.expired()) {
        if (go != nullptr)
            eng::Destroy(*go);
        co_return nullptr;
    }
    co_return go;
}

}  // namespace

EffectManager::EffectManager() {
    _handlePointScratch.reserve(16);
}

// ---------------------------------------------------------------------------------------------
// Preparation

void EffectManager::CreateContainers() {
    // A preparation over a prepared manager starts clean: what the old containers held goes
    // with them, so nothing is left running that no pool will ever take back.
    for (auto& [id, item] : runningDic)
        if (eng::GameObject* go = item->MGO.Get())
            eng::Destroy(*go);
    // Destroying the root also takes the idle effects parked under it, so their records in freeDic
    // are dropped right after.
    if (eng::Transform* old = EffectRootTr.Get())
        eng::Destroy(old->GetObject());
    runningDic.clear();
    freeDic.clear();
    mEffectNameDic.clear();
    // Only the lookup by name is dropped. The handles of run-time loads stay listed in
    // runtimeHandles_, so Release() can still free them.
    _prefabCache.clear();
    preloadDic.clear();
    hasPreloadTable_ = false;
    effectMaxShowTimeDic.clear();
    mTobeRecycleGuidList.clear();
    mTobeRecycleGuidList.reserve(64);
    EffectRootTr = nullptr;
    // Without an engine the maps are still reset and the manager counts as prepared, but
    // EffectRootTr stays null; later uses of the root have to allow for that.
    if (eng::Engine* e = eng::Engine::Current()) {
        eng::GameObject& root = e->World().CreateObject("EffectRoot");
        root.GetTransform().SetPosition(kEffectRootPosition);
        EffectRootTr = &root.GetTransform();
    }
    // From here on WarnIfNotPrepared() lets shows through and OnUpdate() does its work.
    containersReady_ = true;
}

// Prepares the manager once. A call after loading is over just fires the ready callback, and a
// call during preloading does nothing, so the containers are not rebuilt under a running load.
// With the scan, the preload tables are filled from the whole effect table; without it they stay
// empty and each template is loaded when a show first misses the pool.
void EffectManager::InitializeNew(bool scanFullEffectTable) {
    if (mPreloadState == EffecPreloadState::LoadOver) {
        if (mProloadedCallback)
            mProloadedCallback();
        return;
    }
    if (mPreloadState == EffecPreloadState::Preloading)
        return;
    mPreloadState = EffecPreloadState::Preloading;
    CreateContainers();
    if (scanFullEffectTable) {
        BuildFullTable();
        return;
    }
    effectMaxShowTimeDic.clear();
    mPreloadState = EffecPreloadState::LoadOver;
    eng::LogInfo("[EffectManager] Runtime-only init (skip TbEffect scan).");
}

// Sums counts per prefab name, so two rows that share a prefab end up as one template with a
// combined count. The list keeps first-seen order, which is also the order in which the templates
// are requested.
void EffectManager::AddPreloadCount(const std::string& name, int count) {
    for (auto& [key, value] : preloadDic) {
        if (key == name) {
            value += count;
            return;
        }
    }
    preloadDic.emplace_back(name, count);
}

// Counts instances per player in the room: a row with Preloadnum 2 that suits three players adds 2
// three times. If it needs no camp, that is 6 instances of one prefab; if it needs a camp and the
// players are in three different camps, it is 2 instances of each of three prefabs.
void EffectManager::BuildFullTable() {
    preloadDic.clear();
    hasPreloadTable_ = true;
    effectMaxShowTimeDic.clear();
    const cfg::Tables* tables = ConfigTables();
    if (tables == nullptr)
        return;
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    for (const F::Effect* row : tables->TbEffect().DataList()) {
        // The first row with an id wins. Later ones are logged and skipped, so their counts do not
        // reach the preload list.
        if (mEffectNameDic.count(row->Id) != 0) {
            eng::LogError(fmt::format(fmt::runtime(LogDuplicateId), row->Id));
            continue;
        }
        std::map<CombatCamp, std::string> camps;
        if (room.InfoDic) {
            for (const auto& [playerId, info] : *room.InfoDic) {
                // An empty NeedRoleId suits everybody. Otherwise the player's role config id is
                // cut down by integer division before the comparison, so 3001 and 3002 both match
                // an entry of 3.
                if (!row->NeedRoleId.empty() &&
                    !Contains(row->NeedRoleId, info.RoleConfigId / 1000))
                    continue;
                // Rows that do not depend on the camp are all filed under CombatCamp::None, so
                // players of different camps share one name and one pool.
                const CombatCamp key = row->Needcamp == 1 ? info.Camp : CombatCamp::None;
                const std::string name = PrefabNameFor(*row, key);
                camps.emplace(key, name);
                AddPreloadCount(name, row->Preloadnum);
                // emplace keeps an existing value, so when several rows share a prefab name, the
                // first row sets the show time of its preloaded instances.
                effectMaxShowTimeDic.emplace(name, row->Showtime);
            }
        }
        // Stored even when no player matched. The id then counts as seen for the duplicate check,
        // and GetEffectPrefabName() works out the name from the row on demand.
        mEffectNameDic[row->Id] = std::move(camps);
    }
}

// Unlike InitializeNew(), this prepares again when loading is already over, because the guide can
// ask for another set of roles. Only a preparation still in progress turns the call away.
// Instances are not made here; the two list methods do that from the table built here.
void EffectManager::InitializeNewForGuideRoles(const std::vector<int>& roleIds) {
    if (mPreloadState == EffecPreloadState::Preloading)
        return;
    if (mPreloadState == EffecPreloadState::LoadOver) {
        freeDic.clear();
        preloadDic.clear();
        effectMaxShowTimeDic.clear();
        mEffectNameDic.clear();
    }
    mPreloadState = EffecPreloadState::Preloading;
    CreateContainers();
    BuildGuideTable(roleIds);
    mPreloadState = EffecPreloadState::LoadOver;
}

// A count of zero or less leaves no trace in any of the tables. Repeated calls for the same row
// and camp add up the count, while the name and show time of the first call stay.
void EffectManager::AddPreloadEntry(const F::Effect& row, CombatCamp camp, int count) {
    if (count <= 0)
        return;
    const std::string name = PrefabNameFor(row, camp);
    mEffectNameDic[row.Id].emplace(camp, name);
    AddPreloadCount(name, count);
    effectMaxShowTimeDic.emplace(name, row.Showtime);
}

// Builds a small preload table instead of scanning all effects. It first gathers the effect ids
// the given roles can reach through their own effects, skills, trajectories and buffs, then turns
// each id into prefab names and counts according to its role and camp needs.
void EffectManager::BuildGuideTable(const std::vector<int>& roleIds) {
    preloadDic.clear();
    hasPreloadTable_ = true;
    effectMaxShowTimeDic.clear();
    const cfg::Tables* tables = ConfigTables();

    // The vector keeps the order of discovery and the set filters repeats. Without the filter, an
    // effect used by two roles would have its count added twice.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    auto add = [&](const std::string& id) {
        if (!id.empty() && seen.insert(id).second)
            ids.push_back(id);
    };
    for (const auto& id : GuideCommonEffectIds)
        add(id);
    if (tables != nullptr) {
        auto addSkill = [&](int skillId) {
            // A skill leads to effects only through Param1, which is used here as a trajectory id.
            // Zero, negative or unknown ids add nothing.
            const F::Skill* skill = tables->TbSkill().GetOrDefault(skillId);
            if (skill == nullptr || skill->Param1 <= 0)
                return;
            if (const F::Trajectory* t = tables->TbTrajectory().GetOrDefault(skill->Param1)) {
                add(t->BulletEffectName);
                add(t->FlameEffectName);
                add(t->BombEftName);
            }
        };
        auto addBuffs = [&](const std::vector<std::int32_t>& buffIds) {
            // Buff ids of zero or less and ids missing from the table are skipped one by one, so
            // one bad entry does not cost the rest of the list.
            for (int buffId : buffIds) {
                if (buffId <= 0)
                    continue;
                const F::Buff* buff = tables->TbBuff().GetOrDefault(buffId);
                if (buff == nullptr)
                    continue;
                for (const auto& e : buff->StartEffect)
                    add(e);
                for (const auto& e : buff->LoopEffect)
                    add(e);
                for (const auto& e : buff->EndEffect)
                    add(e);
            }
        };
        // Returns a copy of the buff list, so an unknown skill can give an empty list and the
        // caller needs no null check.
        auto attached = [&](int skillId) -> std::vector<std::int32_t> {
            const F::Skill* skill = tables->TbSkill().GetOrDefault(skillId);
            return skill ? skill->Attachedbuff : std::vector<std::int32_t>{};
        };
        for (int roleId : roleIds) {
            const F::Role* role = tables->TbRole().GetOrDefault(roleId);
            if (role == nullptr)
                continue;
            add(role->ShotEft);
            add(role->LoopedShotEft);
            add(role->SkillEft);
            add(role->BornEft);
            add(role->DeadEft);
            addSkill(role->NormalAtkId);
            addSkill(role->Skill);
            addBuffs(attached(role->NormalAtkId));
            addBuffs(attached(role->Skill));
            addBuffs(role->BornBuff);
        }
    }

    const RoomData& room = GameDataMgr::Instance().MRoomData();
    // Effects without a role or camp need are multiplied by the number of players. With no room
    // data the factor is still 1, so the guide gets at least one set.
    const int seats = room.InfoDic ? static_cast<int>(room.InfoDic->size()) : 0;
    const int m = std::max(seats, 1);
    for (const auto& id : ids) {
        const F::Effect* row = tables ? tables->TbEffect().GetOrDefault(id) : nullptr;
        if (row == nullptr)
            continue;
        // At least one instance is prepared even when the row asks for none, unlike the full scan,
        // which takes Preloadnum as it stands.
        const int n = std::max(row->Preloadnum, 1);
        if (!row->NeedRoleId.empty()) {
            // Players in the room decide first, as their camps are known. Only when none of them
            // has a required role do the requested roles count.
            bool matched = false;
            if (room.InfoDic) {
                for (const auto& [playerId, info] : *room.InfoDic) {
                    if (!Contains(row->NeedRoleId, info.RoleConfigId / 1000))
                        continue;
                    AddPreloadEntry(*row, row->Needcamp == 1 ? info.Camp : CombatCamp::None, n);
                    matched = true;
                }
            }
            if (!matched) {
                for (int roleId : roleIds) {
                    // The requested ids are compared as given, without the division by 1000 that
                    // is applied to a player's role config id.
                    if (!Contains(row->NeedRoleId, roleId))
                        continue;
                    if (row->Needcamp == 1) {
                        // No player supplies a camp here, so n instances are prepared for each of
                        // the guide camps.
                        for (CombatCamp camp : GuideCombatCamps)
                            AddPreloadEntry(*row, camp, n);
                    } else {
                        AddPreloadEntry(*row, CombatCamp::None, n);
                    }
                }
            }
        } else if (row->Needcamp == 1) {
            for (CombatCamp camp : GuideCombatCamps)
                AddPreloadEntry(*row, camp, n);
        } else {
            // One pool serves everybody, so it is sized for all seats: Preloadnum 2 with 4 players
            // gives 8 instances.
            AddPreloadEntry(*row, CombatCamp::None, n * m);
        }
    }

    std::string roles;
    for (std::size_t i = 0; i < roleIds.size(); ++i)
        roles += (i ? "," : "") + std::to_string(roleIds[i]);
    eng::LogInfo(fmt::format("[EffectManager] Guide role effect preload: {} templates, roles {}",
                             preloadDic.size(), roles));
}

// ---------------------------------------------------------------------------------------------
// Loading behind the loading bar

std::vector<eng::Task<>> EffectManager::GetPreloadEffectsList(
    std::vector<WeightedLoadHandle>& inList, float totalWeight, eng::CancellationToken inToken) {
    // First half of the loading stage: starts one load per template and returns the tasks to wait
    // for. Each handle also goes into inList with its prefab name, which is how
    // GetInstantiateAsyncList() finds it later. An empty result means there is nothing to preload.
    std::vector<eng::Task<>> tasks;
    if (!hasPreloadTable_ || preloadDic.empty())
        return tasks;
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr) {
        eng::LogError("[EffectManager] 没有默认资源包，无法预加载特效");
        return tasks;
    }
    // Templates take 60 percent of the given weight in equal shares: a total of 1 with 3 templates
    // gives 0.2 each. The empty list was turned away above, so the division is never by zero.
    const float weight = totalWeight * 0.6f / static_cast<float>(preloadDic.size());
    for (const auto& [name, count] : preloadDic) {
        auto handle = package->LoadAssetAsync(name);
        DevLog(fmt::format("[EffectManager] 预加载特效模板：{}", name));
        inList.push_back({handle, weight, name});
        tasks.push_back(eng::AwaitOperation(handle, inToken));
    }
    return tasks;
}

std::vector<eng::Task<>> EffectManager::GetInstantiateAsyncList(
    std::vector<WeightedLoadHandle>& inList, std::vector<WeightedInstantiate>& outList,
    float totalWeight, eng::CancellationToken inToken) {
    // Second half, to be called with the list filled by GetPreloadEffectsList() and while
    // preloadDic still holds the counts. It starts the copies of each template and records every
    // operation in outList for OnEffectGOPreloaded().
    std::vector<eng::Task<>> tasks;
    if (!hasPreloadTable_ || preloadDic.empty())
        return tasks;
    // The remaining 40 percent is shared per instance, not per template: a total of 1 with counts
    // 3 and 5 gives 0.4 / 8 = 0.05 each. A sum of zero must leave before the division.
    long long sum = 0;
    for (const auto& [name, count] : preloadDic)
        sum += count;
    if (sum <= 0)
        return tasks;
    const float weight = totalWeight * 0.4f / static_cast<float>(sum);
    for (const auto& triple : inList) {
        // Entries whose name is not in the preload table are passed over, so inList may also carry
        // loads that belong to others.
        auto entry = std::find_if(preloadDic.begin(), preloadDic.end(),
                                  [&](const auto& e) { return e.first == triple.name; });
        if (entry == preloadDic.end())
            continue;
        // Creates the empty queue up front, so the name is known to the pool even if every copy
        // fails.
        freeDic[triple.name];
        for (int i = 0; i < entry->second; ++i) {
            if (!triple.handle)
                continue;
            auto op = triple.handle->InstantiateAsync(EffectRootTr.Get(), true);
            outList.push_back({op, weight, triple.name});
            tasks.push_back(eng::AwaitOperation(op, inToken));
        }
    }
    return tasks;
}

void EffectManager::OnEffectGOPreloaded(std::vector<WeightedInstantiate>& outList) {
    // The bullet manager may not exist at this point. Bullets are then put away by their agent but
    // keep the parent they were created under.
    eng::Transform* bulletRoot = BulletManager::isInstanceAlive()
                                     ? BulletManager::Instance().BulletRootTransform()
                                     : nullptr;
    for (const auto& triple : outList) {
        // A missing operation or a failed copy is skipped; the pool just starts with fewer
        // instances and a later show loads what is lacking.
        eng::GameObject* go = triple.operation ? triple.operation->Result() : nullptr;
        if (go == nullptr)
            continue;
        // A name without a recorded show time gets 0, which means the effect does not run out by
        // itself.
        auto time = effectMaxShowTimeDic.find(triple.name);
        auto item =
            NewItem(triple.name, time == effectMaxShowTimeDic.end() ? 0.f : time->second, *go);
        eng::Transform& t = go->GetTransform();
        // Bullets and plain effects are stored differently. A bullet is switched on and its agent
        // puts it away; a plain effect goes under the effect root with a neutral pose and is
        // switched off.
        if (KpBulletLogicAgent* agent = item->MBulletAgent.Get()) {
            if (!go->ActiveSelf())
                go->SetActive(true);
            agent->ResetToPoolStash();
            if (bulletRoot != nullptr && t.Parent() != bulletRoot)
                t.SetParent(bulletRoot, true);
        } else {
            if (eng::Transform* root = EffectRootTr.Get(); root != nullptr && t.Parent() != root)
                t.SetParent(root, false);
            ResetLocalPose(t);
            t.SetLocalScale(glm::vec3(1.f));
            go->SetActive(false);
        }
        PutIdle(item);
    }
    // The counts are used up. Dropping them makes both list methods return nothing until the next
    // preparation, so the same instances are not created twice.
    preloadDic.clear();
    hasPreloadTable_ = false;
}

// ---------------------------------------------------------------------------------------------
// Names, rows, ids, pools

std::string EffectManager::PrefabNameFor(const F::Effect& row, CombatCamp camp) {
    // Rows that need a camp have one prefab per camp, told apart by a two-digit suffix: base name
    // "Hit" with a camp value of 3 gives "Hit_03". Other rows use the plain name whatever the
    // camp.
    if (row.Needcamp != 1)
        return row.Prefabname;
    return fmt::format("{}_{:02d}", row.Prefabname, static_cast<int>(camp));
}

const F::Effect* EffectManager::FindRow(const std::string& id) {
    const cfg::Tables* tables = ConfigTables();
    return tables ? tables->TbEffect().GetOrDefault(id) : nullptr;
}

// Looks in the name table first and falls back to the effect row. An empty string means that the
// id is unknown or its row names no prefab, and callers treat that as a failed show.
std::string EffectManager::GetEffectPrefabName(const std::string& inEftCfgId, CombatCamp inCamp) {
    auto it = mEffectNameDic.find(inEftCfgId);
    if (it != mEffectNameDic.end()) {
        auto jt = it->second.find(inCamp);
        if (jt != it->second.end())
            return jt->second;
    }
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr)
        return {};
    std::string name = PrefabNameFor(*row, inCamp);
    // Only an id that was not in the table yet is remembered. For a known id with a new camp the
    // name is built again on each call.
    if (it == mEffectNameDic.end())
        mEffectNameDic[inEftCfgId] = {{inCamp, name}};
    return name;
}

// Ids count upwards and start again when kGuidWrap is reached. The counter is then set to 1 and
// raised once more, so the first id after a wrap is 2.
int EffectManager::GetEftGuid() {
    int id = ++mEffectId;
    if (id >= kGuidWrap) {
        mEffectId.store(1);
        id = ++mEffectId;
    }
    return id;
}

// Tells whether effects may be shown at all. No engine means no; a missing game config means yes,
// so only an explicit setting switches effects off.
bool EffectManager::IsShot() {
    if (eng::Engine::Current() == nullptr)
        return false;
    const auto& config = GameDataMgr::Instance().GameConfig;
    return !config || config->IsShot;
}

// Returns true when the caller must give up. The warning is logged once only, since shows can be
// asked for many times before the manager is prepared.
bool EffectManager::WarnIfNotPrepared() {
    if (containersReady_)
        return false;
    if (!warnedNotPrepared_) {
        warnedNotPrepared_ = true;
        eng::LogWarning(LogNotPrepared);
    }
    return true;
}

// Common gate for shows tied to a fighter. A null view is logged as an error, while effects being
// switched off is a normal state and stays silent.
bool EffectManager::MayShowFor(const PlayerView* view) {
    if (WarnIfNotPrepared())
        return false;
    if (view == nullptr) {
        eng::LogError(LogViewNull);
        return false;
    }
    return IsShot();
}

// Takes the instance that has been idle longest, since PutIdle() appends at the back. The item
// leaves the queue and is in no container on return, so the caller must either Register() it or
// put it back, or it is lost to the pool.
EffectManager::ItemPtr EffectManager::TakeIdle(const std::string& prefabName) {
    auto it = freeDic.find(prefabName);
    if (it == freeDic.end())
        return nullptr;
    auto& queue = it->second;
    while (!queue.empty()) {
        ItemPtr item = queue.front();
        queue.pop_front();
        // An instance destroyed from outside (its scene went) cannot be shown again.
        if (item->MGO.Get() != nullptr)
            return item;
    }
    return nullptr;
}

// Files the item under its prefab name and creates the queue on first use, which is how run-time
// loaded effects get a pool too. Placing and switching off the instance is the caller's job and
// has to come first.
void EffectManager::PutIdle(const ItemPtr& item) {
    freeDic[item->MPrefabName].push_back(item);
}

void EffectManager::Register(int id, const ItemPtr& item) {
    runningDic[id] = item;
}

// Counts queue entries as they are, including items whose instance has been destroyed but which
// TakeIdle() has not yet thrown out.
int EffectManager::FreeCount(const std::string& prefabName) const {
    auto it = freeDic.find(prefabName);
    return it == freeDic.end() ? 0 : static_cast<int>(it->second.size());
}

// The item still belongs to the manager, and null means the id is not running. An item that went
// back to the pool can later run again under another id.
const EffectItem* EffectManager::RunningItem(int effectId) const {
    auto it = runningDic.find(effectId);
    return it == runningDic.end() ? nullptr : it->second.get();
}

// Fills the shared scratch list with one transform per named point. A point the fighter lacks is
// replaced by the fighter's own transform, and so is an empty list, so the result has at least one
// entry and no nulls. The next call overwrites it; anything needed across a suspension must be
// copied.
void EffectManager::CollectHangPoints(PlayerView& view, const F::Effect& row) {
    _handlePointScratch.clear();
    for (const auto& name : row.Handlepoints) {
        eng::Transform* point = row.Multishotpoint == 1 ? view.GetEffectHangingPointInChild(name)
                                                        : view.GetEffectHangingPoint(name);
        _handlePointScratch.push_back(point != nullptr ? point : &view.GetTransform());
    }
    if (_handlePointScratch.empty())
        _handlePointScratch.push_back(&view.GetTransform());
}

// The result is a copy, so it stays intact when a later show refills the scratch list. With a null
// view or row the list comes back empty.
void EffectManager::GetShotSpawnTransforms(PlayerView* inView, const F::Effect* eftCfg,
                                           std::vector<eng::Transform*>& outList) {
    outList.clear();
    if (inView == nullptr || eftCfg == nullptr)
        return;
    CollectHangPoints(*inView, *eftCfg);
    outList = _handlePointScratch;
}

// ---------------------------------------------------------------------------------------------
// Showing

void EffectManager::ApplyPlacement(eng::GameObject& go, const F::Effect& row, float inLenScale) {
    eng::Transform& t = go.GetTransform();
    if (row.IsPlaceInWorld == 1) {
        // World position and scale are read while the effect still hangs on its parent and written
        // back after it is detached. The effect then stays where it was spawned instead of
        // following the fighter.
        const glm::vec3 position = t.Position();
        const glm::vec3 scale = t.LossyScale();
        t.SetParent(nullptr, true);
        t.SetPosition(position);
        t.SetLocalScale(scale);
    }
    if (auto* scaler = go.GetComponent<MultiParticleScaler>()) {
        // A full-length show gets the captured length back: the scaler keeps its last factor.
        if (inLenScale < 1.f)
            scaler->ScaleAllParticles(inLenScale);
        else
            scaler->ResetAllParticles();
    }
}

// Puts an idle instance to work on a hang point. The pose and the time left are reset first
// because the instance still carries those of its last use, then the item gets a new id and starts
// to be counted down. If the instance is gone, nothing happens and no id is given out.
void EffectManager::PlaceOnHangPoint(const ItemPtr& item, eng::Transform& point, PlayerView& view,
                                     const F::Effect& row, float inLenScale,
                                     const GuidCallback& callback, bool passId) {
    eng::GameObject* go = item->MGO.Get();
    if (go == nullptr)
        return;
    eng::Transform& t = go->GetTransform();
    t.SetParent(&point, false);
    ResetLocalPose(t);
    t.SetLocalScale(glm::vec3(1.f));
    item->MCurTime = item->MMaxTime;
    if (!go->ActiveSelf())
        go->SetActive(true);
    // A pooled instance may have served another fighter before, so the trigger is pointed at the
    // current one on every show.
    if (auto* trigger = go->GetComponent<Role03SkillTrigger>())
        trigger->SetCharacterSystem(view.mCharacterSystem);
    const int id = GetEftGuid();
    Register(id, item);
    // Pool-only shows pass false here; their effect is registered all the same, but its id is not
    // reported.
    if (passId && callback)
        callback(id);
    // Must follow the attachment above, as a world-placed effect takes its position and scale from
    // the hang point before it is detached.
    ApplyPlacement(*go, row, inLenScale);
}

// Gives a loaded template, from the cache if possible, or null when there is no package, the load
// failed or the manager was released during the wait. Arguments are taken by value so that they
// live in the coroutine across the suspension.
eng::Task<std::shared_ptr<eng::AssetHandle>> EffectManager::LoadTemplate(std::string prefabName,
                                                                         Life life) {
    // Counts every request that got past the pool, even when the template itself comes from the
    // cache.
    ++poolMisses_;
    auto cached = _prefabCache.find(prefabName);
    if (cached != _prefabCache.end() && cached->second && cached->second->IsValid() &&
        cached->second->Succeeded())
        co_return cached->second;
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return nullptr;
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(prefabName);
    auto wait = eng::AwaitOperation(handle);
    co_await std::move(wait);
    // The token is tested before any member is touched. A handle that will not be stored in the
    // lists is released here, because Release() would not find it.
    if (!IsAlive(life) || !handle->Succeeded()) {
        handle->Release();
        co_return nullptr;
    }
    // Two loads of one template can overlap; the later one is cached, both are kept for release.
    _prefabCache[prefabName] = handle;
    runtimeHandles_.push_back(handle);
    co_return handle;
}

// Shows an effect on a fighter and reports its id through the callback. An idle instance is used
// at once, without suspending, and goes on the first hang point. Only when the pool is empty does
// the work go to the loading routine, which gets all the points.
eng::Task<> EffectManager::ShowPlayerEffectAsync(std::string inEftCfgId, PlayerView* inView,
                                                 float inLenScale,
                                                 GuidCallback setEffectGuidCallback) {
    if (!MayShowFor(inView))
        co_return;
    const CombatCamp camp = CampOf(*inView);
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, camp);
    if (prefabName.empty()) {
        eng::LogError(fmt::format(fmt::runtime(LogPrefabNull), inEftCfgId, CampName(camp)));
        co_return;
    }
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr) {
        eng::LogError(fmt::format(fmt::runtime(LogEffectNull), inEftCfgId));
        co_return;
    }
    CollectHangPoints(*inView, *row);
    if (ItemPtr item = TakeIdle(prefabName)) {
        PlaceOnHangPoint(item, *_handlePointScratch.front(), *inView, *row, inLenScale,
                         setEffectGuidCallback, true);
        co_return;
    }
    // Hang points are handed on as references that can turn null, not as raw pointers: the fighter
    // may be destroyed while the template loads, and the scratch list may be refilled by another
    // show.
    std::vector<eng::Ref<eng::Transform>> points(_handlePointScratch.begin(),
                                                 _handlePointScratch.end());
    auto load = ShowPlayerEffectAsyncLoad(std::move(inEftCfgId), prefabName,
                                          eng::Ref<PlayerView>(inView), std::move(points),
                                          inLenScale, std::move(setEffectGuidCallback), life_);
    co_await std::move(load);
}

eng::Task<> EffectManager::ShowPlayerEffectAsyncLoad(std::string id, std::string prefabName,
                                                     eng::Ref<PlayerView> view,
                                                     std::vector<eng::Ref<eng::Transform>> points,
                                                     float inLenScale, GuidCallback callback,
                                                     Life life) {
    // Everything that can change during a wait is looked up again on each round and after each
    // suspension: the life token, the effect row, the view and the point.
    for (const auto& pointRef : points) {
        if (!IsAlive(life))
            co_return;
        const F::Effect* row = FindRow(id);
        PlayerView* v = view.Get();
        eng::Transform* point = pointRef.Get();
        if (row == nullptr || v == nullptr)
            co_return;
        // An instance may have come back to the pool while an earlier point was loading. It is
        // used in preference to another copy, and the routine ends with it.
        if (ItemPtr item = TakeIdle(prefabName)) {
            if (point != nullptr)
                PlaceOnHangPoint(item, *point, *v, *row, inLenScale, callback, true);
            else
                PutIdle(item);
            co_return;
        }
        auto load = LoadTemplate(prefabName, life);
        std::shared_ptr<eng::AssetHandle> handle = co_await std::move(load);
        if (!IsAlive(life))
            co_return;
        if (!handle) {
            eng::LogError("加载玩家特效失败：" + prefabName);
            co_return;
        }
        point = pointRef.Get();
        if (point == nullptr)
            continue;  // the fighter went while the template loaded
        // The copy is created directly under the hang point, so resetting the local pose below is
        // enough to place it.
        auto instantiate = InstantiateWhileAlive(handle, point, life);
        eng::GameObject* go = co_await std::move(instantiate);
        if (!IsAlive(life))
            co_return;
        row = FindRow(id);
        v = view.Get();
        if (go == nullptr || row == nullptr)
            continue;
        eng::LogWarning("[EffectManager] 特效池为空，运行时加载：" + go->Name());
        // The new instance takes its show time from the row. When it runs out, it joins the pool
        // under the same prefab name as preloaded ones.
        auto item = NewItem(prefabName, row->Showtime, *go);
        ResetLocalPose(go->GetTransform());
        go->SetActive(true);
        // The fighter can be gone by now; the effect is still shown, only without a character
        // system for the trigger.
        if (auto* trigger = go->GetComponent<Role03SkillTrigger>(); trigger && v)
            trigger->SetCharacterSystem(v->mCharacterSystem);
        const int effectId = GetEftGuid();
        Register(effectId, item);
        if (callback)
            callback(effectId);
        ApplyPlacement(*go, *row, inLenScale);
    }
}

// Same as the longer form with no spawn point, so the first hang point of the row is used.
bool EffectManager::TryShowPlayerEffectFromPool(const std::string& inEftCfgId, PlayerView* inView,
                                                float inLenScale) {
    return TryShowPlayerEffectFromPool(inEftCfgId, inView, nullptr, inLenScale);
}

// Shows an effect at once or not at all: nothing is loaded or awaited, and false means that no
// effect was started. The new id is not handed out.
bool EffectManager::TryShowPlayerEffectFromPool(const std::string& inEftCfgId, PlayerView* inView,
                                                eng::Transform* spawnPoint, float inLenScale) {
    if (inView == nullptr || !IsShot())
        return false;
    if (WarnIfNotPrepared())
        return false;
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, CampOf(*inView));
    if (prefabName.empty())
        return false;
    const F::Effect* row = FindRow(inEftCfgId);
    // A row without hang points is refused here even if a spawn point is given, while the
    // asynchronous show falls back to the fighter's own transform.
    if (row == nullptr || row->Handlepoints.empty())
        return false;
    eng::Transform* place = spawnPoint;
    if (place == nullptr) {
        const std::string& first = row->Handlepoints.front();
        place = row->Multishotpoint == 1 ? inView->GetEffectHangingPointInChild(first)
                                         : inView->GetEffectHangingPoint(first);
    }
    if (place == nullptr)
        return false;
    // Taken only after all other checks have passed, so no failure path has to put an item back.
    ItemPtr item = TakeIdle(prefabName);
    if (!item)
        return false;
    PlaceOnHangPoint(item, *place, *inView, *row, inLenScale, {}, false);
    return true;
}

// Shows an effect at a fixed world pose without a fighter; the camp is passed in because there is
// no view to read it from. The callback gets both the id and the object, so the caller can go on
// moving it or recycle it early.
eng::Task<> EffectManager::ShowEffectAtPositionAsync(std::string inEftCfgId, CombatCamp inCamp,
                                                     glm::vec3 position, glm::vec3 scale,
                                                     PositionCallback _callback) {
    if (WarnIfNotPrepared())
        co_return;
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr) {
        eng::LogError(fmt::format(fmt::runtime(LogEffectNull), inEftCfgId));
        co_return;
    }
    if (!IsShot())
        co_return;
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, inCamp);
    if (prefabName.empty()) {
        eng::LogError(fmt::format(fmt::runtime(LogPrefabNull), inEftCfgId, CampName(inCamp)));
        co_return;
    }
    if (ItemPtr item = TakeIdle(prefabName)) {
        eng::GameObject* go = item->MGO.Get();
        eng::Transform& t = go->GetTransform();
        // Detached before it is placed, so the local scale set below is also its world scale.
        // Position and rotation are written in world space.
        t.SetParent(nullptr, true);
        t.SetPosition(position);
        t.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        t.SetLocalScale(scale);
        item->MCurTime = item->MMaxTime;
        go->SetActive(true);
        const int id = GetEftGuid();
        Register(id, item);
        if (_callback)
            _callback(id, go);
        co_return;
    }
    Life life = life_;
    // Copied before the first wait, so the row pointer is not needed after the routine resumes.
    const float showTime = row->Showtime;
    auto load = LoadTemplate(prefabName, life);
    std::shared_ptr<eng::AssetHandle> handle = co_await std::move(load);
    if (!IsAlive(life))
        co_return;
    if (!handle) {
        eng::LogError("加载位置特效失败：" + prefabName);
        co_return;
    }
    // A single null check is enough afterwards, because the helper also returns null when the
    // manager was released during the wait.
    auto instantiate = InstantiateWhileAlive(handle, nullptr, life);
    eng::GameObject* go = co_await std::move(instantiate);
    if (go == nullptr)
        co_return;
    eng::Transform& t = go->GetTransform();
    t.SetPosition(position);
    t.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    eng::LogWarning("[EffectManager] 特效池为空，运行时加载：" + go->Name());
    auto item = NewItem(prefabName, showTime, *go);
    t.SetLocalScale(scale);
    go->SetActive(true);
    const int id = GetEftGuid();
    Register(id, item);
    if (_callback)
        _callback(id, go);
}

// ---------------------------------------------------------------------------------------------
// Bullets

void EffectManager::SetupBulletFromPool(const ItemPtr& item, eng::Transform* inbulletRootTR,
                                        eng::Transform* point, const BulletCallback& callback) {
    eng::GameObject* go = item->MGO.Get();
    if (go == nullptr)
        return;
    if (!go->ActiveSelf())
        go->SetActive(true);
    eng::Transform* root = TransformOf(*item);
    // The world pose is kept while changing parents, so a bullet without a start point stays where
    // it is.
    if (inbulletRootTR != nullptr && root->Parent() != inbulletRootTR)
        root->SetParent(inbulletRootTR, true);
    KpBulletLogicAgent* agent = item->MBulletAgent.Get();
    if (agent != nullptr) {
        // Without a start point the bullet starts from its current pose. This happens when the
        // point was destroyed while the template was loading.
        agent->ActivateAtWorldPose(point ? point->Position() : root->Position(),
                                   point ? point->Rotation() : root->Rotation());
    } else {
        // Visuals are stopped before the move and played after it, so they start at the new pose
        // and not at the one of the last use.
        KpBulletLogicAgent::StopBulletVisuals(root, true);
        if (point != nullptr) {
            root->SetPosition(point->Position());
            root->SetRotation(point->Rotation());
        }
        KpBulletLogicAgent::PlayBulletVisuals(root);
    }
    item->MCurTime = item->MMaxTime;
    const int id = GetEftGuid();
    Register(id, item);
    if (agent != nullptr) {
        // Set before the callback runs, so the receiver can already read the id from the agent and
        // later hand it to RecycleEffect().
        agent->Guid = id;
        if (callback)
            callback(agent);
    }
}

// Pool-only start of a single bullet, for callers that cannot wait. A false result means nothing
// was taken or started. Unlike the effect variant, it accepts a row without hang points and then
// starts from the fighter's transform, but a named point that is missing makes it fail.
bool EffectManager::TryShowBulletFromPool(const std::string& inEftCfgId, PlayerView* inView,
                                          eng::Transform* inbulletRootTR,
                                          eng::Transform* spawnPoint, BulletCallback showCallback) {
    if (inView == nullptr || !IsShot())
        return false;
    if (WarnIfNotPrepared())
        return false;
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr)
        return false;
    eng::Transform* place = spawnPoint;
    if (place == nullptr) {
        if (!row->Handlepoints.empty()) {
            const std::string& first = row->Handlepoints.front();
            place = row->Multishotpoint == 1 ? inView->GetEffectHangingPointInChild(first)
                                             : inView->GetEffectHangingPoint(first);
        } else {
            place = &inView->GetTransform();
        }
    }
    if (place == nullptr)
        return false;
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, CampOf(*inView));
    if (prefabName.empty())
        return false;
    ItemPtr item = TakeIdle(prefabName);
    if (!item)
        return false;
    SetupBulletFromPool(item, inbulletRootTR, place, showCallback);
    return true;
}

// Passes a null spawn point, which makes the longer form fire one bullet from each hang point of
// the row.
eng::Task<> EffectManager::ShowBullet(std::string inEftCfgId, PlayerView* inView,
                                      eng::Transform* inbulletRootTR, BulletCallback showCallback) {
    auto run =
        ShowBullet(std::move(inEftCfgId), inView, inbulletRootTR, nullptr, std::move(showCallback));
    co_await std::move(run);
}

// With a spawn point it starts exactly one bullet there. Without one it starts a bullet per hang
// point, from the pool as long as that lasts. With three points and one idle instance, the first
// point is served at once and the other two are handed to the loading routine.
eng::Task<> EffectManager::ShowBullet(std::string inEftCfgId, PlayerView* inView,
                                      eng::Transform* inbulletRootTR, eng::Transform* spawnPoint,
                                      BulletCallback showCallback) {
    if (!MayShowFor(inView))
        co_return;
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr) {
        eng::LogError(fmt::format(fmt::runtime(LogEffectNull), inEftCfgId));
        co_return;
    }
    const CombatCamp camp = CampOf(*inView);
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, camp);
    if (prefabName.empty()) {
        eng::LogError(fmt::format(fmt::runtime(LogPrefabNull), inEftCfgId, CampName(camp)));
        co_return;
    }
    eng::Ref<eng::Transform> root(inbulletRootTR);
    if (spawnPoint != nullptr) {
        if (ItemPtr item = TakeIdle(prefabName)) {
            SetupBulletFromPool(item, inbulletRootTR, spawnPoint, showCallback);
            co_return;
        }
        auto one = ShowBulletAsyncLoadOne(std::move(inEftCfgId), prefabName, root,
                                          eng::Ref<eng::Transform>(spawnPoint),
                                          std::move(showCallback), life_);
        co_await std::move(one);
        co_return;
    }
    CollectHangPoints(*inView, *row);
    for (std::size_t i = 0; i < _handlePointScratch.size(); ++i) {
        if (ItemPtr item = TakeIdle(prefabName)) {
            SetupBulletFromPool(item, inbulletRootTR, _handlePointScratch[i], showCallback);
            continue;
        }
        // Covers the current point, which got no instance, and all later ones. The copy is made
        // before the wait because the scratch list is shared. The arguments can be moved from, as
        // the loop ends here.
        std::vector<eng::Ref<eng::Transform>> rest(_handlePointScratch.begin() + i,
                                                   _handlePointScratch.end());
        auto load = ShowBulletAsyncLoadInternal(std::move(inEftCfgId), prefabName, root,
                                                std::move(rest), std::move(showCallback), life_);
        co_await std::move(load);
        co_return;
    }
}

// Quiet counterpart of ShowBullet(): it leaves without an error log on an unknown row or name.
// Even so it does not force new copies, because each point looks in the pool before loading.
eng::Task<> EffectManager::ShowBulletAsyncLoad(std::string inEftCfgId, PlayerView* inView,
                                               eng::Transform* inbulletRootTR,
                                               BulletCallback showCallback) {
    if (WarnIfNotPrepared() || inView == nullptr || !IsShot())
        co_return;
    const F::Effect* row = FindRow(inEftCfgId);
    if (row == nullptr)
        co_return;
    const std::string prefabName = GetEffectPrefabName(inEftCfgId, CampOf(*inView));
    if (prefabName.empty())
        co_return;
    CollectHangPoints(*inView, *row);
    std::vector<eng::Ref<eng::Transform>> points(_handlePointScratch.begin(),
                                                 _handlePointScratch.end());
    auto load = ShowBulletAsyncLoadInternal(std::move(inEftCfgId), prefabName,
                                            eng::Ref<eng::Transform>(inbulletRootTR),
                                            std::move(points), std::move(showCallback), life_);
    co_await std::move(load);
}

eng::Task<> EffectManager::ShowBulletAsyncLoadInternal(std::string id, std::string prefabName,
                                                       eng::Ref<eng::Transform> root,
                                                       std::vector<eng::Ref<eng::Transform>> points,
                                                       BulletCallback callback, Life life) {
    // Points are handled one after another, not in parallel. The template loaded for the first is
    // then in the cache for the next, and bullets that return in between can be reused.
    for (const auto& point : points) {
        if (!IsAlive(life))
            co_return;
        auto one = ShowBulletAsyncLoadOne(id, prefabName, root, point, callback, life);
        co_await std::move(one);
    }
}

// Starts one bullet, from the pool or from a fresh copy. Both ways end in SetupBulletFromPool(),
// so the caller sees the same order of activation, id and callback.
eng::Task<> EffectManager::ShowBulletAsyncLoadOne(std::string id, std::string prefabName,
                                                  eng::Ref<eng::Transform> root,
                                                  eng::Ref<eng::Transform> point,
                                                  BulletCallback callback, Life life) {
    if (!IsAlive(life))
        co_return;
    if (ItemPtr item = TakeIdle(prefabName)) {
        SetupBulletFromPool(item, root.Get(), point.Get(), callback);
        co_return;
    }
    const F::Effect* row = FindRow(id);
    // Read before the wait. Without a row the bullet gets 0 and then runs until it is recycled by
    // its id.
    const float showTime = row ? row->Showtime : 0.f;
    auto load = LoadTemplate(prefabName, life);
    std::shared_ptr<eng::AssetHandle> handle = co_await std::move(load);
    if (!IsAlive(life))
        co_return;
    if (!handle) {
        eng::LogError("加载子弹特效失败：" + prefabName);
        co_return;
    }
    auto instantiate = InstantiateWhileAlive(handle, root.Get(), life);
    eng::GameObject* go = co_await std::move(instantiate);
    if (go == nullptr)
        co_return;
    // Puts the copy at the origin of its parent first, which is where it starts if the start point
    // no longer exists.
    ResetLocalPose(go->GetTransform());
    eng::LogWarning("[EffectManager] 特效池为空，运行时加载：" + go->Name());
    auto item = NewItem(prefabName, showTime, *go);
    SetupBulletFromPool(item, root.Get(), point.Get(), callback);
}

// ---------------------------------------------------------------------------------------------
// Handing back, the per-frame step, release

void EffectManager::RecycleEffect(int effectId) {
    // The id is only noted; the effect goes on until the next OnUpdate(). This makes the call
    // possible from code that runs while effects are being stepped. Unknown or already finished
    // ids are dropped there.
    if (WarnIfNotPrepared())
        return;
    mTobeRecycleGuidList.push_back(effectId);
}

// Runs in two passes: the first counts down and notes expired ids, the second moves those and the
// requested ones back to the pool. Erasing inside the first loop would invalidate its iterator.
void EffectManager::OnUpdate() {
    // A pause stops the whole step, so show times stand still and recycle requests stay queued
    // until combat goes on.
    if (CombatLogicSingleton::isInstanceAlive() && CombatLogicSingleton::Instance().IsPauseCombat)
        return;
    if (!containersReady_)
        return;
    if (!runningDic.empty()) {
        eng::Engine* e = eng::Engine::Current();
        const float dt = e ? static_cast<float>(e->Clock().DeltaTime()) : 0.f;
        for (auto& [id, item] : runningDic) {
            // A show time of zero or less marks an effect without a time limit; it ends only
            // through RecycleEffect().
            if (item->MMaxTime <= 0.f)
                continue;
            item->MCurTime -= dt;
            if (item->MCurTime <= kExpiryTolerance)
                mTobeRecycleGuidList.push_back(id);
        }
    }
    std::vector<int> ids;
    // Works on a list taken out of the member, so ids that are queued while agents are being reset
    // do not disturb the loop and wait for the next step.
    ids.swap(mTobeRecycleGuidList);
    for (int id : ids) {
        auto it = runningDic.find(id);
        // An id can be listed twice, for example when it expires in the same frame in which it was
        // asked back. The second entry finds nothing, so the item is not pooled twice.
        if (it == runningDic.end())
            continue;
        // The shared pointer is copied before the erase, which would otherwise drop the map's
        // reference while the item is still needed.
        ItemPtr item = it->second;
        runningDic.erase(it);
        eng::GameObject* go = item->MGO.Get();
        if (go == nullptr)
            continue;  // destroyed with its fighter or scene: nothing to pool
        if (KpBulletLogicAgent* agent = item->MBulletAgent.Get()) {
            agent->ResetToPoolStash();
        } else {
            eng::Transform* t = TransformOf(*item);
            // Parent and scale are restored as well as position, since a show may have hung the
            // effect on a fighter or given it its own scale.
            eng::Transform* root = EffectRootTr.Get();
            if (t->Parent() != root)
                t->SetParent(root, false);
            t->SetLocalPosition(glm::vec3(0.f));
            t->SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            t->SetLocalScale(glm::vec3(1.f));
            go->SetActive(false);
        }
        PutIdle(item);
    }
    // Gives the emptied buffer back to the member to save an allocation in the next frame, but
    // only if no new ids arrived; otherwise the swap would throw them away.
    ids.clear();
    if (mTobeRecycleGuidList.empty())
        mTobeRecycleGuidList.swap(ids);
}

// Puts the manager back to its unprepared state. Running instances are destroyed one by one
// because they may hang on fighters or in the world, out of reach of the effect root.
void EffectManager::Release() {
    poolMisses_ = 0;
    for (auto& [id, item] : runningDic)
        if (eng::GameObject* go = item->MGO.Get())
            eng::Destroy(*go);
    runningDic.clear();
    freeDic.clear();
    mEffectNameDic.clear();
    _prefabCache.clear();
    // Frees the templates loaded at run time, after the running instances have been told to go.
    // Handles from the loading stage are not in this list; they were handed to the caller through
    // inList.
    for (auto& handle : runtimeHandles_)
        if (handle)
            handle->Release();
    runtimeHandles_.clear();
    mTobeRecycleGuidList.clear();
    preloadDic.clear();
    hasPreloadTable_ = false;
    if (eng::Transform* root = EffectRootTr.Get())
        eng::Destroy(root->GetObject());
    EffectRootTr = nullptr;
    // The next id given out is therefore 2, as GetEftGuid() raises the counter before using it.
    mEffectId.store(1);
    mPreloadState = EffecPreloadState::None;
    // Routines still waiting on a load see this and end without touching the pools.
    life_ = std::make_shared<int>(0);
    Singleton<EffectManager>::Release();
}

}  // namespace Marrowfen::Quillory
