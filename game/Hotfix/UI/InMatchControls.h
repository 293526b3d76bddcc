#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/color.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class RawImage;
}  // namespace ui
namespace input {
class ScreenButton;
class ScreenStick;
}  // namespace input
}  // namespace eng

namespace Marrowfen::Quillory {
class BorderController;
class CharacterSystem;
class CombatLogicSingleton;
class FloatingJoystick;
class PaintManager;
class PlayerInput;
}  // namespace Marrowfen::Quillory

namespace Hotfix::UI {

namespace InMatch {

// The match controller, the paint manager and the local fighter only while they exist: asking
// a singleton that is gone would create an empty one in the next scene.
Marrowfen::Quillory::CombatLogicSingleton* Controller();
Marrowfen::Quillory::PaintManager* Paint();
Marrowfen::Quillory::CharacterSystem* LocalFighter();
Marrowfen::Quillory::PlayerInput* Input();

// The desktop development editors show the action sticks; every other build the floating ones.
bool UsesEditorSticks();
// The camp of the roster seat of the local player; None without roster or seat.
Marrowfen::Quillory::CombatCamp GetCurrentPlayerCamp();
// The frame time of the engine's clock, seconds.
float FrameSeconds();
// Seconds rounded up, for the countdown labels.
int CeilSeconds(float seconds);

}  // namespace InMatch

// Finds a widget object by field and path below the screen's root; throws the screen's binding
// error when it is missing.
using WidgetFinder = std::function<eng::GameObject&(std::string_view field, std::string path)>;

// The on-screen controls every in-match screen carries under its combat group, and the steps
// the screens share: stick choice, skill control and cooldown, the dive's pressed look,
// releasing the sticks, and the development keys.
class InMatchControls {
public:
    // Binds every control below `root` ("NegoCombat/").
    void Bind(const WidgetFinder& find, const std::string& root);

    void ChooseSticks();
    // Skill button or skill stick by the local fighter's cast type.
    void SetSkillControlFromFighter();
    void StartSkillCd(float seconds, bool markCd = true);
    // What the countdown does once the cooldown is over.
    enum class SkillCdEnd {
        EnableAtEnd,     // hides the mask and enables the control once, when it runs out
        EnableWhenIdle,  // makes the control usable in every frame without a running cooldown
        HideMaskOnly,    // hides the mask and leaves the control as it is
    };
    // Counts the skill cooldown down, filling its progress image.
    void StepSkillCd(float dt, SkillCdEnd end = SkillCdEnd::EnableAtEnd);
    // The dive's pressed look follows the "DiveBtn" action.
    void StepDivePressedLook();
    // Releases the sticks in use as if the finger had been lifted, and the skill stick.
    void ReleaseSticks();
    // Kill key: every fighter of `firstId`..`lastId` that `target` accepts loses 10000 credited
    // to the local fighter; pause key: the bots' pause toggles. Windows development editor only.
    void StepDevelopmentKeys(
        int firstId, int lastId,
        const std::function<bool(const Marrowfen::Quillory::CharacterSystem&,
                                 const Marrowfen::Quillory::CharacterSystem&)>& target);

    void SetSkillButtonEnabled(bool enabled);
    void SetDiveButtonEnabled(bool enabled);
    void SetSkillStickEnabled(bool enabled);

    eng::GameObject* NegoMoveJoyRoot = nullptr;
    eng::GameObject* NegoMoveJoy = nullptr;
    eng::GameObject* NegoShotJoyRoot = nullptr;
    eng::GameObject* NegoShotJoy = nullptr;
    eng::GameObject* NegoPCMove = nullptr;
    eng::GameObject* NegoPCMoveJoy = nullptr;
    eng::GameObject* NegoPCShot = nullptr;
    eng::GameObject* NegoPCShotJoy = nullptr;
    eng::ui::Button* BtnDive = nullptr;
    eng::ui::Image* ImgDiveCD = nullptr;
    eng::ui::Image* ImgDive = nullptr;
    eng::ui::Button* BtnSkill = nullptr;
    eng::ui::Image* ImgSkillCdMask = nullptr;
    eng::ui::Image* ImgSkllCdProg = nullptr;
    eng::GameObject* NegoRole03Skill = nullptr;
    eng::GameObject* NegoRole03SkillJoy = nullptr;
    eng::ui::Image* NegoRole03SkillJoyCdMask = nullptr;
    eng::ui::Image* ImgRole03SkillCdProg = nullptr;

    Marrowfen::Quillory::FloatingJoystick* moveStick = nullptr;
    Marrowfen::Quillory::FloatingJoystick* shotStick = nullptr;
    eng::input::ScreenStick* pcMoveStick = nullptr;
    eng::input::ScreenStick* pcShotStick = nullptr;
    eng::input::ScreenButton* diveButton = nullptr;
    eng::input::ScreenButton* skillButton = nullptr;
    eng::input::ScreenStick* skillStick = nullptr;

    bool hasSkillJoy = false;
    float maxCd = 0.f;
    float curCd = 0.f;
    bool IsCd = false;
};

// The screen-edge frame: coloured once in the local seat's colour, then shown or hidden.
class InMatchScreenFrame {
public:
    void Bind(const WidgetFinder& find);
    void Show(bool show);

    eng::GameObject* NegoScreenEft = nullptr;
    eng::ui::RawImage* RawImgScreenFrame = nullptr;
    Marrowfen::Quillory::BorderController* mBorderController = nullptr;
    bool mHasInitScreenEftColor = false;
};

}  // namespace Hotfix::UI
