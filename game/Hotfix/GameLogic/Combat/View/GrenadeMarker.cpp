/*
 * Builds the ground marker for both grenade indicators and works out where a throw starts and in
 * which direction it goes. LoadAndAttach is the indicators' entry point and runs LocationOf, Load
 * and Attach in turn. Nothing is stored here: the calling indicator keeps the marker and the
 * muzzle from ShotPoint, and the attack indicator hands them back to ThrowDirection.
 */
#include "Hotfix/GameLogic/Combat/View/GrenadeMarker.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/IndicatorAim.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbEffect.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbTrajectory.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory::GrenadeMarker {

std::string LocationOf(const CharacterSystem& fighter) {
    // The 0 is a literal prefix, not padding: camp 1 ends in "_01", and a value of 10 would end in
    // "_010".
    return fmt::format("Pfb_Eft_Role1006AtkIndicator_0{0}", static_cast<int>(fighter.MCamp));
}

// The location is taken by value so that the coroutine owns it across the wait.
eng::Task<eng::GameObject*> Load(std::string location, eng::CancellationToken token) {
    eng::GameObject* instance = nullptr;
    if (eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage()) {
        std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(location);
        co_await eng::AwaitOperation(handle, token);
        // The instance keeps the template loaded while it lives.
        if (handle->Succeeded())
            instance = handle->Instantiate(nullptr, true);
        handle->Release();
    }
    // One message covers a missing package, a failed load and a failed instantiation.
    if (instance == nullptr)
        eng::LogError("--Create Indicator " + location + " failed--");
    co_return instance;
}

void Attach(eng::Component& indicator, eng::GameObject& marker, float scale, PlayerView* view) {
    eng::Transform& t = marker.GetTransform();
    t.SetParent(&indicator.GetTransform(), false);
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalScale(glm::vec3(scale));
    // The quaternion is given as w, x, y, z, so this is the identity. It is set after parenting,
    // so the indicator's own rotation does not turn the marker.
    t.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    marker.SetActive(false);
    // Comes last, so the marker moves along as the indicator's child. Without a view the indicator
    // stays under its present parent.
    if (view != nullptr)
        indicator.GetTransform().SetParent(view->GetEffectHangingPoint("HP_RoleRoot"), true);
}

eng::Task<eng::GameObject*> LoadAndAttach(eng::Component& indicator,
                                          std::shared_ptr<CharacterSystem> fighter, float scale) {
    if (!fighter)
        co_return nullptr;
    // Token and reference are taken while the indicator surely exists; after the wait the plain
    // reference may dangle, so self is tested before Attach uses it. The shared pointer held by
    // value keeps the fighter alive meanwhile.
    const eng::CancellationToken token = indicator.DestroyToken();
    const eng::Ref<eng::Component> self(&indicator);
    eng::GameObject* marker = co_await Load(LocationOf(*fighter), token);
    if (marker == nullptr)
        co_return nullptr;
    if (self.Get() == nullptr) {
        eng::Destroy(*marker);
        co_return nullptr;
    }
    Attach(indicator, *marker, scale, fighter->MPlayerView());
    co_return marker;
}

eng::Transform* ShotPoint(const CharacterSystem& fighter) {
    const cfg::Ferrowick::Trajectory* trajectory = fighter.NormalAtkTrajectory();
    PlayerView* view = fighter.MPlayerView();
    const GameDataMgr& data = GameDataMgr::Instance();
    if (trajectory == nullptr || view == nullptr || !data.ConfigTables)
        return nullptr;
    const cfg::Ferrowick::Effect* row =
        data.ConfigTables->TbEffect().GetOrDefault(trajectory->BulletEffectName);
    if (row == nullptr || row->Handlepoints.empty())
        return nullptr;
    return view->GetEffectHangingPoint(row->Handlepoints.front());
}

glm::vec3 ThrowDirection(const CharacterSystem& fighter, eng::Transform* muzzle,
                         const eng::Transform& marker) {
    PlayerView* view = fighter.MPlayerView();
    // The start point is the muzzle, else the view's position, else the world origin.
    glm::vec3 from = muzzle != nullptr ? muzzle->Position() : glm::vec3(0.f);
    if (muzzle == nullptr && view != nullptr)
        from = view->GetTransform().Position();
    glm::vec3 d = marker.Position() - from;
    // Height is dropped so the throw stays level: from (1, 2, 1) to a marker at (4, 0, 5) the
    // difference (3, -2, 4) becomes (3, 0, 4) before it is normalised.
    d.y = 0.f;
    return IndicatorAim::NormalisedOrZero(d);
}

}  // namespace Marrowfen::Quillory::GrenadeMarker
