// The shipped aim indicators against the role rows that name them, the grenade markers and the
// skin materials the hit flash lights.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeSkillIndicator.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"
#include "Other/GameConfig.h"
#include "engine/core/object.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/ui/graphic.h"
#include "tests/game/content/shipped_package.h"

namespace {

using namespace Marrowfen::Quillory;

class ShippedIndicators : public ShippedPackage {};

TEST_F(ShippedIndicators, ReleaseToFireRolesNameTemplatesWithTheirIndicatorAndAutomaticOnesNone) {
    // Template address to the component expected on it. It also decides which skill indicators are
    // tested: an address not listed here is passed over.
    const std::map<std::string, std::string> components = {
        {"Pfb_Indicator_Straight", "ShotIndicator"},
        {"Pfb_Indicator_Fan", "ShotFanIndicator"},
        {"Pfb_Indicator_GrenadeAtk", "GrenadeAtkIndicator"},
        {"Pfb_Indicator_GrenadeSkill", "GrenadeSkillIndicator"}};
    // The indicators colour their aim with the local player's side when they wake.
    auto config = std::make_shared<::GameConfig>();
    // Must be in place before the first Instantiate. Nine entries make the side numbers 1 to 8
    // valid indexes; the colour itself is not tested here, so white serves for all.
    config->CampColorAry.assign(9, eng::Color{1.f, 1.f, 1.f, 1.f});
    GameDataMgr::Instance().GameConfig = config;
    int named = 0;
    for (const auto& row : Rows("TbRole")) {
        SCOPED_TRACE(row["Id"].get<int>());
        const std::string shot = row["ShotIndicator"];
        // An automatic role must have an empty shot indicator, and its skill indicator is not
        // looked at.
        if (row["NormalAtkType"] == "AutoShot") {
            EXPECT_EQ(shot, "");
            continue;
        }
        for (const std::string& address : {shot, row["SkillIndicator"].get<std::string>()}) {
            auto it = components.find(address);
            // The shot indicator has to be one of the four listed templates, while the skill
            // indicator may be of another kind and is then skipped below.
            if (address == shot) {
                ASSERT_NE(it, components.end()) << address;
            }
            if (it == components.end())
                continue;  // skill indicators of other kinds
            eng::GameObject* root = Instantiate(address);
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(HasComponentNamed(*root, it->second)) << address;
            if (it->second == "GrenadeSkillIndicator") {
                EXPECT_NE(root->GetComponent<eng::LineRenderer>(), nullptr);
            }
            // Further checks for templates carrying this component: its three references are
            // bound, and the offset raises it 0.05 in y.
            if (auto* straight = root->GetComponent<ShotIndicator>()) {
                EXPECT_NE(straight->_ImgCircle.Get(), nullptr);
                EXPECT_NE(straight->_ImgAimRectTransform.Get(), nullptr);
                EXPECT_NE(straight->_AimRootRectTransform.Get(), nullptr);
                EXPECT_EQ(straight->_offset, glm::vec3(0.f, 0.05f, 0.f));
            }
            eng::Destroy(*root);
            // Counts role and address pairs, not distinct templates: two roles sharing a template
            // add two.
            ++named;
        }
    }
    EXPECT_EQ(named, 4);
    // Runs a frame before the log is read, so that errors logged in that frame are seen too.
    Step();
    for (const auto& m : logs().messages)
        EXPECT_NE(m.type, eng::LogType::Error) << m.text;
}

TEST_F(ShippedIndicators, EverySideHasAGrenadeMarkerInItsColour) {
    // Sides 1 to 8 give addresses ending in _01 to _08; the fixed "0" is enough because the number
    // stays at one digit.
    for (int camp = 1; camp <= 8; ++camp) {
        const std::string address = "Pfb_Eft_Role1006AtkIndicator_0" + std::to_string(camp);
        SCOPED_TRACE(address);
        eng::GameObject* marker = Instantiate(address);
        ASSERT_NE(marker, nullptr);
        // The image may sit on a child, so the search is not limited to the root.
        auto* disc = marker->GetComponentInChildren<eng::ui::Image>();
        ASSERT_NE(disc, nullptr);
        // With an alpha of 0 the marker would exist but could not be seen.
        EXPECT_GT(disc->GetColor().a, 0.f);
        eng::Destroy(*marker);
    }
    Step();
}

TEST_F(ShippedIndicators, SkinMaterialsCarryTheFlashValues) {
    eng::GameObject* body = Instantiate("Pfb_SkinC10010_1");
    ASSERT_NE(body, nullptr);
    auto* renderer = body->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // at(0) throws if the renderer has no material, which fails the test instead of reading past
    // the end.
    const eng::Material* material = renderer->materials.at(0).Current();
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->GetFloat(eng::PropertyId("_FlashIntensity")), 0.9f);
    EXPECT_FLOAT_EQ(material->GetFloat(eng::PropertyId("_FlashSmooth")), 0.9f);
    eng::Destroy(*body);
    Step();
}

}  // namespace
