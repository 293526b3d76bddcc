#pragma once

#include <optional>

#include "Hotfix/GameLogic/Base/SignDateData.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
}
namespace eng::ui {
class Image;
class Label;
}  // namespace eng::ui

namespace Hotfix::UI {

// A day cell of the sign-in screens: the reward's icon and count, the entry's label, the advert
// badge, the claimed mark and the claimable animation.
class UISignItem : public eng::Component {
public:
    eng::Ref<eng::ui::Image> ImgIcon;
    eng::Ref<eng::ui::Label> TextNum;
    eng::Ref<eng::ui::Label> TextTip;
    eng::Ref<eng::GameObject> LookAd;
    eng::Ref<eng::GameObject> AnimRoot;
    eng::Ref<eng::GameObject> AllOk;
    eng::Ref<eng::Animator> Anim;  // optional
    std::optional<Marrowfen::Quillory::SignDateData> SignDate;

    virtual void SetData(const Marrowfen::Quillory::SignDateData* entry);

protected:
    // The claimed look of a finished entry; the monthly cell shrinks instead.
    virtual void ShowFinished(bool finished);
};

}  // namespace Hotfix::UI
