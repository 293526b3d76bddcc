// The package's scenes and templates against the tables that name them: a switch to any scene
// row finds its scene, its first screen and its fighters' templates, and a match scene seats
// every fighter its mode fills on its floor.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMeshQuery.h>

#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/PauseCombatHandler.h"
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/fx/lighting.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "tests/engine/nav/nav_arena.h"
#include "tests/game/content/shipped_package.h"

namespace {

namespace CombatEventDefine = Marrowfen::Quillory::CombatEventDefine;
using Marrowfen::Quillory::EUIType;
using Marrowfen::Quillory::PauseCombatHandler;
using Marrowfen::Quillory::UIMgr;

// Checks the package's scenes and templates against its data tables, and the layout of each match
// scene against the rules of play: seats, walls, navigation mesh, patrol points, painted floor and
// pausing. The tests mostly loop over rows or scene names, load or instantiate what is named and
// inspect the live objects. AllNamed() gathers objects by name, Inside() tests a point against a
// box, and Joined() asks the navigation mesh for a complete path. Several tests end by requiring
// an error-free log, so a problem logged during any pass of their loop fails them.
constexpr int kFloorLayer = 6;
constexpr int kWallLayer = 26;

class ShippedScenes : public ShippedPackage {};

// First screens whose real class has replaced its placeholder.
const std::set<std::string> kRealFirstScreens = {"UIMainCityMain", "UICombatMain", "UICombatBrawl",
                                                 "UICombatArena", "UICombatGuide"};

TEST_F(ShippedScenes, EverySceneRowNamesAPackageSceneWhoseScreensAreScreenTemplates) {
    // The audio ids are gathered once, so each scene row's music can be checked by a set lookup.
    std::set<std::string> audioKeys;
    for (const auto& row : Rows("TbAudio"))
        audioKeys.insert(row["Id"].get<std::string>());
    const auto rows = Rows("TbScene");
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const std::string name = row["Name"];
        SCOPED_TRACE(name);
        const eng::AssetEntry* scene = Asset(name);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->kind, "scene");
        EXPECT_TRUE(audioKeys.contains(row["Bgm"].get<std::string>())) << row["Bgm"];
        ASSERT_FALSE(row["PreloadUIArray"].empty());
        for (const auto& screenName : row["PreloadUIArray"]) {
            const std::string screen = screenName;
            SCOPED_TRACE(screen);
            const eng::AssetEntry* entry = Asset(screen);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->kind, "template");
            // The screen manager opens the template under the class's name and looks for
            // the class's component on its root.
            eng::GameObject* root = Instantiate(screen);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->Name(), screen);
            EXPECT_TRUE(HasComponentNamed(*root, screen));
            // A placeholder proves itself by a label holding its class name. Once a screen gets
            // its real class that label goes, and its name belongs in kRealFirstScreens.
            if (!kRealFirstScreens.contains(screen)) {
                auto labels = world().FindComponents<eng::ui::Label>(true);
                bool named = false;
                for (auto* l : labels)
                    named = named || l->Text() == screen;
                EXPECT_TRUE(named) << "the placeholder shows its class name";
            }
            // The label search covers the whole world, so each screen is destroyed and the world
            // stepped before the next one is made; labels left behind could satisfy a later
            // search.
            eng::Destroy(*root);
            Step();
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(ShippedScenes, EveryRoleAndSkinPartHasItsTemplate) {
    for (const auto& row : Rows("TbRole")) {
        // The template's address is the word Role followed by the Id, so Id 1001 loads Role1001.
        const std::string address = "Role" + std::to_string(row["Id"].get<int>());
        SCOPED_TRACE(address);
        eng::GameObject* role = Instantiate(address);
        ASSERT_NE(role, nullptr);
        auto* view = role->GetComponent<Marrowfen::Quillory::PlayerView>();
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->headBar.Get(), nullptr);
        EXPECT_NE(view->dieAgent.Get(), nullptr);
        EXPECT_NE(view->diveTriggerAgent.Get(), nullptr);
        EXPECT_NE(view->HP_RoleRoot.Get(), nullptr);
        EXPECT_NE(role->GetComponent<eng::CharacterMover>(), nullptr);
        EXPECT_NE(role->GetComponent<eng::NavAgent>(), nullptr);
        // Every point an effect row attaches to.
        std::set<std::string> points = {"HP_RoleRoot", "HP_Shot"};
        // Rows without Handlepoints add nothing. The set merges names that several effects share,
        // so each point is looked up once per role.
        for (const auto& effect : Rows("TbEffect"))
            if (effect.contains("Handlepoints"))
                for (const auto& point : effect["Handlepoints"])
                    points.insert(point.get<std::string>());
        for (const std::string& point : points)
            EXPECT_NE(role->GetTransform().Find(point), nullptr) << point;
        eng::Destroy(*role);
    }
    // The order matters: a part's index here is the suffix of its template address, 0 for Head, 1
    // for Body and 2 for Weapon.
    const std::vector<std::string> parts = {"Head", "Body", "Weapon"};
    int skins = 0;
    for (const auto& row : Rows("TbNewSkin")) {
        const int id = row["Id"];
        const auto part = std::find(parts.begin(), parts.end(), row["Type"].get<std::string>());
        ASSERT_NE(part, parts.end()) << id;
        // Integer division drops the Id's last digit. A Body row with Id 10012 would give
        // Pfb_SkinC1001_1.
        const std::string address =
            "Pfb_SkinC" + std::to_string(id / 10) + "_" + std::to_string(part - parts.begin());
        SCOPED_TRACE(address);
        const eng::AssetEntry* entry = Asset(address);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, "template");
        if (*part == "Body") {
            // The body carries the attach points and the role's animator: seven parameters,
            // three layers, and for the shooting skills the clip event that fires the shot.
            eng::GameObject* body = Instantiate(address);
            ASSERT_NE(body, nullptr);
            EXPECT_NE(body->GetComponent<Marrowfen::Quillory::UINewSkinBody>(), nullptr);
            auto* animator = body->GetComponent<eng::Animator>();
            ASSERT_NE(animator, nullptr);
            ASSERT_NE(animator->Graph(), nullptr);
            EXPECT_EQ(animator->Graph()->parameters.size(), 7u);
            ASSERT_EQ(animator->Graph()->layers.size(), 3u);
            const int role = row["RoleId"];
            if (role == 1001 || role == 1006) {
                // The search goes through the third layer, which the size check above has shown to
                // exist. A state may have no clip, so that is tested before its events are read.
                bool shot = false;
                for (const auto& state : animator->Graph()->layers[2].states)
                    if (state.name == "Skill" && state.clip)
                        for (const auto& event : state.clip->events)
                            shot = shot || event.functionName == "OnSkillShotOnce";
                EXPECT_TRUE(shot) << role;
            }
            eng::Destroy(*body);
        }
        ++skins;
    }
    EXPECT_GT(skins, 0);
    // One more frame runs after the last template is destroyed, so errors logged in that frame are
    // counted too.
    Step();
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// A head bar loads "HeadBuffIcon" and the buff's sprite, one per camp when the row asks for it.
TEST_F(ShippedScenes, EveryBuffHeadIconHasItsSpritesAndTheIconTemplateItsParts) {
    int icons = 0;
    for (const auto& row : Rows("TbBuff")) {
        // A row without a HeadIcon and one with an empty HeadIcon are both skipped, as neither
        // asks for a sprite.
        const std::string icon = row.value("HeadIcon", std::string());
        if (icon.empty())
            continue;
        SCOPED_TRACE(icon);
        ++icons;
        if (row.value("NeedCamp", 0) == 1) {
            // A camp icon needs eight sprites numbered with two digits, from the icon's name plus
            // _01 to the name plus _08.
            for (int camp = 1; camp <= 8; ++camp)
                EXPECT_NE(Asset(fmt::format("{}_{:02}", icon, camp)), nullptr) << camp;
        } else {
            EXPECT_NE(Asset(icon), nullptr);
        }
    }
    // At least one row must have had an icon, or the loop would have proved nothing.
    EXPECT_GT(icons, 0);
    eng::GameObject* icon = Instantiate("HeadBuffIcon");
    ASSERT_NE(icon, nullptr);
    auto* component = icon->GetComponent<Marrowfen::Quillory::HeadBuffIcon>();
    ASSERT_NE(component, nullptr);
    EXPECT_NE(component->Icon.Get(), nullptr);
    EXPECT_NE(component->Num.Get(), nullptr);
}

// Walks through every scene row in one world, so each load also replaces the scene before it.
TEST_F(ShippedScenes, EachSceneManagesItsRowsCategoryWithPopupsInFront) {
    for (const auto& row : Rows("TbScene")) {
        const std::string name = row["Name"];
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadScene(name));
        auto managers = world().FindComponents<UIMgr>(true);
        // Exactly one manager leaves no room for one carried over from the previous row's scene.
        ASSERT_EQ(managers.size(), 1u);
        // Only the type MainCity maps to the main city's category; any other type in the table is
        // expected to be Combat.
        const EUIType expected = row["Type"] == "MainCity" ? EUIType::MainCity : EUIType::Combat;
        EXPECT_EQ(managers[0]->_managedUIType, expected);

        eng::ui::Camera* camera = eng::ui::Camera::Main();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetObject().Tag(), "MainCamera");

        // Pop-ups stand in front of the main screens in camera mode (nearer plane) and in
        // overlay mode (higher sort order).
        auto* main = world().Find("UIMainCanvas");
        auto* popup = world().Find("UIPopupCanvas");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(popup, nullptr);
        auto* mainCanvas = main->GetComponent<eng::ui::Canvas>();
        auto* popupCanvas = popup->GetComponent<eng::ui::Canvas>();
        ASSERT_NE(mainCanvas, nullptr);
        ASSERT_NE(popupCanvas, nullptr);
        EXPECT_LT(mainCanvas->SortOrder(), popupCanvas->SortOrder());
        EXPECT_LT(popupCanvas->PlaneDistance(), mainCanvas->PlaneDistance());
        // The planes are pinned as well as ordered: 8 for the pop-ups and 10 for the main screens,
        // a gap of two units.
        EXPECT_EQ(mainCanvas->PlaneDistance(), 10.f);
        EXPECT_EQ(popupCanvas->PlaneDistance(), 8.f);
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Every object of that name in the active scene, at any depth.
std::vector<eng::GameObject*> AllNamed(eng::World& world, const std::string& name) {
    std::vector<eng::GameObject*> found;
    // An explicit stack replaces recursion. The last transform pushed is visited first, so the
    // results do not follow the hierarchy's order; callers here check the count before taking the
    // single match.
    std::vector<eng::Transform*> open;
    for (eng::GameObject* root : world.ActiveScene().Roots())
        open.push_back(&root->GetTransform());
    while (!open.empty()) {
        eng::Transform* t = open.back();
        open.pop_back();
        if (t->GetObject().Name() == name)
            found.push_back(&t->GetObject());
        // Children are pushed whether or not their parent matched, so an object nested under one
        // of the same name is found as well.
        open.insert(open.end(), t->Children().begin(), t->Children().end());
    }
    return found;
}

// Tests a point against an axis-aligned box given by centre and full size. The height comparison
// includes the boundary while x and z exclude it: a wall of height 2 centred at y = 1 gives a
// floor-level seat d.y = 1, equal to half the height, and that seat must still count as inside. A
// point exactly on a side face counts as outside.
bool Inside(glm::vec3 p, glm::vec3 centre, glm::vec3 size) {
    glm::vec3 d = glm::abs(p - centre);
    return d.x < size.x / 2 && d.y <= size.y / 2 && d.z < size.z / 2;
}

// Ties together three layouts that must agree: the floor's size, the walls around it and the seats
// within. A change to one usually needs the others changed with it.
TEST_F(ShippedScenes, EachMatchSceneSeatsItsModeOnItsFloorInsideItsWalls) {
    // The seats each mode fills (the arena's player on 1 and dummies on 4-17) and the floor
    // sizes the painting data uses.
    struct Case {
        // The scene's Id in TbScene, not its position in the table.
        int row;
        // The least number of seats the scene must offer; more are allowed.
        int seats;
        // The side length of the square floor, so a value of 40 puts the edges at -20 and 20.
        float floor;
    };
    const Case cases[] = {{2, 6, 40}, {3, 6, 30}, {4, 17, 32}, {5, 8, 56}};
    const auto rows = Rows("TbScene");
    for (const Case& c : cases) {
        std::string name;
        // The name stays empty when no row has this Id, and the assertion below then stops the
        // test before it tries to load a scene.
        for (const auto& row : rows)
            if (row["Id"] == c.row)
                name = row["Name"];
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(LoadScene(name));
        const float half = c.floor / 2;

        const auto floors = AllNamed(world(), "PaintFloor");
        ASSERT_EQ(floors.size(), 1u) << "one paintable floor per arena";
        eng::GameObject* floor = floors.front();
        EXPECT_EQ(floor->Layer(), kFloorLayer);
        // The floor must be centred on the origin, because the edge and seat checks below compare
        // plain world coordinates with half its size.
        EXPECT_EQ(floor->GetTransform().Position(), glm::vec3(0.f));

        eng::GameObject* walls = world().Find("Walls");
        ASSERT_NE(walls, nullptr);
        struct Box {
            glm::vec3 centre, size;
        };
        std::vector<Box> boxes;
        for (auto* t : walls->GetTransform().Children()) {
            EXPECT_EQ(t->GetObject().Layer(), kWallLayer) << t->GetObject().Name();
            // The scale is taken as the wall's full size, which fits a unit cube without rotation;
            // the checks below work on these axis-aligned boxes only.
            boxes.push_back({t->Position(), t->LossyScale()});
        }
        // Each floor edge has a wall along its whole length, its inner face on the edge.
        for (int axis : {0, 2}) {
            for (float side : {-1.f, 1.f}) {
                bool found = false;
                for (const Box& b : boxes) {
                    // Moving from the wall's centre towards the arena by half its thickness gives
                    // the inner face. On a floor of 40, a wall 1 thick centred at 20.5 gives 20.5
                    // - 0.5 = 20 on the positive side; at -20.5 the sign flips and gives -20.
                    float inner = b.centre[axis] - side * b.size[axis] / 2;
                    // The wall runs along the other horizontal axis: 2 - 0 = 2 and 2 - 2 = 0.
                    int along = 2 - axis;
                    // One wall must meet all the conditions by itself: its inner face within 0.001
                    // of the edge, at least the floor's length, and at least 2 high. Two short
                    // walls side by side do not count.
                    found = found || (std::abs(inner - side * half) < 1e-3f &&
                                      b.size[along] >= c.floor && b.size.y >= 2.f);
                }
                EXPECT_TRUE(found) << "axis " << axis << " side " << side;
            }
        }

        eng::GameObject* born = world().Find("BornPoints");
        ASSERT_NE(born, nullptr);
        const auto& seats = born->GetTransform().Children();
        // This is a minimum, but the loop below checks every seat present, spares included.
        ASSERT_GE(static_cast<int>(seats.size()), c.seats);
        for (std::size_t i = 0; i < seats.size(); ++i) {
            const eng::Transform* seat = seats[i];
            SCOPED_TRACE(seat->GetObject().Name());
            // Names count from 1 while the index counts from 0, so the children must stand in
            // numeric order.
            EXPECT_EQ(seat->GetObject().Name(), "BornPoint_" + std::to_string(i + 1));
            // The arena's centre is the origin, so this position is also the seat's offset from
            // it, and -p is the direction into the arena used for the facing check.
            glm::vec3 p = seat->Position();
            EXPECT_NEAR(p.y, 0.f, 1e-4f);
            EXPECT_LT(std::abs(p.x), half);
            EXPECT_LT(std::abs(p.z), half);
            for (const Box& b : boxes)
                EXPECT_FALSE(Inside(p, b.centre, b.size)) << "a seat inside a wall";
            // Comparing only with earlier seats visits each pair once and never measures a seat
            // against itself.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GT(glm::distance(p, seats[j]->Position()), 1.f) << "seats overlap";
            // Everybody starts facing into the arena.
            EXPECT_GT(glm::dot(seat->Forward(), -p), 0.f);
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Whether the mesh has a whole path (not a partial one) from a to b.
bool Joined(const eng::NavMesh& mesh, glm::vec3 a, glm::vec3 b) {
    // Both ends must find the mesh within this small search box. A point too far from it makes the
    // function return false.
    const glm::vec3 extents(0.5f);
    auto from = mesh.FindNearest(a, extents);
    auto to = mesh.FindNearest(b, extents);
    if (!from || !to)
        return false;
    // The buffer holds 256 polygons. A route that needs more is cut short, and the comparison of
    // the last polygon below then rejects it.
    dtPolyRef path[256];
    int count = 0;
    // Detour takes positions as arrays of three floats, and the address of x serves as one because
    // a glm::vec3 stores x, y and z in a row.
    const dtStatus status = mesh.Query()->findPath(
        from->poly, to->poly, &from->position.x, &to->position.x, mesh.Filter(), path, &count, 256);
    // Success alone is not enough: when the goal cannot be reached, Detour still succeeds with a
    // path to the nearest polygon it could reach and marks the result as partial. The path must
    // also end on the goal's own polygon.
    return dtStatusSucceed(status) && !dtStatusDetail(status, DT_PARTIAL_RESULT) && count > 0 &&
           path[count - 1] == to->poly;
}

// Asks two things of each scene's mesh: that it lies under every seat, and that a fighter can walk
// from any seat to any other. An obstacle that splits the floor passes the first check and fails
// the second.
TEST_F(ShippedScenes, EachMatchScenesMeshHoldsEverySpawnPointAndJoinsEveryPair) {
    for (const char* name :
         {"Scene_Splash_01", "Scene_Guide_01", "Scene_Arena_01", "Scene_Brawl_01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadScene(name));
        Step();
        auto surfaces = world().FindComponents<eng::NavSurface>();
        // One surface per scene means that the mesh taken from it is the one the seats are checked
        // against.
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0]->GetObject().Name(), "Navigation");
        auto mesh = surfaces[0]->Mesh();
        ASSERT_NE(mesh, nullptr) << "the mesh builds";
        eng::GameObject* born = world().Find("BornPoints");
        ASSERT_NE(born, nullptr);
        std::vector<glm::vec3> seats;
        for (const eng::Transform* seat : born->GetTransform().Children())
            seats.push_back(seat->Position());
        for (std::size_t i = 0; i < seats.size(); ++i) {
            EXPECT_TRUE(engine().Navigation().SamplePosition(seats[i], 0.5f).hit)
                << "seat " << i + 1 << " is off the mesh";
            // Each pair is asked for once, from the lower seat to the higher; six seats make 15
            // paths.
            for (std::size_t j = i + 1; j < seats.size(); ++j)
                EXPECT_TRUE(Joined(*mesh, seats[i], seats[j]))
                    << "seats " << i + 1 << " and " << j + 1;
        }
        if (std::string(name) == "Scene_Splash_01") {
            // The floor less the walls' and covers' clearance of the agent radius.
            const float r = surfaces[0]->Settings().agentRadius;
            // The 40 by 40 floor loses r on every side, and two covers of 2 by 4 each grow by r on
            // every side. With r = 0.5 that is 39 * 39 - 2 * 3 * 5 = 1491. Changing the floor or
            // the covers means changing this formula.
            const float expected = (40 - 2 * r) * (40 - 2 * r) - 2 * (2 + 2 * r) * (4 + 2 * r);
            float area = 0.0f;
            for (const auto& loop : mesh->Polygons())
                area += eng::testing::FlatArea(loop);
            // The built mesh only approximates the ideal outline, so the area may differ by 5
            // percent, about 75 for the example above.
            EXPECT_NEAR(area, expected, 0.05f * expected);
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Looks at what the renderers draw rather than at what the scene file says: meshes, materials and
// textures are read from the live objects after the load.
TEST_F(ShippedScenes, EachMatchSceneDrawsItsWallsItsSunAndItsPaintedFloor) {
    const auto rows = Rows("TbScene");
    for (int row : {2, 3, 4, 5}) {
        std::string name;
        for (const auto& r : rows)
            if (r["Id"] == row)
                name = r["Name"];
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadScene(name));
        Step(2);  // the paint surface makes its textures at its first frame
        eng::GameObject* walls = world().Find("Walls");
        ASSERT_NE(walls, nullptr);
        for (auto* t : walls->GetTransform().Children()) {
            const std::string& wall = t->GetObject().Name();
            auto* renderer = t->GetObject().GetComponent<eng::MeshRenderer>();
            ASSERT_NE(renderer, nullptr) << wall;
            ASSERT_NE(renderer->DrawnMesh(), nullptr) << wall;
            const eng::Material* material = renderer->DrawnMaterial(0);
            ASSERT_NE(material, nullptr) << wall;
            // Searching backwards from position 0 can match only at the start of the name, so this
            // tests for the prefix Cover_. Covers are expected in a brown tone and the remaining
            // walls in a blue-grey one.
            const eng::Color want = wall.rfind("Cover_", 0) == 0
                                        ? eng::Color{0.62f, 0.50f, 0.42f, 1}
                                        : eng::Color{0.55f, 0.58f, 0.66f, 1};
            EXPECT_EQ(material->GetColor(eng::MainColorProperty()), want) << wall;
        }
        eng::GameObject* sun = world().Find("Sun");
        ASSERT_NE(sun, nullptr);
        auto* light = sun->GetComponent<eng::Light>();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->kind, eng::LightKind::Directional);
        // For a unit vector, y below -0.5 means the light points more than 30 degrees below the
        // horizon.
        EXPECT_LT(sun->GetTransform().Forward().y, -0.5f) << "shining down";

        const auto floors = AllNamed(world(), "PaintFloor");
        ASSERT_EQ(floors.size(), 1u);
        auto* floor = floors.front()->GetComponent<eng::MeshRenderer>();
        ASSERT_NE(floor, nullptr) << "the paint floor's renderer is an engine mesh renderer";
        const eng::Material* painted = floor->DrawnMaterial(0);
        ASSERT_NE(painted, nullptr);
        // The cast yields null when the material's shader is not a display shader, so it is
        // asserted before the name is read.
        const auto* shader = eng::AsDisplayShader(painted->Shader().get());
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->Name(), "PaintedFloor");
        EXPECT_FLOAT_EQ(painted->GetFloat(eng::PropertyId("_GridSize")), 1.f);
        // The mask is set while the scene runs, which is why this check needs the frames stepped
        // after the load.
        EXPECT_NE(painted->GetTexture(eng::PropertyId("_MaskTexture")), nullptr)
            << "the paint surface set its mask on the drawn material";
    }
}

// Checks every patrol point in two ways, against the navigation mesh and against the physics
// world, since a spot on the mesh may still lie closer to a wall than is wanted.
TEST_F(ShippedScenes, ThePatrolPointsOfTheSplashAndBrawlLieOnTheMeshClearOfWalls) {
    const struct {
        const char* name;
        std::size_t areas;
    } scenes[] = {{"Scene_Splash_01", 7}, {"Scene_Brawl_01", 9}};
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(LoadScene(scene.name));
        Step();
        auto managers = world().FindComponents<Marrowfen::Quillory::PatrolPointManager>();
        ASSERT_EQ(managers.size(), 1u);
        EXPECT_EQ(managers[0]->GetObject().Name(), "PatrolPoints");
        // The static instance must follow the scene: after the second load it has to be the
        // brawl's manager, not the splash's.
        EXPECT_EQ(Marrowfen::Quillory::PatrolPointManager::Instance(), managers[0]);
        const auto& areas = managers[0]->PatrolAreasList;
        // The number of areas is asserted because the loop uses its index for the manager's
        // children too.
        ASSERT_EQ(areas.size(), scene.areas);
        const auto& children = managers[0]->GetTransform().Children();
        // Areas and children are matched by index: the area at index a belongs to the manager's
        // child at the same index, so their order must agree.
        for (std::size_t a = 0; a < areas.size(); ++a) {
            EXPECT_EQ(children[a]->GetChild(0)->GetObject().Name(), "Anchor");
            ASSERT_EQ(areas[a].PointList.size(), 3u);
            for (const auto& point : areas[a].PointList) {
                const glm::vec3 p = point->Point;
                // A point may lie at most 3 units from its own area's object, which also catches
                // points listed under the wrong area.
                EXPECT_LE(glm::distance(p, children[a]->Position()), 3.f);
                EXPECT_TRUE(engine().Navigation().SamplePosition(p, 0.5f).hit)
                    << "area " << a + 1 << " point " << p.x << " " << p.z << " is off the mesh";
                // Nothing solid within 1 m at walking height (the floor lies below).
                const auto near = engine().Physics().OverlapSphere(
                    p + glm::vec3(0, 1.f, 0), 1.f, ~(1u << 6), eng::TriggerQuery::Ignore);
                // The message is built only when the check fails, that is when the list has an
                // entry, so front() is never called on an empty one.
                EXPECT_TRUE(near.empty()) << "area " << a + 1 << " point " << p.x << " " << p.z
                                          << " is against " << near.front()->GetObject().Name();
            }
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// The combat settings screen pauses the game: every match scene's decoration must hear it.
TEST_F(ShippedScenes, EachMatchScenesDecorationFreezesWhileTheGameIsPaused) {
    for (const char* name :
         {"Scene_Splash_01", "Scene_Guide_01", "Scene_Arena_01", "Scene_Brawl_01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadScene(name));
        Step();
        // The count of one pins a single handler per scene, and the next check pins it to the
        // Decor object.
        const auto handlers = world().FindComponents<PauseCombatHandler>(true);
        ASSERT_EQ(handlers.size(), 1u);
        EXPECT_EQ(handlers[0]->GetObject().Name(), "Decor");
        // Both lists must hold something, or the loops after the pause would pass without checking
        // anything.
        ASSERT_FALSE(handlers[0]->Animators().empty());
        ASSERT_FALSE(handlers[0]->ParticleSystems().empty());
        // Plain pointers are collected while each reference is checked, so the loops after the
        // messages can use them directly.
        std::vector<eng::Animator*> animators;
        for (const auto& ref : handlers[0]->Animators()) {
            ASSERT_NE(ref.Get(), nullptr);
            ASSERT_NE(ref->Graph(), nullptr) << "the animator has its graph";
            animators.push_back(ref.Get());
        }
        std::vector<eng::ParticleSystem*> particles;
        for (const auto& ref : handlers[0]->ParticleSystems()) {
            ASSERT_NE(ref.Get(), nullptr);
            // The effects are started here so that they are running when the pause arrives; the
            // final check expects them to be playing again.
            ref->Play();
            particles.push_back(ref.Get());
        }
        // The pause goes out as the game's event rather than as a call on the handler, so the test
        // also covers the handler's subscription. Animators must stop by speed 0 and particle
        // systems must report themselves paused.
        CombatEventDefine::OnPauseGame::SendEventMessage(true);
        for (auto* a : animators)
            EXPECT_EQ(a->speed, 0.f);
        for (auto* p : particles)
            EXPECT_TRUE(p->IsPaused());
        // The same event with false must undo both effects, bringing the animators back to speed 1
        // and the particles back to playing.
        CombatEventDefine::OnPauseGame::SendEventMessage(false);
        for (auto* a : animators)
            EXPECT_EQ(a->speed, 1.f);
        for (auto* p : particles)
            EXPECT_TRUE(p->IsPlaying());
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
