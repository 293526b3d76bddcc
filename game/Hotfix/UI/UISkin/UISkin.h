/*
 * Keeps what a role's skins screen has to remember between its asynchronous steps: the role level,
 * the chosen tab and skin, the cells and the widgets. BindWidgets fills the widget pointers, which
 * are null before it runs. UpdateRoleViewAsync is the entry to a rebuild and RebuildOnce a single
 * pass, with the flags at the end of the class deciding whether another pass follows. The screen
 * is used through its tab, equip and cell handlers.
 */
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/AccountData.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
// Forward declarations are enough here because the header uses these types through pointers; a
// source file that looks inside one needs its full header.
class NewSkin;
class RoleLevel;
}  // namespace cfg::Ferrowick

namespace eng {
class AssetHandle;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class UISkinItem;

// One role's skins: a tab per part, the part's skins as cells, a preview of the role in the
// chosen skins with their bonuses and outfit, and equip. The widget part is UISkin_Widgets.cpp;
// the logic is under Logic/UISkin/.
class UISkin : public KpTinyGameGUI::Runtime::UIScreen {
public:
    using SkinType = Marrowfen::Quillory::SkinType;

    int mRoleLevelId = 0;
    // Not owned: a read-only table row, null until a role is set.
    const cfg::Ferrowick::RoleLevel* mRoleLevel = nullptr;
    SkinType mCurType = SkinType::Head;
    // BindWidgets leaves these three entries null; they are filled elsewhere.
    std::array<eng::GameObject*, 3> mTypeTransforms{};
    // Optional, so that "no list yet" can be told apart from a list with no skins in it.
    std::optional<std::vector<const cfg::Ferrowick::NewSkin*>> mAllSkinList;
    std::vector<UISkinItem*> mSkinItemList;
    // Empty until there is a map for the role, which differs from a map without entries.
    std::optional<Marrowfen::Quillory::SkinMap> mCurRoleAvatarDic;
    bool mHasShowSkin = false;
    int mCurShowSkinId = 0;
    std::shared_ptr<eng::AssetHandle> mSkinItemAssetHandle;

    // Widgets, bound by path in initializeView.
    eng::GameObject* mNegoSkinList = nullptr;
    eng::ui::RawImage* mImgRoleAvatar = nullptr;
    eng::ui::Image* mImgCurrentWeaponBG = nullptr;
    eng::ui::Image* mImgCurrentWeaponBG1 = nullptr;
    eng::ui::Image* mImgCurrentWeaponIcon = nullptr;
    eng::ui::Label* mTextOutfitName = nullptr;
    eng::ui::Image* mImgOutfitNameBG = nullptr;
    // Numbered names start at 1 and the arrays at 0, so mImgOutfitColor2 is entry 1; the arrays
    // below follow the same rule.
    std::array<eng::ui::Image*, 3> mImgOutfitColor{};  // mImgOutfitColor1..3
    eng::ui::Image* mImgOutfitBGColor = nullptr;
    std::array<eng::ui::Image*, 6> mImgOutfitBGColorN{};  // mImgOutfitBGColor1..6
    eng::ui::Label* mTextOutfitAttributeDesc = nullptr;
    eng::ui::Label* mTextOutfitAttributeValue = nullptr;
    eng::ui::Image* mImgPropertyDisplayIcon = nullptr;
    // This array and the next four are parallel: entry i of each belongs to attribute row i + 1.
    std::array<eng::GameObject*, 3> mNegoAttribute{};      // mNegoAttribute1..3
    std::array<eng::ui::Label*, 3> mTextAttributeName{};   // mTextAttributeName1..3
    std::array<eng::ui::Label*, 3> mTextAttributeValue{};  // mTextAttributeValue1..3
    std::array<eng::ui::Image*, 3> mImgAttributesBG{};     // mImgAttributes1_1..3_1
    std::array<eng::ui::Image*, 3> mImgAttributesIcon{};   // mImgAttributes1_2..3_2
    eng::GameObject* mNegoCurSet = nullptr;
    eng::ui::Label* mTextCurSetTip = nullptr;
    eng::ui::Label* mTextCurSetAttrName = nullptr;
    eng::ui::Label* mTextCurSetAttrValue = nullptr;
    eng::GameObject* mNegoNoOutfit = nullptr;
    eng::ui::Label* mTextTotalHp = nullptr;
    eng::ui::Label* mTextTotalAtk = nullptr;
    eng::ui::Label* mTextTotalMoveSpeed = nullptr;
    eng::ui::Label* mTextDeployState = nullptr;
    eng::ui::Image* mImgDeployed = nullptr;
    eng::ui::Image* mImgNotDeployed = nullptr;
    eng::ui::Button* mBtnHead = nullptr;
    eng::ui::Button* mBtnBody = nullptr;
    eng::ui::Button* mBtnWeapon = nullptr;
    // Two separate buttons with a label each, mBtnEquip and mBtnEquiped, rather than one button
    // with changing text.
    eng::ui::Button* mBtnEquip = nullptr;
    eng::ui::Label* mTextEquip = nullptr;
    eng::ui::Button* mBtnEquiped = nullptr;
    eng::ui::Label* mTextEquiped = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;

    void onBtnHeadClicked();
    void onBtnBodyClicked();
    void onBtnWeaponClicked();
    void onBtnEquipClicked();
    void onBtnEquipedClicked();
    void onBtnReturnClicked();

    // Rebuilds run one after another; requests while one runs collapse into one more.
    eng::Task<> UpdateRoleViewAsync();
    // The skin is a raw pointer held across suspension, so the row must outlive the task.
    eng::Task<> AddSkinItemAsync(int position, const cfg::Ferrowick::NewSkin* skin, bool selected);
    void OnSkinItemSelected(int skinId);
    void UpdateSkinAttributeDisplay(const std::vector<int>& props);
    // Static, so it reads no screen state: level and props come in as arguments, and the results
    // go out through the three references.
    static void AddAttributeValues(const cfg::Ferrowick::RoleLevel& level,
                                   const std::vector<int>& props, int& hp, int& atk, float& speed);
    // May return nothing, so the caller has to test the result before showing it.
    static std::optional<std::string> TryGetPropShowValue(int value, int rate);
    static std::string GetAttributeName(int attributeId);

    // A read-only count, by which outside code can tell that a rebuild has ended.
    int RebuildsFinished() const { return rebuildsFinished_; }

protected:
    void initializeView() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindButtons(bool add);
    eng::Task<> RebuildOnce();
    void ShowCurrentSet(int outfit);
    void ShowOutfit(int skinId);
    void ShowEquipState(bool worn);
    void SelectTab(SkinType type);

    // The first flag marks a running rebuild, the second a request that came in meanwhile; one
    // flag is enough for many requests because they share a single extra pass.
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;
    int rebuildsFinished_ = 0;
};

}  // namespace Hotfix::UI
