#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIBrawlMatch/BrawlMatchMaker.h"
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

// Brawl match-making: seats all eight fighters at once (BrawlMatchMaker), shows them one by one,
// the player first, then switches to the brawl. It has no buttons. Its widgets are
// bound in UIBrawlMatch_Widgets.cpp; the logic is under Logic/UIBrawlMatch/.
class UIBrawlMatch : public KpTinyGameGUI::Runtime::UIScreen {
public:
    BrawlMatchMaker mMatchMaker;
    std::vector<eng::Transform*> SeatAry;
    // Set once the seat template's load has ended, whether it succeeded or not.
    std::shared_ptr<eng::AssetHandle> mSeatItemHandle;

    static constexpr const char* kSeatItem = "BrawSeatItem";

    eng::ui::Image* ImgLightColor() const { return mImgLightColor; }
    eng::ui::Image* ImgDarkColor() const { return mImgDarkColor; }

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    eng::Task<> loadSeatItemAsync();
    eng::Task<> RandomSeatdownAsync();
    // False when the screen went away during the wait.
    eng::Task<bool> AddPlayerUIViewAsync(AddPlayerData entry);

    std::shared_ptr<eng::AssetHandle> seatItemLoad_;
    bool seatItemLoadEnded_ = false;
    std::vector<eng::GameObject*> mNegoSeatPos;
    eng::ui::Image* mImgLightColor = nullptr;
    eng::ui::Image* mImgDarkColor = nullptr;
    eng::GameObject* mNegoSeatPoss = nullptr;
};

}  // namespace Hotfix::UI
