#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Image;
}

namespace Hotfix::UI {

// One per-camp sprite: a sprite of a loaded atlas, named as an image's atlas fields name it.
struct CampSprite {
    std::string atlas;
    std::string atlasSprite;
};

// Images recoloured together: entry k of the list is the sprite of camp k + 1.
struct AutoCampItem {
    eng::Ref<eng::ui::Image> Img;
    std::vector<eng::Ref<eng::ui::Image>> ImgList;
    std::vector<CampSprite> ImgSpriteWithCamp;

    // `owner` names the component in the error of an index outside the list.
    void SetSpriteByCamp(int inCampIndex, const char* owner);
};

struct AutoCampBrawlItem {
    eng::Ref<eng::ui::Image> Img;
    std::vector<CampSprite> ImgSpriteCamps;
};

// Gives the controls the sprites of the local player's side when enabled.
class AutoCamp : public eng::Component {
public:
    std::vector<AutoCampItem> ItemList;

    void OnEnabled() override;
    void SetCamp(int inCamp);
};

// The same for one item, while a match is running; nothing calls it by itself.
class AutoCamp4Single : public eng::Component {
public:
    AutoCampItem TheItem;

    void SetCamp(int inCamp);
};

// The brawl's controls, recoloured by the local fighter's own camp when enabled.
class AutoCampBrawl : public eng::Component {
public:
    AutoCampBrawlItem MoveJoyBG, MoveJoy, ShotJoyBG, ShotJoy, DiveBtn, DiveBtnPressed,
        DiveBtnPressed02, SkillBtn, SkillBtnCooldowning, SkillBtnCooldowningProg, SkillJoyBG,
        SkillJoy, SkillJoyCooldowning, SkillJoynCooldowningProg;

    void OnEnabled() override;
    // The fourteen items in their fixed order.
    std::vector<AutoCampBrawlItem*> Items();
};

// Gives an image the sprite of an atlas entry once the atlas is loaded; an unknown sprite or
// atlas logs one error and leaves the image's sprite.
void ApplyCampSprite(eng::ui::Image* image, const CampSprite& sprite);

}  // namespace Hotfix::UI
