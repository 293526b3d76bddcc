/*
 * Takes an animation clip, an animator graph and an object template through a content build and an
 * offline load, then checks the loaded objects. The fixture writes three JSON files that refer to
 * each other by asset name: the template names the graph and the graph names the clip. One test
 * follows that link through the manifest and the loaded graph; the other instantiates the template
 * and steps time until the clip's event reaches a component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/register_anim_types.h"
#include "engine/assets/assets.h"
#include "engine/core/object.h"
#include "engine/fx/named_messages.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

class Ears : public eng::Component {
public:
    std::vector<std::string> heard;
    // Appending every argument lets a test check how often the event fired as well as what it
    // carried.
    void Hit(const std::string& arg) { heard.push_back(arg); }
};

class AnimAssets : public PackageTest {
protected:
    AnimAssets() {
        eng::RegisterAnimTypes(engine().Types());
        // The strings registered here tie the JSON to the code: the template asks for "Test.Ears"
        // and the clip event for "Hit".
        engine().Types().Register<Ears>("Test.Ears");
        eng::RegisterNamedMessage<Ears>("Hit", &Ears::Hit);
        content.Write(
            "Bundles/Anim/AC_Shot.animclip.json",
            R"({"length": 0.6, "events": [{"time": 0.25, "function": "Hit", "argument": "shot"}]})");
        content.Write("Bundles/Anim/AG_Role.animgraph.json",
                      R"({"layers": [{"name": "Base", "defaultState": "Shot",
                          "states": [{"name": "Shot", "clip": "AC_Shot"}]}]})");
        content.Write("Bundles/Roles/Role.template.json", R"({"objects": [{"id": 1, "name": "Role",
            "components": [{"id": 2, "type": "Test.Ears"},
                           {"id": 3, "type": "eng.Animator", "fields": {"graph": {"asset": "AG_Role"}, "speed": 2}}]}]})");
    }
};

TEST_F(AnimAssets, AGraphLoadsWithTheClipsItNames) {
    auto build = BuildContent();
    const auto* graphEntry = build.manifest.Find("AG_Role");
    ASSERT_NE(graphEntry, nullptr);
    EXPECT_EQ(graphEntry->kind, "animgraph");
    // The dependency comes from the state's "clip" key; the graph JSON holds no separate list.
    EXPECT_EQ(graphEntry->deps, std::vector<std::string>{"AC_Shot"});
    EXPECT_EQ(build.manifest.Find("AC_Shot")->kind, "animclip");

    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync<eng::AnimatorGraph>("AG_Role");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
    auto graph = handle->GetAsset<eng::AnimatorGraph>();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->name, "AG_Role");
    const auto& clip = graph->layers[0].states[0].clip;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "AC_Shot");
    EXPECT_FLOAT_EQ(clip->length, 0.6f);
}

TEST_F(AnimAssets, ATemplatesAnimatorPlaysItsGraphAssetFromItsFields) {
    BuildContent();
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync<eng::ObjectTreeAsset>("Role");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
    eng::GameObject* role = handle->Instantiate();
    ASSERT_NE(role, nullptr);
    auto* animator = role->GetComponent<eng::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->Graph(), nullptr);
    EXPECT_EQ(animator->speed, 2.f);
    // This passes the event at 0.25 s but stops before the clip's end at 0.6 s, so exactly one
    // "shot" is expected.
    StepSeconds(0.2);  // 0.4 s of clip at speed 2
    EXPECT_EQ(role->GetComponent<Ears>()->heard, std::vector<std::string>{"shot"});
}

}  // namespace
