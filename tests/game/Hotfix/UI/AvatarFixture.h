/*
 * Prepares everything an avatar test needs before its body runs: JSON templates are written as
 * content, built into a package and made the default one, and then the tables and the account are
 * set up. The helpers for skins and tasks work on that state, with tests stepping frames until
 * loading has finished. The templates differ on purpose, some lacking a component, so that failed
 * loads can be tested next to good ones.
 */
#pragma once

// Role models of two roles in a scratch package, the tables of the combat tests and an account
// whose worn skins a test sets.

#include <string>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Logic/register_role_screen_types.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/support/combat_fixture.h"

namespace avatar_test {

using cfg::Ferrowick::SkinType;
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::UINewSkinRole;

// Doubled braces are literal ones for fmt, and {0} takes the role id. The ref numbers are ids in
// the same template: BodyRoot is 3 and FreeGORoot is 4, the latter starting inactive.
inline std::string RoleTemplate(int role) {
    return fmt::format(
        R"({{"format": 1, "objects": [{{"id": 1, "name": "Role{0}", "layer": 30,
  "components": [{{"id": 2, "type": "Marrowfen.Quillory.UINewSkinRole",
                  "fields": {{"FreeGORoot": {{"ref": 4}}, "BodyRoot": {{"ref": 3}}}}}}],
  "children": [{{"id": 3, "name": "BodyRoot", "layer": 30}},
               {{"id": 4, "name": "FreeGORoot", "layer": 30, "active": false}}]}}]}})",
        role);
}

// The refs tie the component's head and weapon points to children 3 and 4, so a body without this
// component offers no place to attach parts.
inline std::string BodyTemplate(int skin) {
    return fmt::format(
        R"({{"format": 1, "objects": [{{"id": 1, "name": "Body{0}", "layer": 30,
  "components": [{{"id": 2, "type": "Marrowfen.Quillory.UINewSkinBody",
                  "fields": {{"HPR_Head": {{"ref": 3}}, "HPR_Weapon": {{"ref": 4}}}}}}],
  "children": [{{"id": 3, "name": "HPR_Head", "layer": 30}},
               {{"id": 4, "name": "HPR_Weapon", "layer": 30}}]}}]}})",
        skin);
}

// A bare object without components. The name is pasted into the JSON unescaped, so it must not
// contain quotes or backslashes.
inline std::string PartTemplate(const std::string& name) {
    return R"({"format": 1, "objects": [{"id": 1, "name": ")" + name + R"(", "layer": 30}]})";
}

class AvatarTest : public combat_test::CombatTest {
protected:
    AvatarTest() {
        Hotfix::UI::RegisterRoleScreenTypes(engine().Types());
        // Roles 1001 and 1002: bodies x1, heads x0, weapons x2 of outfits 1001..1004; 1003's
        // body lacks its attach points' component. Role 1009's template lacks the model.
        for (int role : {1001, 1002})
            Write(UINewSkinRole::RoleAddress(role), RoleTemplate(role));
        Write(UINewSkinRole::RoleAddress(1009), PartTemplate("NotARole"));
        // A part id is the outfit times ten plus its kind: outfit 1001 gives body 10011, head
        // 10010 and weapon 10012. Outfit 1003 is left out here and gets only the bare body below.
        for (int outfit : {1001, 1002, 1004}) {
            Write(UINewSkinRole::PartAddress(outfit * 10 + 1), BodyTemplate(outfit * 10 + 1));
            Write(UINewSkinRole::PartAddress(outfit * 10 + 0),
                  PartTemplate(fmt::format("Head{}", outfit * 10)));
            Write(UINewSkinRole::PartAddress(outfit * 10 + 2),
                  PartTemplate(fmt::format("Weapon{}", outfit * 10 + 2)));
        }
        Write(UINewSkinRole::PartAddress(10031), PartTemplate("BareBody10031"));
        // Comes after all the writes, so that the package contains them.
        BuildContent();
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
        InstallTables();
        auto& data = GameDataMgr::Instance();
        // The account and its skin dictionary must both exist before Wear, which dereferences
        // them.
        data.MAccountData.emplace();
        data.MAccountData->WornNewSkinDic.emplace();
        Wear(1001, 10011, 10010, 10012);
        Wear(1002, 10021, 10020, 10022);
    }

    void Write(const std::string& address, const std::string& text) {
        content.Write("Bundles/Roles/" + address + ".template.json", text);
    }

    // The arguments run body, head, weapon, the same order as in Wear.
    static UINewSkinRole::SkinDic Dic(int body, int head, int weapon) {
        return {{SkinType::Head, head}, {SkinType::Body, body}, {SkinType::Weapon, weapon}};
    }

    void Wear(int role, int body, int head, int weapon) {
        Marrowfen::Quillory::SkinMap skins;
        skins.Set(SkinType::Head, head);
        skins.Set(SkinType::Body, body);
        skins.Set(SkinType::Weapon, weapon);
        GameDataMgr::Instance().MAccountData->WornNewSkinDic->Set(role, skins);
    }

    // Steps until the task's flag is set; false after `frames`.
    bool StepUntil(const bool& flag, int frames = 400) {
        // The flag is a reference, so a change made during Step is seen at once. If it is already
        // set, no frame is stepped.
        for (int i = 0; i < frames && !flag; ++i)
            Step();
        return flag;
    }

    // Runs a task to its end, stepping frames.
    bool Run(eng::Task<> task, int frames = 400) {
        bool done = false;
        // The task is a parameter rather than a capture because a coroutine keeps its parameters
        // in its frame, while captures would die with this temporary lambda.
        [](eng::Task<> t, bool& d) -> eng::Task<> {
            co_await std::move(t);
            d = true;
        }(std::move(task), done)
                                          .Forget();
        return StepUntil(done, frames);
    }

    // A part without a parent gives an empty name.
    static std::string ParentName(const eng::GameObject& part) {
        const eng::Transform* parent = part.GetTransform().Parent();
        return parent != nullptr ? parent->GetObject().Name() : "";
    }
};

}  // namespace avatar_test
