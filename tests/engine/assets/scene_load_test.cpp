/*
 * Loads scenes from a package and from the built-in list and checks what happens to the world
 * around the load. A witness component and the scene listeners write to one shared event log, so
 * the order of destruction, waking and notices can be compared as a single list. The fixture
 * clears that log, registers the witness type and builds the content; each test then starts a load
 * and steps the engine until its handle is done.
 */
#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

// The log is created on first use and lives as long as the process, so entries from one test would
// reach the next if the fixture did not clear it.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Logs its wake and its destruction.
class Witness : public eng::Component {
public:
    void OnWake() override { Events().push_back("wake " + GetObject().Name()); }
    void OnDestroyed() override { Events().push_back("destroyed " + GetObject().Name()); }
};

class SceneLoads : public PackageTest {
protected:
    SceneLoads() {
        Events().clear();
        // The scene and template files name the component by this string, so it has to be
        // registered before they are loaded.
        engine().Types().Register<Witness>("Test.Witness");
        content.Write(
            "Bundles/Parts/Lamp.template.json",
            R"({"objects": [{"id": 1, "name": "Lamp", "components": [{"id": 2, "type": "Test.Witness"}]}]})");
        // Lamp is a child given by template, which must appear in the loaded scene as
        // ArenaRoot/Lamp.
        content.Write("Bundles/Scenes/Arena.scene.json", R"({"format": 1, "objects": [
            {"id": 1, "name": "ArenaRoot", "components": [{"id": 2, "type": "Test.Witness"}],
             "children": [{"id": 3, "template": "Lamp"}]},
            {"id": 4, "name": "Floor"}]})");
        BuildContent();
    }
};

TEST_F(SceneLoads, ReplacesScenesKeepingSurvivorsAndCompletesAfterTheNotices) {
    auto& package = InitOffline();
    eng::Engine::Current()->Assets().SetLoadFrames(2);
    auto& survivor = world().CreateObject("Survivor");
    survivor.AddComponent<Witness>();
    eng::MarkSurvivor(survivor);
    auto& old = world().CreateObject("Old");
    old.AddComponent<Witness>();
    // Taken before the load, because afterwards the active scene is Arena.
    auto oldScene = world().ActiveScene().Name();
    // Drops what the setup above logged, so the list compared below holds only events of the load.
    Events().clear();

    std::vector<std::string> unloaded;
    int loadedId = eng::Engine::Current()->Assets().SubscribeSceneLoaded(
        [](const std::string& scene) { Events().push_back("loaded " + scene); });
    eng::Engine::Current()->Assets().SubscribeSceneUnloaded(
        [&](const std::vector<std::string>& scenes) {
            unloaded = scenes;
            Events().push_back("unloaded");
        });
    auto handle = package.LoadSceneAsync("Arena");
    handle->OnCompleted([](eng::AsyncOperation&) { Events().push_back("completed"); });
    float last = 0.f;
    // The limit of 50 steps makes a stalled load fail at the check below and not hang. Progress
    // may stand still between steps but never fall.
    for (int i = 0; i < 50 && !handle->IsDone(); ++i) {
        Step();
        EXPECT_GE(handle->Progress(), last);
        last = handle->Progress();
    }
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    EXPECT_EQ(handle->Progress(), 1.f);
    // The old object goes before the new ones wake, a parent wakes before its child, and the
    // handle completes last, after both notices. Survivor does not appear, so it is neither
    // destroyed nor woken again; Floor has no witness.
    EXPECT_EQ(Events(), (std::vector<std::string>{"destroyed Old", "wake ArenaRoot", "wake Lamp",
                                                  "unloaded", "loaded Arena", "completed"}));
    EXPECT_EQ(unloaded, std::vector<std::string>{oldScene});
    EXPECT_EQ(world().ActiveScene().Name(), "Arena");
    EXPECT_NE(world().Find("Survivor"), nullptr);
    EXPECT_EQ(world().Find("Old"), nullptr);
    EXPECT_NE(world().Find("ArenaRoot/Lamp"), nullptr);

    // Releasing the handle leaves the scene loaded; an unsubscribed listener hears nothing.
    handle->Release();
    eng::Engine::Current()->Assets().UnsubscribeScene(loadedId);
    Step(3);
    EXPECT_NE(world().Find("ArenaRoot"), nullptr);
    EXPECT_NE(world().Find("Floor"), nullptr);
}

TEST_F(SceneLoads, BuiltInScenesLoadByNameOrBuildIndexWithResourceTemplates) {
    content.Write(
        "Resources/Lamp.template.json",
        R"({"objects": [{"id": 1, "name": "Lamp", "components": [{"id": 2, "type": "Test.Witness"}]}]})");
    content.Write("Scenes/scenes.json", R"({"scenes": ["Boot", "Arena"]})");
    content.Write(
        "Scenes/Boot.scene.json",
        R"({"objects": [{"id": 1, "name": "BootRoot", "children": [{"id": 2, "template": "Lamp"}]}]})");
    content.Write("Scenes/Arena.scene.json", R"({"objects": [{"id": 1, "name": "ArenaFloor"}]})");
    // The fixture has already built once without these files, so the content is built again. No
    // package is created in this test.
    BuildContent();
    EXPECT_EQ(eng::Engine::Current()->Assets().BuiltInSceneNames(),
              (std::vector<std::string>{"Boot", "Arena"}));
    // The index counts in the order of scenes.json, so 0 is Boot.
    auto boot = eng::Engine::Current()->Assets().LoadBuiltInSceneAsync(0);
    ASSERT_TRUE(StepUntilDone(boot));
    ASSERT_TRUE(boot->Succeeded()) << boot->Error();
    EXPECT_EQ(world().ActiveScene().Name(), "Boot");
    EXPECT_NE(world().Find("BootRoot/Lamp"), nullptr);
    auto arena = eng::Engine::Current()->Assets().LoadBuiltInSceneAsync("Arena");
    ASSERT_TRUE(StepUntilDone(arena));
    ASSERT_TRUE(arena->Succeeded()) << arena->Error();
    EXPECT_EQ(world().Find("BootRoot"), nullptr);
    // The package content also has an Arena scene, with ArenaRoot in it. Finding ArenaFloor shows
    // that the built-in one was loaded.
    EXPECT_NE(world().Find("ArenaFloor"), nullptr);
    // With two scenes listed, index 2 is the first one past the end. Both loads are started before
    // either is stepped.
    for (auto missing : {eng::Engine::Current()->Assets().LoadBuiltInSceneAsync(2),
                         eng::Engine::Current()->Assets().LoadBuiltInSceneAsync("Nowhere")}) {
        ASSERT_TRUE(StepUntilDone(missing));
        EXPECT_FALSE(missing->Succeeded());
        EXPECT_NE(missing->Error().find("built-in scene not found"), std::string::npos);
    }
}

TEST_F(SceneLoads, UnknownOrNonSceneLocationFailsAndLeavesTheWorld) {
    auto& package = InitOffline();
    auto& keep = world().CreateObject("Keep");
    // Nowhere does not exist at all, while Lamp exists but is a template.
    for (const char* location : {"Nowhere", "Lamp"}) {
        SCOPED_TRACE(location);
        auto handle = package.LoadSceneAsync(location);
        ASSERT_TRUE(StepUntilDone(handle));
        EXPECT_FALSE(handle->Succeeded());
        // Comparing addresses shows it is the same object, not one destroyed and made again under
        // the same name.
        EXPECT_EQ(world().Find("Keep"), &keep);
    }
}

}  // namespace
