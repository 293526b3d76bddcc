// Every asset and resource that content/ ships loads with the game's registered types, so a typo
// in a type or field name fails here rather than at start-up.
#include <gtest/gtest.h>

#include "content_checks.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package_builder.h"
#include "engine/assets/resources.h"
#include "register_game_types.h"
#include "support/engine_fixture.h"
#include "tests/support/package_inputs.h"

namespace {

// Registers the game's types before the test body runs, since both the data checks and the loading
// look them up.
class ShippedContent : public EngineTest {
protected:
    ShippedContent() { RegisterGameTypes(engine().Types()); }
};

// Builds a package from the content folder, then loads what its manifest lists through the asset
// system, and finally loads the resources by name.
TEST_F(ShippedContent, EveryPackageAssetAndResourceLoads) {
    auto content = std::filesystem::path(FERROWICK_SOURCE_DIR) / "content";
    eng::PackageBuildOptions options{content, GeneratedPackageInputs()};
    AddGameDataChecks(options, engine().Types());
    auto build = eng::BuildPackage(options);
    // The manifest drives the loops below, so a failed build has to end the test here.
    ASSERT_TRUE(build.ok) << build.error;

    auto& package = eng::Engine::Current()->Assets().CreatePackage(build.build.manifest.Package());
    eng::PackageParameters params;
    // This mode reads from the folders given below, which must match the ones the package was
    // built from.
    params.mode = eng::PlayMode::EditorSimulation;
    params.contentDir = content;
    params.extraContentDirs = GeneratedPackageInputs();
    auto init = package.InitializeAsync(params);
    // The step limit turns a load that never finishes into a failed assertion instead of a hang.
    for (int i = 0; i < 10 && !init->IsDone(); ++i) {
        Step();
    }
    ASSERT_TRUE(init->Succeeded()) << init->Error();
    for (const auto& asset : build.build.manifest.Assets()) {
        SCOPED_TRACE(asset.path);
        auto handle = package.LoadAssetAsync(asset.address);
        for (int i = 0; i < 20 && !handle->IsDone(); ++i) {
            Step();
        }
        ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
        if (asset.kind == "template") {
            // One at a time: two paint rigs alive together would both claim paint id 1.
            eng::GameObject* instance = handle->Instantiate();
            EXPECT_NE(instance, nullptr);
            if (instance != nullptr) {
                eng::Destroy(*instance);
                // Destruction takes effect during a step, so the instance is gone before the next
                // template is created.
                Step();
            }
        }
    }

    auto folders = eng::Engine::Current()->Assets().GetFolders();
    // Changes a copy of the current folders and sets it back, so the other folder settings stay as
    // they were.
    folders.contentExtras = GeneratedPackageInputs();
    eng::Engine::Current()->Assets().SetFolders(folders);
    eng::Resources::UseContentFolder(true);
    for (const auto& resource : build.build.resources) {
        SCOPED_TRACE(resource.name);
        EXPECT_NE(eng::Resources::LoadObject(resource.name).value, nullptr);
    }
    // Catches problems that were logged as errors while the load itself still reported success.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
