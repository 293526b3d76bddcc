#include "Hotfix/Guide/GuideManager.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"

namespace Marrowfen::Quillory {

bool GuideManager::IsAllGuideFinished() const {
    if (!GameDataMgr::isInstanceAlive())
        return true;
    auto& data = GameDataMgr::Instance();
    for (const auto& guide : mGuideConfigDatas)
        if (data.NeedGuide(guide.MGuideId))
            return false;
    return true;
}

}  // namespace Marrowfen::Quillory
