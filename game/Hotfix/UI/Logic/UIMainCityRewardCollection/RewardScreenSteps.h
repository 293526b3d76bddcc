#pragma once

#include <string>

#include "Hotfix/UI/Base/ScreenMessages.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"

namespace eng::ui {
class Button;
class Label;
class RawImage;
}  // namespace eng::ui

namespace Hotfix::UI {

class ScratchCard;

// The steps both reward screens take: their texts, their result button, the scratch card.
namespace RewardScreenSteps {

// The text of key in the current language.
std::string Text(const std::string& key);

// Adds (after binding) or removes the handler of the screen's result button, which closes it.
template <typename Screen>
void BindResultButton(Screen& screen, bool add) {
    if (add)
        UIScreenButtonExtension::Add(*screen.mBtnResult,
                                     ENG_METHOD(&screen, &Screen::onBtnResultClicked));
    else if (screen.mBtnResult != nullptr)
        UIScreenButtonExtension::Remove(*screen.mBtnResult,
                                        ENG_METHOD(&screen, &Screen::onBtnResultClicked));
}

// Shows the scratch prompt, resets the lot area's card and hides the result button until the
// card is scratched. Answers the card, or null when the lot area has none.
ScratchCard* PrepareScratch(eng::ui::Label& tip, eng::ui::RawImage& lotArea,
                            eng::ui::Button& result);

}  // namespace RewardScreenSteps
}  // namespace Hotfix::UI
