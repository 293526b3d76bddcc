// The role screens' shipped content: the language keys and sprites they name, and their
// templates binding every widget.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/game/content/shipped_package.h"

namespace {

// Compares the names the role screens use with the package's tables and assets. One test gathers
// the language table's ids and looks up fixed and per-role keys in them; the other asks the
// package for each sprite and template by address.
class RoleScreensContent : public ShippedPackage {};

TEST_F(RoleScreensContent, EveryKeyTheRoleScreensNameIsARowAndTheTrialTipsAreTranslated) {
    std::set<std::string> keys;
    for (const auto& row : Rows("TbLanguage")) {
        keys.insert(row["Id"].get<std::string>());
        const std::string id = row["Id"].get<std::string>();
        // A text equal to its own key counts as untranslated. This loop only sees rows that exist;
        // the key list below catches a missing one.
        if (id == "购买角色文本1" || id == "购买角色文本2") {
            EXPECT_NE(row["Cn"].get<std::string>(), id) << id;
        }
    }
    for (const char* key :
         {"试用",         "故事",          "装备",          "升级",         "登场",
          "已登场",       "未登场",        "已装备",        "立即使用",     "获得角色",
          "立即试用",     "购买角色文本1", "购买角色文本2", "套装属性",     "生命",
          "攻击",         "移动速度",      "无属性",        "未解锁",       "暂未开放",
          "碎片不足",     "未获得该皮肤",  "已装备该皮肤",  "广告播放失败", "登场成功",
          "点击选择角色", "点击登场角色"})
        EXPECT_TRUE(keys.count(key)) << key;
    for (const auto& role : Rows("TbRole")) {
        const int id = role["Id"].get<int>();
        // The keys are built from the role's number: an Id of 1001 needs RoleName1001 and
        // RoleDesc1001.
        EXPECT_TRUE(keys.count("RoleName" + std::to_string(id))) << id;
        EXPECT_TRUE(keys.count("RoleDesc" + std::to_string(id))) << id;
    }
}

TEST_F(RoleScreensContent, EverySpriteTheRoleScreensLoadIsInThePackage) {
    for (const auto& role : Rows("TbRole")) {
        EXPECT_NE(Asset(role["Icon"].get<std::string>()), nullptr) << role["Icon"];
        EXPECT_NE(Asset(role["Bust"].get<std::string>()), nullptr) << role["Bust"];
        // The mall picture has no column in the row, so its address is derived from the Id.
        EXPECT_NE(Asset("Spr_Mall_Role" + std::to_string(role["Id"].get<int>())), nullptr);
    }
    for (const char* sprite : {"Spr_Role_1_120", "Spr_Role_1_162", "Spr_Role_1_122"})
        EXPECT_NE(Asset(sprite), nullptr) << sprite;
    // A skin's icon is addressed as an item icon, with the skin's Id as its number.
    for (const auto& skin : Rows("TbNewSkin"))
        EXPECT_NE(Asset("Ico_Item" + std::to_string(skin["Id"].get<int>())), nullptr) << skin["Id"];
    for (const char* address : {"UIRole", "RoleListItem", "UISkin", "SkinItem", "UIObtainRole",
                                "UIRoleStory", "UITryUse"})
        EXPECT_NE(Asset(address), nullptr) << address;
}

}  // namespace
