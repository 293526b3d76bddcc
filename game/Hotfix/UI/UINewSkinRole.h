#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// On the root of a role's interface model: wears the role's skin parts, the body under
// `BodyRoot` and the head and weapon under the points the body gives. Parts are loaded once per
// model and afterwards moved between their attach point and `FreeGORoot`, so changing skins back
// and forth loads nothing more. Initialisation and updates of one model run one after another in
// the order they were asked for (two at once would attach the same parts twice).
class UINewSkinRole : public eng::Component {
public:
    using SkinDic = UIEventDefine::SkinDic;

    eng::Ref<eng::GameObject> FreeGORoot;
    eng::Ref<eng::GameObject> BodyRoot;
    int mRoleId = 0;
    std::map<int, eng::Ref<eng::GameObject>> skinGODic;
    eng::Ref<UINewSkinBody> currentBody;
    SkinDic mCurrentSkinDic;

    // Template addresses of a part (skin id s: "Pfb_SkinU{s / 10}_{s mod 10}") and of a role.
    static std::string PartAddress(int skinId);
    static std::string RoleAddress(int roleId);

    // Dresses a fresh model in the role's worn body; head and weapon come with the first update.
    eng::Task<> InitializeRoleNewSkinAsync(int inRoleId);
    // Wears the parts of `inDic` (a map lacking Body, Head or Weapon changes nothing), then
    // refreshes the shadow and runs the callback.
    eng::Task<> UpdateSkinAsync(SkinDic inDic, std::function<void()> inCallback = nullptr);
    // The part of that skin attached under `inParent` at rest, from the cache or loaded; null
    // when its template does not load or build.
    eng::Task<eng::GameObject*> LoadOrUpdatePartAsync(int inSkinId, eng::Transform* inParent);
    void RefreshSilhouetteShadow();
    // "_Outline_Width" on the own material of every shown mesh renderer under the model.
    void SetOutlineWidth(float inWidth);

    // Tests: how many part templates this model loaded.
    int PartLoads() const { return partLoads_; }

private:
    struct Queue {
        long long next = 0;
        long long serving = 0;
    };
    // Waits until the request of that ticket is served; false when the model went first. The
    // request hands the turn on when it ends, however it ends.
    eng::Task<bool> WaitTurn(long long ticket);

    eng::Task<> InitializeOnce(int inRoleId);
    eng::Task<> UpdateOnce(SkinDic inDic, std::function<void()> inCallback);
    void Park(eng::GameObject& part);
    void ClearPoint(eng::Transform* point);

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    int partLoads_ = 0;
};

}  // namespace Marrowfen::Quillory
