#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

#include <string_view>

#include "engine/core/object.h"

namespace Marrowfen::Quillory {

namespace {

void Collect(eng::Transform& node, std::map<std::string, eng::Ref<eng::Transform>>& out) {
    for (eng::Transform* child : node.Children()) {
        const std::string& name = child->GetObject().Name();
        if (std::string_view(name).substr(0, 3) == "HP_")
            out.emplace(name, eng::Ref<eng::Transform>(child));
        Collect(*child, out);
    }
}

}  // namespace

void PlayerView::RegisterHangingPoints() {
    hangingPoints_.clear();
    childCallCount_.clear();
    Collect(GetTransform(), hangingPoints_);
}

eng::Transform* PlayerView::GetEffectHangingPoint(const std::string& name) {
    auto it = hangingPoints_.find(name);
    if (it != hangingPoints_.end())
        if (eng::Transform* point = it->second.Get())
            return point;
    return &GetTransform();
}

eng::Transform* PlayerView::GetEffectHangingPointInChild(const std::string& name) {
    auto it = hangingPoints_.find(name);
    eng::Transform* point = it != hangingPoints_.end() ? it->second.Get() : nullptr;
    if (point == nullptr)
        return &GetTransform();
    const int count = point->ChildCount();
    if (count == 0)
        return point;
    std::uint64_t& calls = childCallCount_[name];
    eng::Transform* child =
        point->GetChild(static_cast<int>(calls % static_cast<std::uint64_t>(count)));
    ++calls;
    return child;
}

}  // namespace Marrowfen::Quillory
