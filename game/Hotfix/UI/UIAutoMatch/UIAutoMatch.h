#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIAutoMatch/SplashMatchMaker.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng {
class AssetHandle;
class GameObject;
class Transform;
namespace ui {
class Image;
}
}  // namespace eng

namespace Hotfix::UI {

// Splash match-making: seats the player and five bots (SplashMatchMaker), shows the seats one
// after another with their portraits, then switches to the splash match. It has no buttons. Its
// widgets are bound in UIAutoMatch_Widgets.cpp; the logic is under Logic/UIAutoMatch/.
class UIAutoMatch : public KpTinyGameGUI::Runtime::UIScreen {
public:
    SplashMatchMaker mMatchMaker;
    std::vector<eng::Transform*> mSeatRootList;
    // Set once the seat template's load has ended, whether it succeeded or not.
    std::shared_ptr<eng::AssetHandle> mSeatItemHandle;

    static constexpr const char* kSeatItem = "SeatItem";

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void LoadSideSprites();
    eng::Task<> loadSeatItemAsync();
    eng::Task<> delayAddPlayersAsync();
    eng::Task<> _initOtherPlayerImpl();
    // False when the screen went away during the wait.
    eng::Task<bool> _addPlayer(int index, const cfg::Ferrowick::Role* role, std::string name,
                               bool own);

    std::shared_ptr<eng::AssetHandle> seatItemLoad_;
    bool seatItemLoadEnded_ = false;
    std::vector<eng::GameObject*> mImg;
    eng::ui::Image* mNegoBarCamp01 = nullptr;
    eng::ui::Image* mNegoBarCamp02 = nullptr;
    eng::ui::Image* mImgTop01 = nullptr;
    eng::ui::Image* mImgTop02 = nullptr;
    eng::ui::Image* mImgBottom01 = nullptr;
    eng::ui::Image* mImgBottom02 = nullptr;
    eng::GameObject* mNegoImaRoot01 = nullptr;
    eng::GameObject* mNegoImaRoot02 = nullptr;
};

}  // namespace Hotfix::UI
