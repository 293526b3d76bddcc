/*
 * Runs the skins screen of one role: three tabs list the skins by part, a tap on a cell previews a
 * skin, and the equip button saves it. onOpen stores the role level and starts
 * UpdateRoleViewAsync, which repeats RebuildOnce until no request is left. mCurRoleAvatarDic links
 * the two halves: it starts with the worn skins, OnSkinItemSelected writes each previewed skin
 * into it, and the next rebuild marks cells and sums bonuses from it. Rebuilding waits on asset
 * loading, so code after a wait first checks that the screen still exists.
 */
#include "Hotfix/UI/UISkin/UISkin.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "Hotfix/UI/Logic/UISkin/OpenUISkinParams.h"
#include "Hotfix/UI/Logic/UISkin/UISkinItem.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::StaticValue;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using Self = UISkin;
constexpr const char* kCellTemplate = "SkinItem";
constexpr float kChosenTabScale = 1.6f;

// Gives null both when the tables are not there and when the id has no row, so callers need a
// single check. Skin ids are looked up here directly, as a skin shares its id with its item.
const cfg::Ferrowick::Item* ItemRow(int id) {
    auto& data = GameDataMgr::Instance();
    return data.ConfigTables ? data.ConfigTables->TbItem().GetOrDefault(id) : nullptr;
}

// A skin without an item row gets 0, which sorts before rarities 1 to 3 and has no colour in
// RareColor.
int Rarity(int skinId) {
    const auto* item = ItemRow(skinId);
    return item != nullptr ? static_cast<int>(item->Rarity) : 0;
}

// ⌈0.0001 × (base × rate) + value⌉: the product in integers, the rest in single precision.
int ScaledBonus(int base, int rate, int value) {
    // A rate of 500 means 5%: base 1234, rate 500 and value 5 give 61.7 + 5 = 66.7, so 67. The
    // product base * rate must fit in an int.
    return static_cast<int>(std::ceil(StaticValue::Percentage * static_cast<float>(base * rate) +
                                      static_cast<float>(value)));
}

float SpeedBonus(float base, int rate, int value) {
    // Speed stays fractional, unlike the other two attributes: base 5, rate 1000 and value 0 give
    // about 0.5.
    return base * static_cast<float>(rate) * StaticValue::Percentage + static_cast<float>(value);
}

const char* IconOf(int attributeId) {
    switch (attributeId) {
        case StaticValue::ATTRIBUTE_MOVESPD:
            return "Spr_Role_1_122";
        case StaticValue::ATTRIBUTE_ATK:
            return "Spr_Role_1_162";
        case StaticValue::ATTRIBUTE_HP:
            return "Spr_Role_1_120";
        default:
            return nullptr;
    }
}

// The rarity's colour j (0..2) of the tuning asset; none for a rarity outside 1..3 or an entry
// the asset does not hold.
const eng::Color* RareColor(int rarity, int j) {
    const auto& config = GameDataMgr::Instance().GameConfig;
    if (config == nullptr || rarity < 1 || rarity > 3)
        return nullptr;
    // The colours lie in one flat list, three to a rarity: rarity 2 with j = 1 reads index 3 * 1 +
    // 1 = 4.
    const std::size_t k = static_cast<std::size_t>(3 * (rarity - 1) + j);
    return k < config->OutfitRareColor.size() ? &config->OutfitRareColor[k] : nullptr;
}

void Tint(eng::ui::Graphic* graphic, const eng::Color* color) {
    if (graphic != nullptr && color != nullptr)
        graphic->SetColor(*color);
}

void SetShown(eng::Component* widget, bool shown) {
    if (widget != nullptr)
        widget->GetObject().SetActive(shown);
}

std::string Lang(const std::string& key) {
    return GameDataMgr::Instance().GetCurLanguageText(key);
}
}  // namespace

void Self::initializeView() {
    BindWidgets();
    BindButtons(true);
    // It is the parent of each tab button that gets scaled. The order must follow the SkinType
    // values, because RebuildOnce compares the array index with mCurType.
    mTypeTransforms = {&mBtnHead->GetObject().GetTransform().Parent()->GetObject(),
                       &mBtnBody->GetObject().GetTransform().Parent()->GetObject(),
                       &mBtnWeapon->GetObject().GetTransform().Parent()->GetObject()};
    mTextEquip->SetText(Lang("装备"));
    mTextEquiped->SetText(Lang("已装备"));
}

void Self::BindButtons(bool add) {
    // One table serves both directions, so a button added here is also unbound in onUIDestroy.
    const UIScreenButtonExtension::Binding bindings[] = {
        {mBtnHead, ENG_METHOD(this, &Self::onBtnHeadClicked)},
        {mBtnBody, ENG_METHOD(this, &Self::onBtnBodyClicked)},
        {mBtnWeapon, ENG_METHOD(this, &Self::onBtnWeaponClicked)},
        {mBtnEquip, ENG_METHOD(this, &Self::onBtnEquipClicked)},
        {mBtnEquiped, ENG_METHOD(this, &Self::onBtnEquipedClicked)},
        {mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked)},
    };
    UIScreenButtonExtension::Bind(bindings, add);
}

void Self::removeEvents() {
    Listeners().RemoveAllListener();
}

void Self::onUIDestroy() {
    BindButtons(false);
    Listeners().RemoveAllListener();
    mSkinItemList.clear();
    // The template handle is kept for as long as the screen lives, so that later rebuilds can
    // create cells without loading again; it is released only here.
    if (mSkinItemAssetHandle) {
        mSkinItemAssetHandle->Release();
        mSkinItemAssetHandle.reset();
    }
}

void Self::onOpen(eng::AnyRef userData) {
    auto& data = GameDataMgr::Instance();
    const auto* params = userData.As<OpenUISkinParams>();
    const auto* level = params != nullptr ? data.GetRoleLevelConfig(params->RoleLevelId) : nullptr;
    if (level == nullptr) {
        // Every later step reads the role's level row: without it the screen cannot stand.
        eng::LogError(params == nullptr
                          ? std::string("UISkin: 缺少打开参数 OpenUISkinParams，返回角色界面")
                          : fmt::format("UISkin: 不存在id为{0}的角色等级配置，返回角色界面",
                                        params->RoleLevelId));
        CloseSelf(*this);
        OpenScreen("UIRole");
        return;
    }
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    // These three fields must be set before the rebuild starts, since it reads the role id, the
    // tab and the level row.
    mRoleLevelId = params->RoleLevelId;
    mCurType = static_cast<SkinType>(params->OpenType);
    mRoleLevel = level;
    UpdateRoleViewAsync().Forget();
    const bool deployed =
        data.MAccountData && mRoleLevelId == data.MAccountData->SelectedRoleLevelId;
    mTextDeployState->SetText(Lang(deployed ? "已登场" : "未登场"));
    SetShown(mImgDeployed, deployed);
    SetShown(mImgNotDeployed, !deployed);
    ShowAvatarTexture(mImgRoleAvatar);
    Utils::ScaleRoleSkinAvatar(1101);
}

void Self::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    ClearAvatarTexture(mImgRoleAvatar);
}

void Self::SelectTab(SkinType type) {
    // The tab is stored before the request. If a rebuild is already running, the request only asks
    // for another pass, and that pass reads the new tab.
    mCurType = type;
    UpdateRoleViewAsync().Forget();
}

void Self::onBtnHeadClicked() {
    SelectTab(SkinType::Head);
}
void Self::onBtnBodyClicked() {
    SelectTab(SkinType::Body);
}
void Self::onBtnWeaponClicked() {
    SelectTab(SkinType::Weapon);
}

eng::Task<> Self::UpdateRoleViewAsync() {
    // Only one rebuild runs at a time, since two would fill the same cells. A call during a
    // rebuild leaves a note and returns; three such calls during one pass still cause just one
    // more pass.
    if (rebuilding_) {
        rebuildAgain_ = true;
        co_return;
    }
    eng::Ref<Self> self(this);
    rebuilding_ = true;
    do {
        // Cleared before the pass and not after it, so that a request arriving while RebuildOnce
        // waits is kept for the loop test.
        rebuildAgain_ = false;
        co_await RebuildOnce();
        // The members are gone with the screen, so the flags are left untouched.
        if (!self)
            co_return;
        ++rebuildsFinished_;
    } while (rebuildAgain_);
    rebuilding_ = false;
}

eng::Task<> Self::RebuildOnce() {
    eng::Ref<Self> self(this);
    auto& data = GameDataMgr::Instance();
    for (int i = 0; i < 3; ++i)
        if (mTypeTransforms[i] != nullptr)
            mTypeTransforms[i]->GetTransform().SetLocalScale(
                glm::vec3(i == static_cast<int>(mCurType) ? kChosenTabScale : 1.f));
    // Both lists are fetched once and reused by later passes. Fetching the dictionary again would
    // drop the previews that OnSkinItemSelected has written into it.
    if (!mAllSkinList)
        mAllSkinList = data.GetRoleNewSkinConfigList(mRoleLevelId);
    mSkinItemList.clear();
    if (!mCurRoleAvatarDic)
        mCurRoleAvatarDic = data.GetRoleWornNewSkinDic(mRoleLevelId);
    // All cells are hidden first, and AddSkinItemAsync shows those it reuses. Going from ten skins
    // to six leaves the last four hidden and ready for another tab.
    for (eng::Transform* child : mNegoSkinList->GetTransform().Children())
        child->GetObject().SetActive(false);

    int hp = 0;
    int atk = 0;
    float speed = 0.f;
    // Holds 0 while no chosen skin has been seen, the outfit's id while all of them agree, and -1
    // once two differ. Ids 1011 and 1012 both give 101; a following 1023 gives 102, so the result
    // becomes -1 and stays there.
    int outfit = 0;
    for (const auto* skin : *mAllSkinList) {
        const int* worn = mCurRoleAvatarDic->Find(skin->Type);
        if (worn == nullptr || *worn != skin->Id)
            continue;
        if (outfit == 0)
            outfit = skin->Id / 10;
        else if (outfit > 0 && outfit != skin->Id / 10)
            outfit = -1;
        AddAttributeValues(*mRoleLevel, skin->AddPropsAry, hp, atk, speed);
    }

    std::vector<const cfg::Ferrowick::NewSkin*> cells;
    for (const auto* skin : *mAllSkinList)
        if (skin->Type == mCurType)
            cells.push_back(skin);
    // Lower rarity comes first and the smaller id breaks a tie: id 5 of rarity 1, id 3 of rarity 2
    // and id 4 of rarity 1 end up as 4, 5, 3.
    std::stable_sort(cells.begin(), cells.end(), [](const auto* a, const auto* b) {
        const int ra = Rarity(a->Id);
        const int rb = Rarity(b->Id);
        return ra != rb ? ra < rb : a->Id < b->Id;
    });
    const int* previewed = mCurRoleAvatarDic->Find(mCurType);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells are awaited one after another, because AddSkinItemAsync compares the position with
        // the number of children present at that time.
        co_await AddSkinItemAsync(static_cast<int>(i), cells[i],
                                  previewed != nullptr && *previewed == cells[i]->Id);
        // The wait may outlast the screen, and the widgets must not be used after that.
        if (!self || IsPendingDestroy())
            co_return;
    }

    mTextTotalHp->SetText(fmt::format("{}", hp));
    mTextTotalAtk->SetText(fmt::format("{}", atk));
    mTextTotalMoveSpeed->SetText(fmt::format("{}", speed));
    ShowCurrentSet(outfit);
}

void Self::ShowCurrentSet(int outfit) {
    auto& data = GameDataMgr::Instance();
    // Both 0 and -1 skip the table lookup, so no skins and mixed skins lead to the same no-outfit
    // view.
    const auto* row = outfit > 0 && data.ConfigTables
                          ? data.ConfigTables->TbOutfit().GetOrDefault(outfit)
                          : nullptr;
    if (row == nullptr) {
        mNegoCurSet->SetActive(false);
        mNegoNoOutfit->SetActive(true);
        return;
    }
    mNegoCurSet->SetActive(true);
    mNegoNoOutfit->SetActive(false);
    mTextCurSetTip->SetText(Lang("套装属性"));
    bool any = false;
    const auto& props = row->AddPropsAry;
    // The properties come in threes of attribute id, flat value and rate. The bound ignores an
    // incomplete tail: 7 numbers are read as two triples.
    for (std::size_t i = 0; i + 2 < props.size(); i += 3) {
        const int id = props[i];
        const int value = props[i + 1];
        const int rate = props[i + 2];
        if (value <= 0 && rate <= 0)
            continue;
        any = true;
        if (id == StaticValue::ATTRIBUTE_HP) {
            mTextCurSetAttrName->SetText(Lang("生命"));
            mTextCurSetAttrValue->SetText(
                fmt::format("{}", ScaledBonus(mRoleLevel->MaxHp, rate, value)));
        } else if (id == StaticValue::ATTRIBUTE_ATK) {
            mTextCurSetAttrName->SetText(Lang("攻击"));
            mTextCurSetAttrValue->SetText(
                fmt::format("{}", ScaledBonus(mRoleLevel->Atk, rate, value)));
        } else if (id == StaticValue::ATTRIBUTE_MOVESPD) {
            mTextCurSetAttrName->SetText(Lang("移动速度"));
            mTextCurSetAttrValue->SetText(
                fmt::format("{}", SpeedBonus(mRoleLevel->NormalMoveSpeed, rate, value)));
        }
    }
    if (!any) {
        mTextCurSetAttrName->SetText("");
        mTextCurSetAttrValue->SetText(Lang("无属性"));
    }
}

void Self::AddAttributeValues(const cfg::Ferrowick::RoleLevel& level, const std::vector<int>& props,
                              int& hp, int& atk, float& speed) {
    // Adds to the caller's totals, which must therefore be initialised. Health and attack are
    // rounded up for each triple, not at the end: two skins giving 10.2 each add 11 + 11 = 22,
    // while rounding the sum would give 21.
    for (std::size_t i = 0; i + 2 < props.size(); i += 3) {
        const int id = props[i];
        const int value = props[i + 1];
        const int rate = props[i + 2];
        if (value <= 0 && rate <= 0)
            continue;
        if (id == StaticValue::ATTRIBUTE_HP)
            hp += ScaledBonus(level.MaxHp, rate, value);
        else if (id == StaticValue::ATTRIBUTE_ATK)
            atk += ScaledBonus(level.Atk, rate, value);
        else if (id == StaticValue::ATTRIBUTE_MOVESPD)
            speed += SpeedBonus(level.NormalMoveSpeed, rate, value);
    }
}

std::optional<std::string> Self::TryGetPropShowValue(int value, int rate) {
    // A flat value wins over a rate when both are set. Rates are hundredths of a percent, so 550
    // becomes "+5.5%"; with neither above zero there is nothing to show, and callers skip the
    // triple.
    if (value > 0)
        return fmt::format("+{0}", value);
    if (rate > 0)
        return fmt::format("+{0}%", static_cast<double>(rate) / 100.0);
    return std::nullopt;
}

std::string Self::GetAttributeName(int attributeId) {
    switch (attributeId) {
        case StaticValue::ATTRIBUTE_HP:
            return Lang("生命");
        case StaticValue::ATTRIBUTE_ATK:
            return Lang("攻击");
        case StaticValue::ATTRIBUTE_MOVESPD:
            return Lang("移动速度");
        default:
            return "";
    }
}

eng::Task<> Self::AddSkinItemAsync(int position, const cfg::Ferrowick::NewSkin* skin,
                                   bool selected) {
    const auto* item = skin != nullptr ? ItemRow(skin->Id) : nullptr;
    // A skin without an item row has no icon or rarity to show, so it gets no cell.
    if (item == nullptr)
        co_return;
    eng::Ref<Self> self(this);
    eng::CancellationToken token = DestroyToken();
    if (!mSkinItemAssetHandle) {
        eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
        if (package == nullptr)
            co_return;
        // The handle is stored before the wait, so another call made meanwhile finds it and waits
        // in the branch below instead of starting a second load. The local copy keeps the handle
        // alive if onUIDestroy resets the member during the wait.
        mSkinItemAssetHandle = package->LoadAssetAsync(kCellTemplate);
        std::shared_ptr<eng::AssetHandle> handle = mSkinItemAssetHandle;
        if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self)
            co_return;
    } else {
        // The load was started by an earlier call, so this one checks it once a frame.
        // Cancellation or a destroyed screen ends the wait before the member is read again.
        while (!mSkinItemAssetHandle->IsDone())
            if (co_await eng::NextFrame(token).SuppressCancellation() || !self)
                co_return;
    }
    // A failed load has logged the loader's error.
    if (!mSkinItemAssetHandle->Succeeded())
        co_return;

    SkinItemData cell;
    cell.Id = item->Id;
    cell.Rare = static_cast<int>(item->Rarity);
    cell.Icon = item->Icon;
    cell.isSelected = selected;
    cell.isHave = GameDataMgr::Instance().IsRoleHasUnlockedNewSkin(mRoleLevelId, skin->Id);

    eng::Transform& content = mNegoSkinList->GetTransform();
    UISkinItem* widget = nullptr;
    // Existing children are reused before new ones are made: with four children, position 2 takes
    // over the third, and position 4 creates a fifth.
    if (position < static_cast<int>(content.Children().size())) {
        eng::GameObject& child =
            content.Children()[static_cast<std::size_t>(position)]->GetObject();
        child.SetActive(true);
        widget = child.GetComponent<UISkinItem>();
    } else {
        eng::GameObject* instance = mSkinItemAssetHandle->Instantiate(&content);
        widget = instance != nullptr ? instance->GetComponent<UISkinItem>() : nullptr;
    }
    if (widget == nullptr)
        co_return;
    // The cell gets a Ref to the screen, so a tap that arrives after the screen is gone has no
    // effect.
    widget->SetData(cell, [self](int skinId) {
        if (Self* screen = self.Get())
            screen->OnSkinItemSelected(skinId);
    });
    mSkinItemList.push_back(widget);
}

// Previews a skin without equipping it: the icon, outfit panel, attributes and avatar change here,
// while saving is left to onBtnEquipClicked.
void Self::OnSkinItemSelected(int skinId) {
    auto& data = GameDataMgr::Instance();
    if (auto* analytics = Marrowfen::Quillory::AnalyticsAgent::Instance)
        analytics->LogNewSkinChange();
    if (const auto* item = ItemRow(skinId)) {
        const int r = static_cast<int>(item->Rarity);
        Tint(mImgCurrentWeaponBG1, RareColor(r, 1));
        Tint(mImgCurrentWeaponBG, RareColor(r, 0));
        Utils::LoadSpriteAsync(mImgCurrentWeaponIcon, item->Icon, false).Forget();
    }
    for (UISkinItem* cell : mSkinItemList)
        cell->SetSelected(skinId);
    ShowOutfit(skinId);
    const auto* skin =
        data.ConfigTables ? data.ConfigTables->TbNewSkin().GetOrDefault(skinId) : nullptr;
    if (skin != nullptr) {
        // Remembered for the equip button, which acts on the last previewed skin.
        mCurShowSkinId = skinId;
        UpdateSkinAttributeDisplay(skin->AddPropsAry);
        // value() needs a filled dictionary. RebuildOnce fetches it before it creates the first
        // cell, so it is there by the time a cell can be tapped.
        mCurRoleAvatarDic.value().Set(skin->Type, skinId);
        // The first preview sends the show message and later ones only the update message. Both
        // carry the whole dictionary, so skins previewed on other tabs stay on the avatar.
        if (!mHasShowSkin) {
            mHasShowSkin = true;
            Ev::ShowNewSkinAvatar::SendEventMessage(true, true, mRoleLevel->RoleId,
                                                    ToSkinDic(*mCurRoleAvatarDic));
        } else {
            Ev::UpdateNewSkinAvatar::SendEventMessage(mRoleLevel->RoleId,
                                                      ToSkinDic(*mCurRoleAvatarDic));
        }
    }
    // The buttons follow what the manager says is worn, not the preview, so trying on a skin does
    // not show it as equipped.
    ShowEquipState(data.IsNewSkinWorn(mRoleLevelId, skinId));
}

void Self::ShowOutfit(int skinId) {
    int r = 0;
    std::string name;
    // The call fills in the rarity and the name. A skin that belongs to no outfit leaves the panel
    // as it was.
    const auto* outfit = GameDataMgr::Instance().GetOutfitByNewSkinId(skinId, r, name);
    if (outfit == nullptr)
        return;
    mTextOutfitName->SetText(Lang(name));
    const eng::Color* first = RareColor(r, 0);
    for (eng::ui::Graphic* g : std::initializer_list<eng::ui::Graphic*>{
             mImgOutfitNameBG, mImgOutfitColor[0], mImgAttributesIcon[0], mImgAttributesIcon[1],
             mImgAttributesIcon[2], mTextOutfitAttributeDesc, mImgOutfitBGColor,
             mTextOutfitAttributeValue, mImgPropertyDisplayIcon})
        Tint(g, first);
    const eng::Color* second = RareColor(r, 1);
    Tint(mImgOutfitColor[1], second);
    for (eng::ui::Image* g : mImgOutfitBGColorN)
        Tint(g, second);
    for (eng::ui::Image* g : mImgAttributesBG)
        Tint(g, second);
    Tint(mImgOutfitColor[2], RareColor(r, 2));
    mTextOutfitAttributeDesc->SetText(Lang("套装属性"));

    bool shown = false;
    const auto& props = outfit->AddPropsAry;
    for (std::size_t i = 0; i + 2 < props.size(); i += 3) {
        const auto value = TryGetPropShowValue(props[i + 1], props[i + 2]);
        if (!value)
            continue;
        shown = true;
        SetShown(mImgPropertyDisplayIcon, true);
        const int id = props[i];
        if (const char* icon = IconOf(id)) {
            Utils::LoadSpriteAsync(mImgPropertyDisplayIcon, icon, false).Forget();
            // IconOf knows just three attributes, so inside this branch the last case can only be
            // health.
            const char* label = id == StaticValue::ATTRIBUTE_MOVESPD ? "移动速度"
                                : id == StaticValue::ATTRIBUTE_ATK   ? "攻击"
                                                                     : "生命";
            mTextOutfitAttributeValue->SetText(Lang(label) + *value);
        }
    }
    if (!shown) {
        mTextOutfitAttributeValue->SetText(Lang("无属性"));
        SetShown(mImgPropertyDisplayIcon, false);
    }
}

void Self::UpdateSkinAttributeDisplay(const std::vector<int>& props) {
    for (eng::GameObject* row : mNegoAttribute)
        row->SetActive(false);
    int filled = 0;
    // Rows are counted apart from triples, so an empty triple leaves no gap: if the first has
    // neither value nor rate, the second goes into row 0. The count also stops at the three rows
    // there are.
    for (std::size_t i = 0; i + 2 < props.size() && filled < 3; i += 3) {
        const auto value = TryGetPropShowValue(props[i + 1], props[i + 2]);
        if (!value)
            continue;
        const int id = props[i];
        mNegoAttribute[filled]->SetActive(true);
        mTextAttributeName[filled]->SetText(GetAttributeName(id));
        mTextAttributeValue[filled]->SetText(*value);
        if (const char* icon = IconOf(id))
            Utils::LoadSpriteAsync(mImgAttributesIcon[filled], icon, false).Forget();
        // Needed after a skin without attributes, for which the block below hides all the icons.
        SetShown(mImgAttributesIcon[filled], true);
        ++filled;
    }
    if (filled == 0) {
        // With nothing to list, the first row is used for the "no attributes" text.
        mNegoAttribute[0]->SetActive(true);
        mTextAttributeName[0]->SetText("");
        mTextAttributeValue[0]->SetText(Lang("无属性"));
        for (eng::ui::Image* icon : mImgAttributesIcon)
            SetShown(icon, false);
    }
}

void Self::ShowEquipState(bool worn) {
    SetShown(mBtnEquip, !worn);
    SetShown(mBtnEquiped, worn);
}

void Self::onBtnEquipClicked() {
    auto& data = GameDataMgr::Instance();
    // Any listed skin can be previewed, so ownership is checked only here, at the time of
    // equipping.
    if (!data.IsRoleHasUnlockedNewSkin(mRoleLevelId, mCurShowSkinId)) {
        ShowRefusal("未获得该皮肤");
        return;
    }
    // The buttons change only when the manager accepts the skin; otherwise the equip button stays.
    if (data.SetRoleWearNewSkin(mRoleLevelId, mCurShowSkinId)) {
        Ev::ShowTipMsg::SendEventMessage("已装备该皮肤", false, false);
        ShowEquipState(true);
    }
}

void Self::onBtnEquipedClicked() {
    Ev::ShowTipMsg::SendEventMessage("已装备该皮肤", false, false);
}

void Self::onBtnReturnClicked() {
    CloseSelf(*this);
    // onClose sends this same message with false, so true is sent after CloseSelf and before the
    // role screen is opened.
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    OpenRoleUIParams params;
    params.ShowRoleIndex = -1;
    params.ShowRoleLevelId = mRoleLevelId;
    OpenScreen("UIRole", eng::AnyRef::Make<OpenRoleUIParams>(params));
}

}  // namespace Hotfix::UI
