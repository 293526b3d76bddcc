#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Image;
class Label;
class RawImage;
class Texture;
}  // namespace eng::ui

namespace Hotfix::UI {

// One seat of the brawl match-making screen, in its fighter's camp colours, with the portrait
// (owned by the widget), the name and the player's own marker.
class UIBrawSeatItem : public eng::Component {
public:
    eng::Ref<eng::ui::Image> ImgBG;
    eng::Ref<eng::ui::Image> ImgCampBG;
    eng::Ref<eng::ui::Image> ImgSeatMe;
    eng::Ref<eng::ui::RawImage> ImgRoleIcon;
    eng::Ref<eng::ui::Label> TextName;

    void SetData(int camp, std::string name, bool own, std::shared_ptr<eng::ui::Texture> portrait);
    void ReleaseRoleIcon();
    const std::shared_ptr<eng::ui::Texture>& RoleIconTexture() const { return _roleIconTexture; }

    void OnDestroyed() override;

private:
    std::shared_ptr<eng::ui::Texture> _roleIconTexture;
};

}  // namespace Hotfix::UI
