#pragma once

#include "Hotfix/GameLogic/Base/EventId.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/delegate.h"

namespace Marrowfen::Quillory {

// Starts or stops a hub holder's hearing of the role screen: a role change
// (Holder::EH_OnRoleChanged), entering the screen (EH_OnEnterRoleUI) and leaving it
// (EH_OnLevelRoleUI).
template <typename Holder>
void HearRoleScreen(Holder* holder, bool hear) {
    auto& events = GameBase::EventCenter::Instance();
    const auto roleChanged = ENG_METHOD(holder, &Holder::EH_OnRoleChanged);
    const auto entered = ENG_METHOD(holder, &Holder::EH_OnEnterRoleUI);
    const auto left = ENG_METHOD(holder, &Holder::EH_OnLevelRoleUI);
    if (hear) {
        events.AddListener<int>(EventId::OnRoleSelectChagned_0i, roleChanged);
        events.AddListener<>(EventId::OnEnterRoleUI, entered);
        events.AddListener<>(EventId::OnReturnMainCityFromRoleUI, left);
    } else {
        events.RemoveListener<int>(EventId::OnRoleSelectChagned_0i, roleChanged);
        events.RemoveListener<>(EventId::OnEnterRoleUI, entered);
        events.RemoveListener<>(EventId::OnReturnMainCityFromRoleUI, left);
    }
}

}  // namespace Marrowfen::Quillory
