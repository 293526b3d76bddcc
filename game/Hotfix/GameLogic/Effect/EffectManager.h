#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/Singleton.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Effect;
}

namespace Marrowfen::Quillory {

class PlayerView;
class KpBulletLogicAgent;

enum class EffecPreloadState : int { None = 0, Preloading = 1, LoadOver = 2 };

// One instance of an effect template.
struct EffectItem {
    std::string MPrefabName;
    // Show time in seconds; 0 or less: stays until its id is handed back.
    float MMaxTime = 0.f;
    float MCurTime = 0.f;
    eng::Ref<eng::GameObject> MGO;
    eng::Ref<eng::Transform> MTransform;
    // Set on pooled bullets only.
    eng::Ref<KpBulletLogicAgent> MBulletAgent;
};

// Owns every pooled visual effect and bullet visual of a match. Main thread only.
class EffectManager : public Singleton<EffectManager> {
    friend class Singleton<EffectManager>;
    EffectManager();

public:
    using GuidCallback = std::function<void(int)>;
    using PositionCallback = std::function<void(int, eng::GameObject*)>;
    using BulletCallback = std::function<void(KpBulletLogicAgent*)>;

    static inline const std::vector<std::string> GuideCommonEffectIds = {
        "divestart001", "diveing001", "bomb001", "block001"};
    static inline const std::vector<CombatCamp> GuideCombatCamps = {CombatCamp::Camp1,
                                                                    CombatCamp::Camp2};
    static inline const std::string LogDuplicateId = "-------EffectManager---has Same Id {}---";
    static inline const std::string LogViewNull = "------ShowPlayerEffectAsync inView=null--";
    static inline const std::string LogEffectNull =
        "------ShowPlayerEffectAsync effect=null--with configid={}--";
    static inline const std::string LogPrefabNull =
        "------ShowPlayerEffectAsync prefabName is empty--with configid={}--camp={}--";
    static inline const std::string LogNotPrepared = "[EffectManager] 未初始化，忽略特效请求";
    // Ids wrap to 2 once the counter reaches this.
    static constexpr int kGuidWrap = 2147482648;

    // Preparation for a match scene, called by the scene switch in this order.
    void InitializeNew(bool scanFullEffectTable);
    void InitializeNewForGuideRoles(const std::vector<int>& roleIds);
    std::vector<eng::Task<>> GetPreloadEffectsList(std::vector<WeightedLoadHandle>& inList,
                                                   float totalWeight,
                                                   eng::CancellationToken inToken);
    std::vector<eng::Task<>> GetInstantiateAsyncList(std::vector<WeightedLoadHandle>& inList,
                                                     std::vector<WeightedInstantiate>& outList,
                                                     float totalWeight,
                                                     eng::CancellationToken inToken);
    void OnEffectGOPreloaded(std::vector<WeightedInstantiate>& outList);
    // Has no caller.
    void Initialize(std::function<void()> inProloadedCallback) { (void)inProloadedCallback; }

    // Shows on a fighter's hang points; loads the template when its pool is empty. The
    // callback receives the id of every instance shown.
    eng::Task<> ShowPlayerEffectAsync(std::string inEftCfgId, PlayerView* inView,
                                      float inLenScale = 1.f,
                                      GuidCallback setEffectGuidCallback = {});
    // From the pool only, never loading; no id is handed out to the caller.
    bool TryShowPlayerEffectFromPool(const std::string& inEftCfgId, PlayerView* inView,
                                     eng::Transform* spawnPoint, float inLenScale = 1.f);
    bool TryShowPlayerEffectFromPool(const std::string& inEftCfgId, PlayerView* inView,
                                     float inLenScale = 1.f);
    eng::Task<> ShowEffectAtPositionAsync(std::string inEftCfgId, CombatCamp inCamp,
                                          glm::vec3 position, glm::vec3 scale,
                                          PositionCallback _callback = {});
    // The row's hang points on the fighter; empty without a view or a row.
    void GetShotSpawnTransforms(PlayerView* inView, const cfg::Ferrowick::Effect* eftCfg,
                                std::vector<eng::Transform*>& outList);
    bool TryShowBulletFromPool(const std::string& inEftCfgId, PlayerView* inView,
                               eng::Transform* inbulletRootTR, eng::Transform* spawnPoint,
                               BulletCallback showCallback = {});
    eng::Task<> ShowBullet(std::string inEftCfgId, PlayerView* inView,
                           eng::Transform* inbulletRootTR, eng::Transform* spawnPoint,
                           BulletCallback showCallback = {});
    eng::Task<> ShowBullet(std::string inEftCfgId, PlayerView* inView,
                           eng::Transform* inbulletRootTR, BulletCallback showCallback = {});
    eng::Task<> ShowBulletAsyncLoad(std::string inEftCfgId, PlayerView* inView,
                                    eng::Transform* inbulletRootTR,
                                    BulletCallback showCallback = {});

    // Hands an id back; the instance returns to its pool at the next per-frame step.
    void RecycleEffect(int effectId);
    // The template name of a row for a side; empty when the table has no such row.
    std::string GetEffectPrefabName(const std::string& inEftCfgId, CombatCamp inCamp);

    // Once per frame from the match controller: counts show times down and returns expired and
    // handed-back instances to their pools.
    void OnUpdate();
    // Ends the match's effects; the next preparation starts from scratch.
    void Release() override;

    EffecPreloadState MPreloadState() const { return mPreloadState; }
    // The next id (2 and up, wrapping before kGuidWrap).
    int GetEftGuid();

    // Read-outs for tools and tests.
    bool HasContainers() const { return containersReady_; }
    int RunningCount() const { return static_cast<int>(runningDic.size()); }
    int FreeCount(const std::string& prefabName) const;
    const EffectItem* RunningItem(int effectId) const;
    // The preload table in insertion order (empty once the preloads were pooled).
    std::vector<std::pair<std::string, int>> PreloadTable() const { return preloadDic; }
    eng::Transform* EffectRoot() const { return EffectRootTr.Get(); }
    bool IsTemplateCached(const std::string& prefabName) const {
        return _prefabCache.count(prefabName) != 0;
    }
    // Shows that found their pool empty and loaded another instance, since the last Release.
    int PoolMisses() const { return poolMisses_; }
    // Sets the id counter (the next id is one more, with the wrap).
    void SetLastEftGuidForTest(int value) { mEffectId.store(value); }

private:
    using ItemPtr = std::shared_ptr<EffectItem>;
    using Life = std::weak_ptr<int>;

    void CreateContainers();
    void BuildFullTable();
    void BuildGuideTable(const std::vector<int>& roleIds);
    void AddPreloadEntry(const cfg::Ferrowick::Effect& row, CombatCamp camp, int count);
    void AddPreloadCount(const std::string& name, int count);
    bool WarnIfNotPrepared();
    // The guards of a show for a fighter: prepared (warned once), a view (error), shooting on.
    bool MayShowFor(const PlayerView* view);
    static std::string PrefabNameFor(const cfg::Ferrowick::Effect& row, CombatCamp camp);
    static const cfg::Ferrowick::Effect* FindRow(const std::string& id);
    void CollectHangPoints(PlayerView& view, const cfg::Ferrowick::Effect& row);
    ItemPtr TakeIdle(const std::string& prefabName);
    void PutIdle(const ItemPtr& item);
    void Register(int id, const ItemPtr& item);
    void PlaceOnHangPoint(const ItemPtr& item, eng::Transform& point, PlayerView& view,
                          const cfg::Ferrowick::Effect& row, float inLenScale,
                          const GuidCallback& callback, bool passId);
    void ApplyPlacement(eng::GameObject& go, const cfg::Ferrowick::Effect& row, float inLenScale);
    void SetupBulletFromPool(const ItemPtr& item, eng::Transform* inbulletRootTR,
                             eng::Transform* point, const BulletCallback& callback);
    // A template from the cache, or loaded now; null when it cannot be loaded or the manager
    // was released while waiting.
    eng::Task<std::shared_ptr<eng::AssetHandle>> LoadTemplate(std::string prefabName, Life life);
    eng::Task<> ShowPlayerEffectAsyncLoad(std::string id, std::string prefabName,
                                          eng::Ref<PlayerView> view,
                                          std::vector<eng::Ref<eng::Transform>> points,
                                          float inLenScale, GuidCallback callback, Life life);
    eng::Task<> ShowBulletAsyncLoadInternal(std::string id, std::string prefabName,
                                            eng::Ref<eng::Transform> root,
                                            std::vector<eng::Ref<eng::Transform>> points,
                                            BulletCallback callback, Life life);
    eng::Task<> ShowBulletAsyncLoadOne(std::string id, std::string prefabName,
                                       eng::Ref<eng::Transform> root,
                                       eng::Ref<eng::Transform> point, BulletCallback callback,
                                       Life life);
    static bool IsShot();
    static bool IsAlive(const Life& life) { return !life.expired(); }

    // Running instances by id, ordered so walks never depend on hashing.
    std::map<int, ItemPtr> runningDic;
    std::map<std::string, std::deque<ItemPtr>> freeDic;
    std::map<std::string, std::map<CombatCamp, std::string>> mEffectNameDic;
    // Templates loaded during play; their handles are released with the manager.
    std::map<std::string, std::shared_ptr<eng::AssetHandle>> _prefabCache;
    std::vector<std::shared_ptr<eng::AssetHandle>> runtimeHandles_;
    std::vector<std::pair<std::string, int>> preloadDic;
    bool hasPreloadTable_ = false;
    std::map<std::string, float> effectMaxShowTimeDic;
    EffecPreloadState mPreloadState = EffecPreloadState::None;
    eng::Ref<eng::Transform> EffectRootTr;
    std::vector<int> mTobeRecycleGuidList;
    std::vector<eng::Transform*> _handlePointScratch;
    std::atomic<int> mEffectId{1};
    std::function<void()> mProloadedCallback;
    bool containersReady_ = false;
    bool warnedNotPrepared_ = false;
    // Replaced at each release; loading routines keep a weak share to notice it.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    int poolMisses_ = 0;
};

}  // namespace Marrowfen::Quillory
