// The brawl's boxes and pickups as shipped: the anchors of the arena's box spawner against the
// seats, walls, patrol points and the circle's start radius, and every box and pickup row's
// template with the collider, layer and component its kind needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::CombatBox;
using Marrowfen::Quillory::CombatDropItem;
using Marrowfen::Quillory::HeadBar;

constexpr int kBoxLayer = 10;
constexpr int kPickupLayer = 11;
// Half the side of the square arena, measured from the origin along x and z. With the clearance
// taken off, an anchor may lie at most 28.5 - 2 = 26.5 out on either axis.
constexpr float kWall = 28.5f;
// Also the least distance from an anchor to a seat or a patrol point.
constexpr float kClearance = 2.f;

class ShippedBrawl : public ShippedPackage {
protected:
    // Parses the scene file without loading it, so positions are read as stored, each relative to
    // its parent.
    static nlohmann::json Scene() {
        std::ifstream in(ContentDir() / "Bundles" / "Scenes" / "Scene_Brawl_01.scene.json");
        return nlohmann::json::parse(in);
    }
    // Searches only the given array and not the children below it. The result points into that
    // array, so the caller must keep the document alive; null means no such object.
    static const nlohmann::json* Named(const nlohmann::json& objects, const std::string& name) {
        for (const auto& o : objects)
            if (o.value("name", "") == name)
                return &o;
        return nullptr;
    }
    // An object without a stored position sits at its parent's origin.
    static glm::vec3 At(const nlohmann::json& o) {
        if (!o.contains("position"))
            return glm::vec3(0.f);
        const auto& p = o["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
};

TEST_F(ShippedBrawl, EveryAnchorNamesABoxRowOnTheFloorInsideTheStartRadiusAndClearOfTheWay) {
    // Kept in a local for the whole test because the pointers and references taken below lead into
    // it.
    const nlohmann::json scene = Scene();
    const auto& objects = scene["objects"];
    const nlohmann::json* spawner = Named(objects, "BoxSpawner");
    ASSERT_NE(spawner, nullptr);
    float startRadius = 0.f;
    for (const auto& row : Rows("TbGameConfig"))
        if (row["Id"] == 102)
            startRadius = row["FloatParams"][1].get<float>();
    ASSERT_GT(startRadius, 0.f);
    std::vector<std::string> boxRows;
    for (const auto& row : Rows("TbCombatItem"))
        if (row["Type"] == "Box")
            boxRows.push_back(row["Id"]);
    std::vector<glm::vec3> seats;
    for (const auto& seat : (*Named(objects, "BornPoints"))["children"])
        seats.push_back(At(seat));
    ASSERT_EQ(seats.size(), 8u);
    std::vector<glm::vec3> patrol;
    for (const auto& area : (*Named(objects, "PatrolPoints"))["children"])
        for (const auto& point : area["children"])
            if (point["name"].get<std::string>().rfind("Point_", 0) == 0)
                patrol.push_back(At(area) + At(point));
    ASSERT_FALSE(patrol.empty());
    const auto& anchors = (*spawner)["children"];
    ASSERT_EQ(anchors.size(), 8u);
    for (const auto& anchor : anchors) {
        const std::string name = anchor["name"];
        const glm::vec3 p = At(anchor);
        SCOPED_TRACE(name + " at " + std::to_string(p.x) + " " + std::to_string(p.z));
        // An anchor's name is the id of the box row it stands for, so renaming a row means
        // renaming its anchors.
        EXPECT_NE(std::find(boxRows.begin(), boxRows.end(), name), boxRows.end());
        EXPECT_EQ(p.y, 0.f);
        // Measured in the floor plane only, and strictly inside: an anchor on the circle's
        // starting edge fails.
        EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), startRadius);
        // The walls form a square, so the larger of the two axis distances counts: (20, -26) gives
        // 26 and passes, (0, 27) gives 27 and fails.
        EXPECT_LE(std::max(std::abs(p.x), std::abs(p.z)), kWall - kClearance);
        for (const glm::vec3& s : seats)
            EXPECT_GE(glm::distance(p, s), kClearance);
        for (const glm::vec3& q : patrol)
            EXPECT_GE(glm::distance(p, q), kClearance);
    }
}

TEST_F(ShippedBrawl, EveryBoxAndPickupRowsTemplateCarriesItsComponentColliderAndLayer) {
    int boxes = 0;
    int pickups = 0;
    for (const auto& row : Rows("TbCombatItem")) {
        const std::string kind = row["Type"];
        // The table holds other kinds of item as well, which have requirements of their own and
        // are skipped.
        if (kind != "Box" && kind != "Pickup")
            continue;
        const std::string address = row["PrefabName"];
        SCOPED_TRACE(row["Id"].get<std::string>() + " " + address);
        eng::GameObject* object = Instantiate(address);
        ASSERT_NE(object, nullptr);
        if (kind == "Box") {
            ++boxes;
            EXPECT_EQ(object->Layer(), kBoxLayer);
            auto* box = object->GetComponent<CombatBox>();
            ASSERT_NE(box, nullptr);
            auto* collider = object->GetComponent<eng::BoxCollider>();
            ASSERT_NE(collider, nullptr);
            // A box is solid while a pickup, below, is a trigger: one blocks movement and the
            // other is walked into.
            EXPECT_FALSE(collider->IsTrigger());
            HeadBar* bar = box->mHpBar.Get();
            ASSERT_NE(bar, nullptr);
            // Shown when the fight starts.
            EXPECT_FALSE(bar->GetObject().ActiveSelf());
            // Checked first, since the loop over an empty list would pass without looking at
            // anything.
            ASSERT_FALSE(box->characterRenderers.empty());
            for (const auto& renderer : box->characterRenderers)
                EXPECT_NE(renderer.Get(), nullptr);
        } else {
            ++pickups;
            EXPECT_EQ(object->Layer(), kPickupLayer);
            EXPECT_NE(object->GetComponent<CombatDropItem>(), nullptr);
            auto* sphere = object->GetComponent<eng::SphereCollider>();
            ASSERT_NE(sphere, nullptr);
            EXPECT_TRUE(sphere->IsTrigger());
        }
        // Removed before the next row, so templates do not pile up at the same spot in the world.
        eng::Destroy(*object);
    }
    // The exact counts show that the rows were really visited; a new box or pickup row needs its
    // number raised here.
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(pickups, 4);
    // Runs a frame after the last removal, so errors raised while the objects are torn down are
    // counted too.
    Step();
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
