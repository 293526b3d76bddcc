/*
 * Fills one skin cell from its record and reports the cell's skin id through the callback that
 * came with the data. SetData has to run first, because SetSelected and OnBtnClicked both work
 * from the record it stores. SetSelected moves only the visible mark and leaves the stored
 * isSelected as it was.
 */
#include "Hotfix/UI/Logic/UISkin/UISkinItem.h"

#include "Hotfix/GameLogic/Base/Utils.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace {
// A rarity without an entry in the array leaves the colour as it is.
void Tint(eng::ui::Image* image, const std::vector<eng::Color>& colors, int rarity) {
    // Rarity counts from 1: with three colours, rarity 1 takes index 0 and rarity 3 index 2, while
    // 0 and 4 fall outside.
    if (image != nullptr && rarity >= 1 && rarity <= static_cast<int>(colors.size()))
        image->SetColor(colors[static_cast<std::size_t>(rarity - 1)]);
}
}  // namespace

void UISkinItem::SetData(const SkinItemData& data, std::function<void(int skinId)> callback) {
    if (eng::ui::Button* button = Btn.Get())
        UIScreenButtonExtension::Set(*button, ENG_METHOD(this, &UISkinItem::OnBtnClicked));
    mData = data;
    mCallback = std::move(callback);
    Marrowfen::Quillory::Utils::LoadSpriteAsync(Icon.Get(), mData.Icon, false).Forget();
    if (eng::GameObject* flag = SelectedFlag.Get())
        flag->SetActive(mData.isSelected);
    Tint(BG.Get(), Color1, mData.Rare);
    Tint(BG2.Get(), Color2, mData.Rare);
    if (eng::GameObject* locked = ImgLocked.Get())
        locked->SetActive(!mData.isHave);
    // An already selected cell reports itself without a click, and does so last, when its widgets
    // are filled.
    if (mData.isSelected && mCallback)
        mCallback(mData.Id);
}

void UISkinItem::SetSelected(int skinId) {
    if (eng::GameObject* flag = SelectedFlag.Get())
        flag->SetActive(skinId == mData.Id);
}

void UISkinItem::OnBtnClicked() {
    if (mCallback)
        mCallback(mData.Id);
}

void UISkinItem::OnDestroyed() {
    if (eng::ui::Button* button = Btn.Get())
        UIScreenButtonExtension::Clear(*button);
    mCallback = nullptr;
}

}  // namespace Hotfix::UI
