// The fighter's hit, born, dive and death presentation. Until the hit presentation lands these
// do the least the fighter's logic relies on: the head bar follows the hit points, the body is
// shown and hidden, the revival puts the fighter back at its spawn point.
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

void PlayerView::InitHitEffect(eng::Transform* /*body*/) {}

void PlayerView::StartFlash() {}

void PlayerView::StartShake() {}

void PlayerView::UpdateHitEffect() {}

void PlayerView::Health_OnValueChanged(int hp, int maxHp) {
    if (HeadBar* bar = headBar.Get())
        bar->SetHealth(hp, maxHp);
}

void PlayerView::ShowRoleView(bool show) {
    if (eng::GameObject* body = roleSingleView.Get())
        body->SetActive(show);
}

void PlayerView::BornView() {
    GetTransform().SetPosition(MBormPos);
    GetTransform().SetRotation(MBornRotation);
    GetObject().SetActive(true);
    ShowHpBar(true);
}

void PlayerView::ShowViewWithScale(bool /*show*/) {}

void PlayerView::ResetShowViewScaleTokenSource() {
    if (showViewScaleTokenSource && !showViewScaleTokenSource->IsDisposed()) {
        showViewScaleTokenSource->Cancel();
        showViewScaleTokenSource->Dispose();
    }
    showViewScaleTokenSource.emplace();
}

void PlayerView::ShowDiveStartAgent() {}

}  // namespace Marrowfen::Quillory
