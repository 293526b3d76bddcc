#pragma once

namespace Marrowfen::Quillory {

// Flags of the run, never saved.
class GlobalData {
public:
    explicit GlobalData(bool needMidgameAd = false) : NeedMidgameAd(needMidgameAd) {}
    bool NeedMidgameAd = false;
};

}  // namespace Marrowfen::Quillory
