#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/assets/package_builder.h"
#include "support/engine_fixture.h"
#include "tests/engine/assets/content_fixture.h"

// An engine plus a scratch content folder built into <scratch>/data, with the asset system's
// folders pointing there.
class PackageTest : public EngineTest {
protected:
    PackageTest() { Point(); }

    void Point() {
        eng::Engine::Current()->Assets().SetFolders({content.Root() / "data" / "ReadOnly",
                                                     dataDir(), content.Content(),
                                                     content.Root() / "data"});
    }

    // Builds the content folder; fails the test on a refusal.
    eng::PackageBuild BuildContent() {
        auto result = eng::BuildPackage({content.Content(), {}});
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        return result.build;
    }

    // Steps frames until the operation is done (at most `frames`); false when it never was.
    bool StepUntilDone(const std::shared_ptr<eng::AsyncOperation>& op, int frames = 400) {
        for (int i = 0; i < frames && !op->IsDone(); ++i) {
            Step();
            if (eng::Engine::Current()->Assets().Http().Pending() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return op->IsDone();
    }

    eng::Package& InitOffline() {
        auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        auto op = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        EXPECT_TRUE(StepUntilDone(op));
        EXPECT_TRUE(op->Succeeded()) << op->Error();
        return package;
    }

    ContentFolder content;
};
