/*
 * Stores shared services in the engine and reads them back by type. The type given to SetService,
 * or deduced from the pointer, is the key, so each type has one slot and setting it again replaces
 * the content. The engine shares ownership until the slot is cleared or the engine goes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

struct InputSource {
    std::string name;
};
struct OtherService {
    int value = 0;
};
struct DerivedSource : InputSource {};

TEST_F(EngineTest, ServiceSlotsAreKeptByTypeAndClearedOneByOne) {
    EXPECT_EQ(engine().GetService<InputSource>(), nullptr);
    auto source = std::make_shared<InputSource>(InputSource{"script"});
    engine().SetService(source);
    engine().SetService(std::make_shared<OtherService>(OtherService{7}));
    // The same object comes back, not a copy.
    ASSERT_EQ(engine().GetService<InputSource>(), source.get());
    EXPECT_EQ(engine().GetService<OtherService>()->value, 7);

    // Replacing one slot leaves the other alone.
    auto replacement = std::make_shared<InputSource>(InputSource{"bots"});
    engine().SetService(replacement);
    EXPECT_EQ(engine().GetService<InputSource>()->name, "bots");
    EXPECT_EQ(engine().GetService<OtherService>()->value, 7);

    engine().ClearService<InputSource>();
    EXPECT_EQ(engine().GetService<InputSource>(), nullptr);
    EXPECT_NE(engine().GetService<OtherService>(), nullptr);
    // Setting null clears as well.
    engine().SetService(std::shared_ptr<OtherService>());
    EXPECT_EQ(engine().GetService<OtherService>(), nullptr);
}

TEST_F(EngineTest, AServiceIsFoundUnderTheTypeItWasSetAs) {
    // Set as its base type, it answers to the base only.
    engine().SetService<InputSource>(std::make_shared<DerivedSource>());
    EXPECT_NE(engine().GetService<InputSource>(), nullptr);
    // The lookup compares the key only and does not look at the object's real class.
    EXPECT_EQ(engine().GetService<DerivedSource>(), nullptr);
}

TEST_F(EngineTest, TheEngineReleasesItsServicesWhenItGoes) {
    auto source = std::make_shared<InputSource>();
    // Watches the object without keeping it alive.
    std::weak_ptr<InputSource> watch = source;
    // Moved, not copied, so that the engine is the only owner left. A copy held here would keep
    // the object from expiring.
    engine().SetService(std::move(source));
    Rebuild(DefaultOptions());
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine().GetService<InputSource>(), nullptr);
}

}  // namespace
