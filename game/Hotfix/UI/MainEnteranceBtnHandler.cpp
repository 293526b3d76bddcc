/*
 * Answers two button clicks by writing a fixed line to the log; no state is kept.
 */
#include "Hotfix/UI/MainEnteranceBtnHandler.h"

#include "engine/log/log.h"

namespace Hotfix::UI {

void MainEnteranceBtnHandler::OnCreateRoomBtnClicked() {
    eng::LogInfo("---001--");
}

void MainEnteranceBtnHandler::OnEnterRoomBtnClicked() {
    eng::LogInfo("---002--");
}

}  // namespace Hotfix::UI
