// The avatar stage in the shipped content: every role and skin row has its interface model on
// layer 30, the boot scene carries one avatar camera, and no main camera draws layer 30.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Hotfix/UI/UINewSkinBody.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::UINewSkinBody;
using Marrowfen::Quillory::UINewSkinRole;

// Serves both as a layer index, compared with Layer(), and as a bit position in camera masks. As a
// mask it is 1 << 30 = 1073741824, which still fits a positive int.
constexpr int kAvatarLayer = 30;

class AvatarContent : public ShippedPackage {
protected:
    // Checks the object first and then descends through its children, stopping at the first one on
    // another layer. A matching object without children ends the recursion with true.
    static bool AllOnLayer(eng::GameObject& object, int layer) {
        if (object.Layer() != layer)
            return false;
        for (eng::Transform* child : object.GetTransform().Children())
            if (!AllOnLayer(child->GetObject(), layer))
                return false;
        return true;
    }
    // Reads the scene as plain JSON, so nothing is instantiated or woken. A missing or broken file
    // makes parse throw, which fails the test.
    static nlohmann::json Scene(const std::filesystem::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    // Each object of a scene file's tree.
    static void Walk(const nlohmann::json& objects,
                     const std::function<void(const nlohmann::json&)>& visit) {
        // A parent is visited before its children. An object without a "children" key is a leaf,
        // and the key is tested first because these objects are const and indexing an absent key
        // on them is undefined.
        for (const auto& o : objects) {
            visit(o);
            if (o.contains("children"))
                Walk(o["children"], visit);
        }
    }
};

TEST_F(AvatarContent, EveryRoleAndSkinRowHasItsInterfaceModelOnTheAvatarLayer) {
    for (const auto& row : Rows("TbRole")) {
        const int id = row["Id"].get<int>();
        eng::GameObject* role = Instantiate(UINewSkinRole::RoleAddress(id));
        // A fatal assertion ends the whole test, so rows after a missing model go unchecked; the
        // streamed id tells which row stopped it.
        ASSERT_NE(role, nullptr) << id;
        auto* model = role->GetComponent<UINewSkinRole>();
        ASSERT_NE(model, nullptr) << id;
        ASSERT_TRUE(model->BodyRoot) << id;
        ASSERT_TRUE(model->FreeGORoot) << id;
        EXPECT_FALSE(model->FreeGORoot->ActiveSelf()) << id;
        EXPECT_TRUE(AllOnLayer(*role, kAvatarLayer)) << id;
    }
    for (const auto& row : Rows("TbNewSkin")) {
        const int id = row["Id"].get<int>();
        eng::GameObject* part = Instantiate(UINewSkinRole::PartAddress(id));
        ASSERT_NE(part, nullptr) << id;
        EXPECT_TRUE(AllOnLayer(*part, kAvatarLayer)) << id;
        // Only ids ending in 1 are held to the body's attach points: 101 % 10 is 1 and is checked,
        // 102 % 10 is 2 and needs only the right layer.
        if (id % 10 == 1) {
            auto* body = part->GetComponent<UINewSkinBody>();
            ASSERT_NE(body, nullptr) << id;
            EXPECT_NE(body->HeadPoint(), nullptr) << id;
            EXPECT_NE(body->WeaponPoint(), nullptr) << id;
        }
    }
}

TEST_F(AvatarContent, TheBootSceneHasOneAvatarCameraAndNoMainCameraDrawsItsLayer) {
    int avatars = 0;
    const nlohmann::json boot = Scene(ContentDir() / "Scenes" / "Boot.scene.json");
    Walk(boot["objects"], [&](const nlohmann::json& o) {
        if (!o.contains("components"))
            return;
        for (const auto& c : o["components"]) {
            if (c["type"] != "Marrowfen.Quillory.CameraRT")
                continue;
            {
                ++avatars;
                // An object without a "layer" entry reads as 0 and so fails.
                EXPECT_EQ(o.value("layer", 0), kAvatarLayer);
                // Inside the lambda a fatal assertion leaves only this visit; the walk and the
                // rest of the test go on.
                ASSERT_TRUE(o.contains("children"));
                const auto& anim = o["children"][0];
                EXPECT_EQ(anim["name"], "AnimRoot");
                EXPECT_EQ(anim["children"][0]["name"], "RoleRoot");
                for (const auto& cam : o["components"]) {
                    if (cam["type"] == "eng.ui.Camera") {
                        // The whole mask is compared, so this camera may draw layer 30 and no
                        // other.
                        EXPECT_EQ(cam["fields"]["cullingMask"].get<int>(), 1 << kAvatarLayer);
                    }
                }
            }
        }
    });
    EXPECT_EQ(avatars, 1);

    std::vector<std::filesystem::path> scenes = {ContentDir() / "Scenes" / "Boot.scene.json"};
    for (const char* name : {"Scene_MainCity", "Scene_Splash_01", "Scene_Brawl_01",
                             "Scene_Guide_01", "Scene_Arena_01"})
        scenes.push_back(ContentDir() / "Bundles" / "Scenes" / (std::string(name) + ".scene.json"));
    for (const auto& file : scenes) {
        int mains = 0;
        Walk(Scene(file)["objects"], [&](const nlohmann::json& o) {
            if (o.value("tag", "") != "MainCamera")
                return;
            for (const auto& c : o["components"]) {
                if (c["type"] == "eng.ui.Camera") {
                    ++mains;
                    // A camera without a mask counts as drawing every layer. The default -1 has
                    // all bits set, so as unsigned it is 0xFFFFFFFF, shifted by 30 it gives 3, and
                    // the low bit 1 fails the check.
                    const int mask = c["fields"].value("cullingMask", -1);
                    EXPECT_EQ((static_cast<unsigned>(mask) >> kAvatarLayer) & 1u, 0u) << file;
                }
            }
        });
        // Exactly one is required, since a scene without a tagged camera would otherwise pass with
        // nothing examined.
        EXPECT_EQ(mains, 1) << file;
    }
}

}  // namespace
