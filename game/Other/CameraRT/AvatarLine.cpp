/*
 * Sums up the state of the avatar camera as text by reading its role cache, and changes nothing.
 */
#include "Other/CameraRT/AvatarLine.h"

#include <fmt/format.h>

#include "Hotfix/UI/UINewSkinRole.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

namespace {

// Keeps a word in the line when no role qualifies.
std::string Ids(const std::string& list) {
    return list.empty() ? "none" : list;
}

}  // namespace

std::string DescribeAvatar() {
    const CameraRT* camera = CameraRT::Instance.Get();
    if (camera == nullptr)
        return "avatar: no camera";
    std::string shown;
    std::string cached;
    for (const auto& [id, ref] : camera->m_RoleDic) {
        // A cached reference can outlive its model; such an entry counts as neither cached nor
        // shown.
        const UINewSkinRole* model = ref.Get();
        if (model == nullptr)
            continue;
        // A space goes before each id but the first.
        cached += (cached.empty() ? "" : " ") + std::to_string(id);
        if (model->GetObject().ActiveSelf())
            shown += (shown.empty() ? "" : " ") + std::to_string(id);
    }
    // -1 stands for no current role and is printed as "none".
    const int current = camera->GetCurrentRoleId();
    const UINewSkinRole* model = camera->CachedRole(current);
    // One axis is enough because CameraRT scales models evenly; without a model it prints 0.
    const float scale = model != nullptr ? model->GetTransform().LocalScale().x : 0.f;
    const bool on = camera->m_Camera && camera->m_Camera->Enabled();
    const eng::Color& c = camera->m_AvatarShadowColor;
    return fmt::format(
        "avatar: current {}, shown {}, cached {}, camera {}, scale {:g}, shadow {} "
        "({:g}, {:g}, {:g}, {:g})",
        current == -1 ? "none" : std::to_string(current), Ids(shown), Ids(cached),
        on ? "on" : "off", scale, camera->m_EnableAvatarShadow ? "on" : "off", c.r, c.g, c.b, c.a);
}

}  // namespace Marrowfen::Quillory
