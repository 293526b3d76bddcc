/*
 * Fills one cell's texts, tints and icon from plain values. Each control is checked on its own, so
 * a cell lacking some of them still shows the rest.
 */
#include "Hotfix/UI/Base/ListItem.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Other/GameConfig.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {

void Tint(eng::ui::Image* image, int entry) {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    // An entry the tuning asset lacks keeps the tint.
    if (image == nullptr || !data.GameConfig || entry < 0 ||
        entry >= static_cast<int>(data.GameConfig->ItemRarityColor.size()))
        return;
    image->SetColor(data.GameConfig->ItemRarityColor[entry]);
}

}  // namespace

void ListItem::SetData(int index) {
    if (eng::ui::Label* label = Index.Get())
        label->SetText(std::to_string(index));
}

void ListItem::SetData(int index, const std::string& name, const std::string& icon, int rarity) {
    SetData(index);
    if (eng::ui::Label* label = TimeNmae.Get())
        label->SetText(name);
    // Rarity 0 counts as missing: it is logged and the cell is tinted as rarity 3.
    if (rarity == 0) {
        eng::LogError("没有稀有度");
        rarity = 3;
    }
    if (rarity >= 1 && rarity <= 3) {
        // The colour list holds the BG tints in entries 0 to 2 and the BG2 tints in 3 to 5, so
        // rarity 2 uses entries 1 and 4. Other rarities leave both tints alone.
        Tint(BG.Get(), rarity - 1);
        Tint(BG2.Get(), rarity + 2);
    }
    if (eng::ui::Image* image = IconImage.Get())
        Marrowfen::Quillory::Utils::LoadSpriteAsync(image, icon, true).Forget();
}

}  // namespace Hotfix::UI
