/*
 * Binds the screen's widgets on setup and drops its listeners on destruction.
 */
#include "Hotfix/UI/UIGacha/UIGacha.h"

namespace Hotfix::UI {

void UIGacha::initializeView() {
    BindWidgets();
}

void UIGacha::onUIDestroy() {
    Listeners().RemoveAllListener();
}

}  // namespace Hotfix::UI
