#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content_checks.h"
#include "engine/assets/manifest.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/world.h"
#include "register_game_types.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/support/package_inputs.h"

// The shipped content/ folder built into a scratch data folder and opened offline, with every
// game type registered, as the game sees it at start.
class ShippedPackage : public PackageTest {
protected:
    ShippedPackage() {
        RegisterGameTypes(engine().Types());
        // Built as the package builder tool builds it, with the game's data checks.
        eng::PackageBuildOptions options{ContentDir(), GeneratedDirs()};
        AddGameDataChecks(options, engine().Types());
        auto result = eng::BuildPackage(options);
        EXPECT_TRUE(result.ok) << result.error;
        build = std::move(result.build);
        EXPECT_EQ(eng::WritePackageBuild(build, content.Root() / "data"), "");
        package = &InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    static std::filesystem::path ContentDir() {
        return std::filesystem::path(FERROWICK_SOURCE_DIR) / "content";
    }

    // The folders the build generates beside content/ (compiled tables, sounds, paint data...).
    static std::vector<std::filesystem::path> GeneratedDirs() { return GeneratedPackageInputs(); }

    // The rows of a table's source file.
    static nlohmann::json Rows(const std::string& table) {
        std::ifstream in(ContentDir() / "tables" / (table + ".json"));
        return nlohmann::json::parse(in)["rows"];
    }

    const eng::AssetEntry* Asset(const std::string& address) const {
        for (const auto& a : build.manifest.Assets())
            if (a.address == address)
                return &a;
        return nullptr;
    }

    // Loads a package scene in place of the current ones; false (and a failure) when it fails.
    bool LoadScene(const std::string& name) {
        auto handle = package->LoadSceneAsync(name);
        bool done = StepUntilDone(handle);
        EXPECT_TRUE(done && handle->Succeeded()) << name << ": " << handle->Error();
        return done && handle->Succeeded();
    }

    // Instantiates a package template; null (and a failure) when it cannot.
    eng::GameObject* Instantiate(const std::string& address) {
        auto handle = package->LoadAssetAsync(address);
        if (!StepUntilDone(handle) || !handle->Succeeded()) {
            ADD_FAILURE() << address << ": " << handle->LastError();
            return nullptr;
        }
        eng::GameObject* object = handle->Instantiate();
        EXPECT_NE(object, nullptr) << address;
        return object;
    }

    // Whether the object carries a component whose class has that short name.
    static bool HasComponentNamed(eng::GameObject& object, const std::string& shortName);

    eng::PackageBuild build;
    eng::Package* package = nullptr;
};

inline bool ShippedPackage::HasComponentNamed(eng::GameObject& object,
                                              const std::string& shortName) {
    const auto& types = eng::Engine::Current()->Types();
    for (int i = 0; i < object.ComponentCount(); ++i) {
        const eng::TypeInfo* type = types.ByType(typeid(*object.ComponentAt(i)));
        if (type != nullptr && type->shortName == shortName)
            return true;
    }
    return false;
}
