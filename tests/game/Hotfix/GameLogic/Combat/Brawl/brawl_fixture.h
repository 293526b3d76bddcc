#pragma once

#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace brawl_test {

namespace F = cfg::Ferrowick;
namespace Q = Marrowfen::Quillory;

constexpr int kMoveSpeed = 4;

// The brawl's rows and templates on the combat fixture: box rows "box01" (300 hp, two of
// pickup 101) and "box_short" (too few properties), pickup rows 101 (buffs 2001 and 2002,
// template "Pfb_TestPickup") and 102 (a template that does not exist), and a box template
// "Pfb_TestBox" (layer 10, a box collider, a CombatBox flashing its mesh renderer).
class BrawlTest : public combat_test::CombatTest {
public:
    void Rows() {
        Q::RegisterCombatTypes(engine().Types());
        auto box = combat_test::Blank<F::CombatItem>();
        box.Id = "box01";
        box.PrefabName = "Pfb_TestBox";
        box.Properties = {300, 0, 101, 2};
        combatItems.push_back(box);
        box.Id = "box_short";
        box.Properties = {300, 0};
        combatItems.push_back(box);
        auto pickup = combat_test::Blank<F::CombatItem>();
        pickup.Id = "101";
        pickup.PrefabName = "Pfb_TestPickup";
        pickup.Properties = {2001, 2002};
        combatItems.push_back(pickup);
        pickup.Id = "102";
        pickup.PrefabName = "Pfb_Missing";
        combatItems.push_back(pickup);
        AddBuff(2001, kMoveSpeed, 1, 0, 0.f, 30.f);
        AddBuff(2002, kMoveSpeed, 2, 0, 0.f, 30.f);
    }

    // Writes the templates, installs the tables and opens the package.
    void Package() {
        content.Write("Bundles/Brawl/Pfb_TestPickup.template.json",
                      R"({"objects": [{"id": 1, "name": "Pfb_TestPickup", "layer": 11,
                          "components": [
                            {"id": 2, "type": "eng.SphereCollider",
                             "fields": {"isTrigger": true, "radius": 0.6}},
                            {"id": 3, "type": "Marrowfen.Quillory.CombatDropItem"}]}]})");
        content.Write("Bundles/Brawl/Pfb_TestBox.template.json",
                      R"({"objects": [{"id": 1, "name": "Pfb_TestBox", "layer": 10,
                          "components": [
                            {"id": 2, "type": "eng.BoxCollider",
                             "fields": {"size": [1.6, 1.2, 1.6], "center": [0, 0.6, 0]}},
                            {"id": 3, "type": "Marrowfen.Quillory.CombatBox",
                             "fields": {"characterRenderers": [{"ref": 4}]}},
                            {"id": 4, "type": "eng.MeshRenderer",
                             "fields": {"materials": [{"colors": {}}]}}]}]})");
        content.Write("Bundles/Brawl/Pfb_NoBox.template.json",
                      R"({"objects": [{"id": 1, "name": "Pfb_NoBox"}]})");
        InstallTables();
        PrepareEffects({});
    }

    const F::CombatItem* Item(const std::string& id) {
        return Q::GameDataMgr::Instance().ConfigTables->TbCombatItem().GetOrDefault(id);
    }

    // A box of a row at a position, made in code (no template), with a mesh renderer.
    Q::CombatBox& Box(const std::string& row, glm::vec3 at = glm::vec3(0.f)) {
        eng::GameObject& o = world().CreateObject("Box");
        o.SetLayer(10);
        o.GetTransform().SetPosition(at);
        o.AddComponent<eng::BoxCollider>();
        auto& renderer = o.AddComponent<eng::MeshRenderer>();
        renderer.materials.emplace_back();
        auto& box = o.AddComponent<Q::CombatBox>();
        box.characterRenderers.emplace_back(&renderer);
        box.InitializeBox(Item(row));
        return box;
    }

    // Draws answered by the engine's seeded generator instead of the script.
    void SeededDraws() { Q::ProfileServices::SetRandom({}, {}); }

    // Frames until every started load has arrived.
    void Settle(int frames = 20) { Frame(frames); }
};

}  // namespace brawl_test
