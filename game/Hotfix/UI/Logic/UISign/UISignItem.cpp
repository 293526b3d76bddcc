/*
 * Fills one day cell from a sign entry: reward icon and count, label, badge, claimed mark and
 * animation. SetData does it in one pass and can be repeated on the same cell; the claimed look
 * goes through the virtual ShowFinished, which a derived cell can replace.
 */
#include "Hotfix/UI/Logic/UISign/UISignItem.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::SignState;

void Show(const eng::Ref<eng::GameObject>& object, bool shown) {
    if (eng::GameObject* o = object.Get())
        o->SetActive(shown);
}
}  // namespace

void UISignItem::SetData(const Marrowfen::Quillory::SignDateData* entry) {
    if (entry == nullptr)
        return;
    // The entry is copied into the cell, so the caller's pointer is needed only during this call.
    SignDate = *entry;
    const auto [icon, count] =
        Marrowfen::Quillory::GameDataMgr::Instance().GetSignRewardItemInfo(entry->ConfigTableId);
    // An empty icon name starts no load, and the image keeps its present sprite.
    if (!icon.empty())
        Marrowfen::Quillory::Utils::LoadSpriteAsync(ImgIcon.Get(), icon, false).Forget();
    if (eng::ui::Label* num = TextNum.Get()) {
        num->SetText(std::to_string(count));
        num->GetObject().SetActive(true);
    }
    if (eng::ui::Label* tip = TextTip.Get()) {
        tip->SetText(entry->Text.value_or(""));
        tip->GetObject().SetActive(true);
    }
    const SignState s = entry->State;
    // Retroactive and Again show the badge and animate, Can only animates, and Finished only gets
    // the claimed look.
    Show(LookAd, s == SignState::Retroactive || s == SignState::Again);
    ShowFinished(s == SignState::Finished);
    if (eng::Animator* anim = Anim.Get())
        anim->SetEnabled(s == SignState::Can || s == SignState::Retroactive ||
                         s == SignState::Again);
}

void UISignItem::ShowFinished(bool finished) {
    Show(AllOk, finished);
}

}  // namespace Hotfix::UI
