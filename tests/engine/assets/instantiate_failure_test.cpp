/*
 * Checks what remains when a component's constructor throws while a template or a scene is being
 * built. The fixture registers such a component, writes one template and one scene that use it,
 * and builds the package; the tests then load them and search the world for leftovers by name.
 * Loading the template succeeds, because the constructor runs when a copy is made.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

// A component that cannot be made.
class Unmakeable : public eng::Component {
public:
    Unmakeable() { throw std::runtime_error("cannot make this part"); }
};

class BrokenTemplates : public PackageTest {
protected:
    BrokenTemplates() {
        engine().Types().Register<Unmakeable>("Test.Unmakeable");
        // "Fine" stands ahead of "Bad" in the tree, so finding it in the world afterwards would
        // reveal a half-built copy.
        content.Write("Bundles/Parts/Broken.template.json", R"({"objects": [
            {"id": 1, "name": "BrokenRoot", "children": [
              {"id": 2, "name": "Fine"},
              {"id": 3, "name": "Bad", "components": [{"id": 4, "type": "Test.Unmakeable"}]}]}]})");
        content.Write("Bundles/Scenes/BrokenScene.scene.json", R"({"format": 1, "objects": [
            {"id": 1, "name": "Ground"},
            {"id": 2, "name": "Bad", "components": [{"id": 3, "type": "Test.Unmakeable"}]}]})");
        BuildContent();
    }
};

TEST_F(BrokenTemplates, InstantiatingFailsTheOperationAndLeavesNoHalfBuiltCopy) {
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync("Broken");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->LastError();

    // The direct call has no operation to carry a failure, so it returns null and logs the
    // exception's text; the asynchronous form reports through its own state.
    EXPECT_EQ(handle->Instantiate(), nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "cannot make this part"));
    auto op = handle->InstantiateAsync();
    ASSERT_TRUE(StepUntilDone(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_EQ(op->Result(), nullptr);
    Step(2);
    EXPECT_EQ(world().Find("BrokenRoot"), nullptr);
    EXPECT_EQ(world().Find("Fine"), nullptr);

    // The asset system keeps working for the loads after it.
    auto again = package.LoadAssetAsync("Broken");
    EXPECT_TRUE(StepUntilDone(again));
}

TEST_F(BrokenTemplates, SceneWithAnUnmakeablePartFailsItsLoadInsteadOfHanging) {
    auto& package = InitOffline();
    auto scene = package.LoadSceneAsync("BrokenScene");
    // The limit turns a load that never completes into a failed test.
    ASSERT_TRUE(StepUntilDone(scene, 60));
    EXPECT_FALSE(scene->Succeeded());
    EXPECT_NE(scene->Error().find("cannot make this part"), std::string::npos);
    Step(2);
    EXPECT_EQ(world().Find("Ground"), nullptr);
}

}  // namespace
