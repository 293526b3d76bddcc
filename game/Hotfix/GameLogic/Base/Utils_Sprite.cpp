/*
 * Loads sprites and textures from the default package into UI images without blocking. Each load
 * keeps only a weak reference to its widget across the wait and looks it up again afterwards,
 * since the widget may be destroyed meanwhile. The sprite path passes its handle to a holder on
 * the image's object, while the two texture paths release theirs once the texture is set.
 */
#include <exception>

#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/UIImageAssetHolder.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"

namespace Marrowfen::Quillory {

namespace {

// Gives null when there is no default package; the loaders below treat that like a failed load.
std::shared_ptr<eng::AssetHandle> LoadFromDefault(const std::string& location) {
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    return package ? package->LoadAssetAsync(location) : nullptr;
}

// No capturing lambda may share a full expression with co_await (compiler bug).
eng::Task<> WaitLoaded(std::shared_ptr<eng::AssetHandle> handle) {
    auto wait = eng::WaitUntil([handle] { return handle->IsDone(); });
    co_await std::move(wait);
}

// Asset textures are shared and only read by the UI; the shared pointer keeps the texture alive
// while it is shown, also after the handle is released.
std::shared_ptr<eng::ui::Texture> TextureOf(const eng::AssetHandle& handle) {
    // Failure becomes null here, so callers need only test the texture.
    if (!handle.Succeeded())
        return nullptr;
    return std::const_pointer_cast<eng::ui::Texture>(handle.GetAsset<eng::ui::Texture>());
}

}  // namespace

// The location is taken by value because the coroutine may outlive the caller's string.
eng::Task<> Utils::LoadSpriteAsync(eng::ui::Image* image, std::string location,
                                   bool hideWhileLoading) {
    if (image == nullptr)
        co_return;
    eng::Ref<eng::ui::Image> ref(image);
    if (hideWhileLoading)
        image->GetObject().SetActive(false);
    auto handle = LoadFromDefault(location);
    if (handle)
        co_await WaitLoaded(handle);
    eng::ui::Image* live = ref.Get();
    // With the image gone no holder will take the handle, so it is released here.
    if (live == nullptr) {
        if (handle)
            handle->Release();
        co_return;
    }
    std::shared_ptr<eng::ui::Sprite> sprite;
    if (handle && handle->Succeeded()) {
        // A copy: the image holds a mutable sprite, the asset stays immutable.
        if (auto loaded = handle->GetAsset<eng::ui::Sprite>())
            sprite = std::make_shared<eng::ui::Sprite>(*loaded);
    }
    eng::GameObject& object = live->GetObject();
    // A holder from an earlier load is reused, so repeated loads on one image do not stack up
    // components.
    auto* holder = object.GetComponent<UIImageAssetHolder>();
    if (holder == nullptr)
        holder = &object.AddComponent<UIImageAssetHolder>();
    // Bind runs after a failed load too, then with a null sprite.
    holder->Bind(handle, live, std::move(sprite));
    // The object is shown again whether or not the load succeeded, so a failure does not leave it
    // hidden.
    if (hideWhileLoading)
        object.SetActive(true);
}

// A failed load sets a null texture, yet the object is still shown and the callback still runs. If
// the image dies during the wait, the callback is skipped and only the handle is released.
eng::Task<> Utils::LoadRawImgSpriteAsync(eng::ui::RawImage* rawImage, std::string location,
                                         std::function<void()> callback) {
    if (rawImage == nullptr)
        co_return;
    eng::Ref<eng::ui::RawImage> ref(rawImage);
    rawImage->GetObject().SetActive(false);
    auto handle = LoadFromDefault(location);
    if (handle)
        co_await WaitLoaded(handle);
    if (eng::ui::RawImage* live = ref.Get()) {
        live->SetTexture(handle ? TextureOf(*handle) : nullptr);
        live->GetObject().SetActive(true);
        if (callback)
            callback();
    }
    if (handle)
        handle->Release();
}

namespace {

// Unlike the loader above, this one does not hide the object, and a failed load leaves the current
// texture in place.
eng::Task<> LoadRenderTexture(eng::Ref<eng::ui::RawImage> ref, std::string location) {
    // Declared outside the try so that the release at the end also covers a load that threw.
    std::shared_ptr<eng::AssetHandle> handle;
    try {
        handle = LoadFromDefault(location);
        if (handle)
            co_await WaitLoaded(handle);
        auto texture = handle ? TextureOf(*handle) : nullptr;
        if (texture) {
            if (eng::ui::RawImage* live = ref.Get())
                live->SetTexture(texture);
            eng::Engine* engine = eng::Engine::Current();
            if (engine && engine->Device().IsDevelopmentBuild())
                eng::LogInfo("RenderTexture 加载成功: " + location);
        } else {
            eng::LogError("RenderTexture 加载失败: " + location);
        }
    } catch (const std::exception& error) {
        // The task is started without an awaiting caller, so the error is logged here instead of
        // being passed on.
        eng::LogError(std::string("加载过程发生异常：") + error.what());
    }
    if (handle)
        handle->Release();
}

}  // namespace

void Utils::LoadAndSetRenderTexture(eng::ui::RawImage* rawImage, std::string location) {
    // The weak reference is made before the load starts; the caller gets no word of success or
    // failure.
    LoadRenderTexture(eng::Ref<eng::ui::RawImage>(rawImage), std::move(location)).Forget();
}

}  // namespace Marrowfen::Quillory
