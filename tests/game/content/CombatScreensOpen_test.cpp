// Each in-match template opened through the in-match screen manager: whole, every widget binds
// and the screen opens; with one widget taken out, the open fails with one logged error naming
// the screen, the field and the path, and the frames after it go on without another.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "tests/game/Hotfix/UI/Logic/CombatScreenFixture.h"

namespace match_screen_test {
namespace {

using Marrowfen::Quillory::EUIType;
using Marrowfen::Quillory::ResMgr;
using Marrowfen::Quillory::UIMgr;
using Json = nlohmann::ordered_json;

// The strings must not be null: an empty one is recognised by its first character. For a whole
// template both the path and the field are empty.
struct Case {
    const char* screen;
    const char* removed;  // the path of the object taken out, empty for the whole template
    const char* field;
};

// Lets the test framework print a parameter readably, for example "UICombatMain without
// NegoCombat/BtnPause".
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.screen << (*c.removed ? " without " : "") << c.removed;
}

// Takes the object at `path` (names from the root's children down) out of the template.
std::string Without(const std::string& text, const std::string& path) {
    // The ordered JSON type keeps the keys in file order, so the text written back differs in
    // content only by the object taken out.
    Json tree = Json::parse(text);
    Json* node = &tree["objects"][0];
    std::stringstream parts(path);
    std::string name;
    std::vector<std::string> names;
    // "Img01/NegoFunctions/BtnExit" becomes three names, one for each level to go down.
    while (std::getline(parts, name, '/'))
        names.push_back(name);
    // For "NegoCombat/BtnPause", step 0 moves node to NegoCombat and step 1 erases BtnPause with
    // everything below it. Among siblings of the same name the first is taken.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // On a leaf this access adds a null "children", whose size is 0, so the name is reported
        // as not found.
        Json& children = (*node)["children"];
        bool found = false;
        for (std::size_t k = 0; k < children.size(); ++k) {
            if (children[k]["name"] != names[i])
                continue;
            if (i + 1 == names.size())
                children.erase(k);
            else
                node = &children[k];
            found = true;
            // Leaving at once matters after an erase, since the indexes of the later children have
            // shifted.
            break;
        }
        EXPECT_TRUE(found) << path;
        if (!found)
            break;
    }
    return tree.dump(2);
}

class CombatScreensOpen : public CombatScreenTest, public ::testing::WithParamInterface<Case> {
protected:
    // The two templates and the attribute config join the inherited list here, before the test
    // body builds the package from it. The ResMgr state is reached through a shared instance, so
    // it is reset both before and after each test.
    CombatScreensOpen() {
        files.push_back("Bundles/UI/Prefabs/UICombatArena.template.json");
        files.push_back("Bundles/UI/Prefabs/UICombatGuide.template.json");
        files.push_back("Resources/UIAttributeConfig.asset.json");
        ResMgr::Instance().weightedLoadHandle.clear();
        ResMgr::Instance().isUIMgrAwake = false;
    }
    ~CombatScreensOpen() override {
        // The screens close while the recording listeners still exist.
        if (sceneUI != nullptr) {
            // sceneUI is still null if the test stopped before MakeMgr, and then there is nothing
            // to close.
            eng::Destroy(sceneUI);
            Step();
        }
        ResMgr::Instance().weightedLoadHandle.clear();
        ResMgr::Instance().isUIMgrAwake = false;
    }

    UIMgr& MakeMgr() {
        eng::GameObject& o = world().CreateObject("SceneUI");
        sceneUI = &o;
        // The object is inactive while the manager is added and set up, so the manager is switched
        // on only once its screen type and canvas distances are in place.
        o.SetActive(false);
        UIMgr& mgr = o.AddComponent<UIMgr>();
        mgr._managedUIType = EUIType::Combat;
        mgr.DistAry = {{"UIMainCanvas", 30.f}};
        o.SetActive(true);
        return mgr;
    }

    eng::GameObject* sceneUI = nullptr;
};

TEST_P(CombatScreensOpen, TheTemplateOpensWithEveryWidgetOrFailsNamingTheMissingOne) {
    const Case& c = GetParam();
    const std::string address = std::string("Bundles/UI/Prefabs/") + c.screen + ".template.json";
    if (*c.removed) {
        // The address leaves the file list before the shortened text is written under the same
        // name. Both must happen before BuildPackage.
        std::erase(files, address);
        content.Write(address, Without(ReadFile(std::filesystem::path(FERROWICK_SOURCE_DIR) /
                                                "content" / address),
                                       c.removed));
    }
    SeatSplash();
    Controller();
    BuildPackage();
    UIMgr& mgr = MakeMgr();
    Step();
    const eng::TypeInfo* type = engine().Types().ByFullName(std::string("Hotfix.UI.") + c.screen);
    ASSERT_NE(type, nullptr);
    UIEventDefine::OpenUI::SendEventMessage(type, eng::AnyRef::Empty());
    // A successful open ends the wait early. A failed one uses up all 60 frames, which gives an
    // error repeated per frame time to show up in the count.
    for (int i = 0; i < 60 && !mgr.IsUIOpen(type); ++i)
        Step();
    Step(3);
    const std::string failed = std::string("OpenUI 失败: ");
    std::string errors;
    // Gathers all errors, not only failed opens, to explain a failing check; the text itself is
    // not tested.
    for (const auto& m : logs().messages)
        if (m.type == eng::LogType::Error)
            errors += m.text + "\n";
    int failures = 0;
    bool named = false;
    for (const auto& m : logs().messages) {
        if (m.type != eng::LogType::Error || m.text.find(failed) == std::string::npos)
            continue;
        ++failures;
        // Overwritten by each match, so it describes the last one; the check for exactly one
        // failure makes that the only one. The order of the three parts within the message does
        // not matter.
        named = m.text.find(c.screen) != std::string::npos &&
                m.text.find(c.field) != std::string::npos &&
                m.text.find(c.removed) != std::string::npos;
    }
    // A whole template ends here: with empty strings the search for field and path would match any
    // message and prove nothing.
    if (*c.removed == 0) {
        EXPECT_TRUE(mgr.IsUIOpen(type));
        EXPECT_EQ(failures, 0) << errors;
        return;
    }
    EXPECT_EQ(failures, 1) << errors;
    EXPECT_TRUE(named) << "the error names the screen, the field and the path\n" << errors;
}

// Five whole templates come first, then each screen once with one widget removed. The field is "m"
// plus the last name of the path: BtnPause gives mBtnPause. The paths are two or three levels
// deep.
INSTANTIATE_TEST_SUITE_P(
    InMatchTemplates, CombatScreensOpen,
    ::testing::Values(Case{"UICombatMain", "", ""}, Case{"UICombatBrawl", "", ""},
                      Case{"UICombatSettings", "", ""}, Case{"UICombatGuide", "", ""},
                      Case{"UICombatArena", "", ""},
                      Case{"UICombatMain", "NegoCombat/BtnPause", "mBtnPause"},
                      Case{"UICombatBrawl", "NegoCombat/TextPlayersLeftNum", "mTextPlayersLeftNum"},
                      Case{"UICombatSettings", "Img01/NegoFunctions/BtnExit", "mBtnExit"},
                      Case{"UICombatGuide", "NegoCombat/ImgSkillGuide", "mImgSkillGuide"},
                      Case{"UICombatArena", "NegoCombat/BtnSkill/ImgSkillCdMask",
                           "mImgSkillCdMask"}));

}  // namespace
}  // namespace match_screen_test
