// The brawl's poison circle and the grenade's trap as the package ships them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Brawl/CombatTrapItem.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/present/display_shader.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::CombatTrapItem;
using Marrowfen::Quillory::PoisonCircle;

class ShippedBrawl : public ShippedPackage {};

// Loads the real scene and compares its projector with the config table, so changing either one
// alone fails.
TEST_F(ShippedBrawl, OneCircleAtTheOriginDrawsIntoAProjectorCoveringRow102sOuterRadius) {
    ASSERT_TRUE(LoadScene("Scene_Brawl_01"));
    Step();
    const auto circles = world().FindComponents<PoisonCircle>(true);
    // Fatal because the first element is taken right after; a second circle would also make the
    // instance check ambiguous.
    ASSERT_EQ(circles.size(), 1u);
    PoisonCircle& circle = *circles[0];
    EXPECT_EQ(PoisonCircle::Instance(), &circle);
    EXPECT_EQ(circle.MyPosition(), glm::vec3(0.f));
    // Row 102 gives the radii in the game; the projector is sized for its outer radius.
    float outer = 0.f;
    // The radius starts at 0, so a missing row 102 is caught by the assertion after the loop
    // instead of comparing the projector with nothing.
    for (const auto& row : Rows("TbGameConfig"))
        if (row["Id"] == 102)
            outer = row["FloatParams"][0].get<float>();
    ASSERT_GT(outer, 0.f);
    ASSERT_NE(circle.PoisonTexture(), nullptr) << "the drawing was set up";
    eng::DecalProjector* decal = circle.PoisonDecal.Get();
    ASSERT_NE(decal, nullptr);
    EXPECT_TRUE(decal->IsActiveAndEnabled());
    // The projector is measured edge to edge and the row gives a radius, hence the factor 2: a
    // radius of 40 needs a width and height of 80.
    EXPECT_FLOAT_EQ(decal->width, 2.f * outer);
    EXPECT_FLOAT_EQ(decal->height, 2.f * outer);
    // Pointing down from above the floor, deep enough to pass it.
    const glm::vec3 forward = decal->GetTransform().Forward();
    EXPECT_NEAR(forward.y, -1.f, 1e-4);
    const float top = decal->GetTransform().Position().y;
    EXPECT_GT(top, 0.f);
    // Taking the floor at y = 0, the projection must end below it. A projector at height 10 with
    // depth 15 reaches -5 and passes; with depth 8 it would stop at 2 and miss the floor.
    EXPECT_LT(top - decal->projectionDepth, 0.f);
    const eng::Material* m = decal->material.Current();
    ASSERT_NE(m, nullptr);
    const eng::DisplayShader* shader = eng::AsDisplayShader(m->Shader().get());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Name(), "Decal");
    EXPECT_EQ(m->RenderQueue(), circle.poisonRenderQueue);
    // The property name comes from the circle itself, so this shows that the texture it draws into
    // is the one the decal displays.
    EXPECT_EQ(m->GetTexture(eng::PropertyId(circle.decalTextureName)), circle.PoisonTexture());
    // Each error is reported with its own text, which says more than a count would.
    for (const auto& m : logs().messages)
        if (m.type == eng::LogType::Error)
            ADD_FAILURE() << m.text;
}

TEST_F(ShippedBrawl, TheVortexTrapCarriesItsTriggerOnItsRootOnTheTrapLayer) {
    eng::GameObject* trap = Instantiate("Eft_Vortex");
    ASSERT_NE(trap, nullptr);
    EXPECT_NE(trap->GetComponent<CombatTrapItem>(), nullptr);
    auto* trigger = trap->GetComponent<eng::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    EXPECT_EQ(trap->Layer(), 13);
    // It meets the fighters' layers only.
    std::ifstream in(ContentDir() / "Resources" / "PhysicsLayers.asset.json");
    // The array is copied out of the parsed document, which is a temporary; a reference to it
    // would dangle after this line.
    const auto pairs = nlohmann::json::parse(in)["fields"]["ignoredPairs"];
    for (int other = 0; other < 32; ++other) {
        SCOPED_TRACE(other);
        bool ignored = false;
        // A pair may be stored either way round, so layer 13 is looked for on both sides.
        for (const auto& p : pairs)
            ignored =
                ignored || (p["a"] == 13 && p["b"] == other) || (p["b"] == 13 && p["a"] == other);
        // Every layer except 8 and 27 must be ignored, including 13 itself, so two traps do not
        // trigger each other.
        EXPECT_EQ(ignored, other != 8 && other != 27);
    }
    // Its effect outlives the trap row's alive time.
    float alive = 0.f, showtime = 0.f;
    for (const auto& row : Rows("TbCombatItem"))
        if (row["Id"] == "vortex01")
            alive = row["FloatParams"][0].get<float>();
    for (const auto& row : Rows("TbEffect"))
        if (row["Id"] == "vortex001")
            showtime = row["Showtime"].get<float>();
    EXPECT_GT(showtime, alive);
}

}  // namespace
