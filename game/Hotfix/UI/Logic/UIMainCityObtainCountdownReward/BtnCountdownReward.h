#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Hotfix/GameLogic/Base/CountdownRewardBag.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class Transform;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Marrowfen::Quillory {

// A button showing one box of the countdown bag: its remaining time counted down by frame
// time, a sprite for counting and one for ready, a wiggle with random pauses once ready, and
// the reward collection screen on a ready click. No screen of this build feeds it a box.
class BtnCountdownReward : public eng::Component {
public:
    static inline const std::string SprBG = "Spr_Reward_Collect_BG";
    static inline const std::string SprCollectReward = "Spr_Reward_CollectionReward";

    // Template fields.
    eng::Ref<eng::ui::Button> BtnMe;
    eng::Ref<eng::ui::Image> ImgBG;
    eng::Ref<eng::ui::Label> TextCountdownTime;

    std::optional<CountdownRewardBagItem> mData;
    int leftSeconds = 0;
    int imgState = 0;  // 0 none yet, 1 counting, 2 ready
    eng::Transform* MyTransform = nullptr;
    eng::Animator* MyAnim = nullptr;
    float timeDelta = 0.f;
    float reEnableTime = 10.f;

    void SetData(const CountdownRewardBagItem& box);
    void onBtnMeClicked();
    // After the box's rewards were taken: the box leaves the bag.
    static void OnRewardCollectionFetched(std::int64_t startTime);
    // The end of one wiggle (a named message of the wiggle clip): a pause of 0.5 to 1.5 s.
    void OnAnimOver(const std::string& argument);

    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void ShowSprite(const std::string& name);
    void SetText(const std::string& text);
};

}  // namespace Marrowfen::Quillory
