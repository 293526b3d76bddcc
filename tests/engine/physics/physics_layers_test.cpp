/*
 * Checks how a layer table, made of names and ignored pairs, is validated and then applied to a
 * physics world's collision matrix. Check and ApplyTo report the same text for a bad table, and an
 * empty text means success. Applying is all or nothing: a bad table leaves the matrix alone, a
 * good one replaces it whole.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace {

class PhysicsLayersTest : public EngineTest {};

TEST_F(PhysicsLayersTest, BadEntriesAreNamedAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(eng::PhysicsLayers&)> breakIt;
        const char* error;
    };
    // Each case appends one bad entry to a good table of two names and one pair, which is why the
    // errors point at names[2] and ignoredPairs[1].
    const Case cases[] = {
        {"layer past 31",
         [](auto& l) {
             l.names.push_back({32, "Far"});
         },
         "names[2]: layer 32 is not 0..31"},
        {"empty name",
         [](auto& l) {
             l.names.push_back({4, ""});
         },
         "names[2]: layer 4 has an empty name"},
        {"layer named twice",
         [](auto& l) {
             l.names.push_back({3, "Other"});
         },
         "names[2]: layer 3 is named twice"},
        {"name used twice",
         [](auto& l) {
             l.names.push_back({4, "Bullet"});
         },
         "names[2]: the name \"Bullet\" is used twice"},
        {"pair out of range",
         [](auto& l) {
             l.ignoredPairs.push_back({-1, 6});
         },
         "ignoredPairs[1]: layers -1 and 6 must be 0..31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::PhysicsLayers layers;
        layers.names = {{3, "Bullet"}, {6, "Paintable"}};
        layers.ignoredPairs = {{3, 3}};
        c.breakIt(layers);
        EXPECT_EQ(layers.Check(), c.error);
        eng::PhysicsWorld world;
        // Marks the world with a setting that a successful apply would turn back on.
        world.SetLayerCollision(6, 7, false);
        EXPECT_EQ(layers.ApplyTo(world), c.error);
        // The mark is still there, and the valid pair 3-3 was not switched off either, so nothing
        // was applied before the error was found.
        EXPECT_FALSE(world.LayersCollide(6, 7));
        EXPECT_TRUE(world.LayersCollide(3, 3));
    }
}

TEST_F(PhysicsLayersTest, ApplyingTurnsEveryPairOnButTheIgnoredOnesBothWays) {
    eng::PhysicsLayers layers;
    layers.names = {{3, "Bullet"}, {26, "MoveBlock"}};
    layers.ignoredPairs = {{3, 26}, {3, 3}};
    eng::PhysicsWorld world;
    // Switched off by hand and not in the table, so applying has to turn it on again.
    world.SetLayerCollision(6, 7, false);
    ASSERT_EQ(layers.ApplyTo(world), "");
    EXPECT_TRUE(world.LayersCollide(6, 7));
    // The pair is listed once, as 3-26, yet has to hold in both orders.
    EXPECT_FALSE(world.LayersCollide(3, 26));
    EXPECT_FALSE(world.LayersCollide(26, 3));
    EXPECT_FALSE(world.LayersCollide(3, 3));
    EXPECT_TRUE(world.LayersCollide(26, 26));
    EXPECT_EQ(layers.NameOf(26), "MoveBlock");
    // A layer without a name gives an empty string rather than an error.
    EXPECT_EQ(layers.NameOf(5), "");
}

}  // namespace
