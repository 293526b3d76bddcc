#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class GameObject;
namespace ui {
class Image;
class Label;
class RawImage;
class Texture;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// One seat of the splash match-making screen: the side's head frame, the fighter's portrait
// (owned by the widget) and name, and the marker of the player's own seat.
class UISeatItem : public eng::Component {
public:
    eng::Ref<eng::ui::Image> SeatBG;
    eng::Ref<eng::ui::Image> SeatFrame;
    eng::Ref<eng::ui::Image> SeatFrameLight;
    eng::Ref<eng::ui::RawImage> ImgRoleIcon;
    eng::Ref<eng::ui::Label> TextName;
    eng::Ref<eng::GameObject> MeGO;

    // The camp's three sprites are loaded one after the other before the rest is shown.
    eng::Task<> SetData(int camp, std::string name, std::shared_ptr<eng::ui::Texture> portrait,
                        bool own);
    void ReleaseRoleIcon();
    const std::shared_ptr<eng::ui::Texture>& RoleIconTexture() const { return _roleIconTexture; }

    void OnDestroyed() override;

private:
    std::shared_ptr<eng::ui::Texture> _roleIconTexture;
};

}  // namespace Hotfix::UI
