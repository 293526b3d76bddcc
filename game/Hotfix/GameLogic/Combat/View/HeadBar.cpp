/*
 * Keeps the bar over a fighter current: health fill, name, local-player marker and buff icons.
 * Icons arrive asynchronously, so OnAddBuff first records a pending count and a load serial, and
 * LoadHeadBuffIconComponent checks both on arrival before it registers the icon. From then on the
 * icon's own number carries the count, while the pending entry marks the buff as known and
 * prevents a second load. OnLateFrame turns the bar parallel to the camera's image plane.
 */
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kIconTemplate = "HeadBuffIcon";

void SetShown(const eng::Ref<eng::ui::Image>& image, bool shown) {
    if (eng::ui::Image* live = image.Get())
        live->GetObject().SetActive(shown);
}

}  // namespace

void HeadBar::InitBar(int /*maxHp*/, eng::Color color, bool isLocalPlayer) {
    SetShown(imgMe, isLocalPlayer);
    if (eng::ui::Image* me = imgMe.Get())
        me->SetColor(color);
    if (eng::ui::Image* fill = imgFill.Get())
        fill->SetColor(color);
    // Runs after the marker was set for the local player, because the brawl overrides that choice.
    if (CombatLogicSingleton::isInstanceAlive() &&
        CombatLogicSingleton::Instance().playState == GamePlayStateType::Brawl)
        SetShown(imgMe, false);
    std::lock_guard lock(_buffIconLock);
    buffIconDic.clear();
    mBuffNumCacheDic.clear();
    // Loads still under way lose their serial and count as stale. nextSerial_ is not reset, so an
    // old load cannot match a later one.
    loadSerial_.clear();
}

void HeadBar::SetHealth(int health, int maxHp) {
    // Stored before the image test, so the numbers are kept even on a bar without a fill.
    Health = health;
    MaxHealth = maxHp;
    eng::ui::Image* fill = imgFill.Get();
    if (fill == nullptr)
        return;
    // An empty maximum shows an empty bar rather than dividing by it.
    fill->SetFillAmount(maxHp > 0 ? static_cast<float>(health) / static_cast<float>(maxHp) : 0.f);
}

void HeadBar::SetName(const std::string& text) {
    if (eng::ui::Label* name = textName.Get())
        name->SetText(text);
}

void HeadBar::OnAddBuff(int buffId, CombatCamp camp, int count) {
    BuffCalls.push_back({true, buffId, camp, count});
    bool load = false;
    {
        std::lock_guard lock(_buffIconLock);
        // Only the first add starts a load. Adding 2 and then 3 while it runs leaves 5 pending,
        // and the single icon arrives showing 5.
        if (!mBuffNumCacheDic.Contains(buffId)) {
            mBuffNumCacheDic.Set(buffId, count);
            // Incremented first, so real serials start at 1 and 0 can mean that none was found.
            loadSerial_.Set(buffId, ++nextSerial_);
            load = true;
        } else if (const auto* shown = buffIconDic.Find(buffId); shown && shown->Get()) {
            HeadBuffIcon& icon = *shown->Get();
            icon.SetBuffNum(icon.MBuffNum() + count);
        } else {
            mBuffNumCacheDic[buffId] += count;
        }
    }
    // Started outside the lock: a load that completes at once reads the count under it.
    if (load)
        LoadHeadBuffIconComponent(buffId, camp).Forget();
}

void HeadBar::OnRemoveBuff(int buffId, int count) {
    BuffCalls.push_back({false, buffId, CombatCamp::None, count});
    const auto* shown = buffIconDic.Find(buffId);
    if (shown == nullptr) {
        // Still loading: the pending count is what the icon will show.
        if (int* pending = mBuffNumCacheDic.Find(buffId))
            *pending -= count;
        return;
    }
    HeadBuffIcon* icon = shown->Get();
    // An icon showing 3 stays with 1 after losing 2, and goes after losing 3. Removing the entry
    // from all three tables lets a later add load afresh.
    if (icon == nullptr || icon->MBuffNum() - count <= 0) {
        if (icon != nullptr)
            eng::Destroy(icon->GetObject());
        buffIconDic.Remove(buffId);
        mBuffNumCacheDic.Remove(buffId);
        loadSerial_.Remove(buffId);
        return;
    }
    icon->SetBuffNum(icon->MBuffNum() - count);
}

void HeadBar::ClearAllBuff() {
    ++ClearCount;
    for (auto& [id, ref] : buffIconDic)
        if (HeadBuffIcon* icon = ref.Get())
            eng::Destroy(icon->GetObject());
    // Emptied after the loop, which still walks this table while destroying the icons.
    buffIconDic.clear();
    mBuffNumCacheDic.clear();
    loadSerial_.clear();
}

int HeadBar::GetBuffNum(int buffId) {
    std::lock_guard lock(_buffIconLock);
    const int* pending = mBuffNumCacheDic.Find(buffId);
    return pending ? *pending : 0;
}

eng::Task<> HeadBar::LoadHeadBuffIconComponent(int buffId, CombatCamp camp) {
    // Everything after the wait goes through self, since the bar may be destroyed while the icon
    // loads.
    eng::Ref<HeadBar> self(this);
    std::uint64_t serial = 0;
    if (const std::uint64_t* current = loadSerial_.Find(buffId))
        serial = *current;
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    std::shared_ptr<eng::AssetHandle> handle =
        package ? package->LoadAssetAsync(kIconTemplate) : nullptr;
    if (handle)
        co_await eng::AwaitOperation(handle);
    HeadBar* bar = self.Get();
    eng::GameObject* instance = nullptr;
    if (bar != nullptr && handle && handle->Succeeded()) {
        eng::Transform* parent = bar->buffRoot ? &bar->buffRoot->GetTransform() : nullptr;
        instance = handle->Instantiate(parent, true);
    }
    if (handle)
        handle->Release();
    if (bar == nullptr) {
        if (instance != nullptr)
            eng::Destroy(*instance);
        co_return;
    }
    const std::uint64_t* current = bar->loadSerial_.Find(buffId);
    // If the buff was cleared during load 4 and added again as load 5, load 4 finds serial 5 and
    // is stale. It must not touch the table entries, which belong to load 5.
    const bool stale = current == nullptr || *current != serial;
    HeadBuffIcon* icon = instance ? instance->GetComponent<HeadBuffIcon>() : nullptr;
    // Also reached when there is no package, the load failed or the template has no HeadBuffIcon.
    if (icon == nullptr) {
        eng::LogError("--LoadHeadBuffIconComponent failed--");
        if (instance != nullptr)
            eng::Destroy(*instance);
        // A later add loads again.
        if (!stale) {
            std::lock_guard lock(bar->_buffIconLock);
            bar->mBuffNumCacheDic.Remove(buffId);
            bar->loadSerial_.Remove(buffId);
        }
        co_return;
    }
    const int count = stale ? 0 : bar->GetBuffNum(buffId);
    if (count <= 0) {
        // Ended (or cleared) while it loaded: nothing to show.
        eng::Destroy(*instance);
        if (!stale) {
            std::lock_guard lock(bar->_buffIconLock);
            bar->mBuffNumCacheDic.Remove(buffId);
            bar->loadSerial_.Remove(buffId);
        }
        co_return;
    }
    icon->Initialized(buffId, camp, count);
    // From here OnAddBuff and OnRemoveBuff change the icon directly instead of the pending count.
    bar->buffIconDic.Set(buffId, eng::Ref<HeadBuffIcon>(icon));
}

void HeadBar::OnLateFrame() {
    // Retried each frame until a main camera exists; the canvas receives it at the same moment.
    if (!cam) {
        eng::ui::Camera* main = eng::ui::Camera::Main();
        if (main == nullptr)
            return;
        cam = eng::Ref<eng::ui::Camera>(main);
        if (auto* canvas = GetObject().GetComponent<eng::ui::Canvas>())
            canvas->SetCamera(main);
    }
    eng::ui::Camera* camera = cam.Get();
    if (camera == nullptr)
        return;
    // Looking at (own position + the camera's forward): the bar lies parallel to the image plane.
    const glm::vec3 forward = camera->GetTransform().Forward();
    const glm::vec3 up = camera->GetTransform().Up();
    // The look-at function expects a unit direction; passing the camera's up vector makes the bar
    // follow its roll too.
    GetTransform().SetRotation(glm::quatLookAtLH(glm::normalize(forward), up));
}

}  // namespace Marrowfen::Quillory
