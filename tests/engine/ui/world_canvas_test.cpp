#include <gtest/gtest.h>

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;

namespace {

class WorldCanvasTest : public UiTest {
protected:
    // A main camera 10 m behind the origin looking along +z, and a fighter at (5, 0, 3) whose
    // head bar floats 2.6 m up: a world canvas of 160 x 30 units at 0.01 m a unit.
    WorldCanvasTest() {
        eng::GameObject& camObj = world().CreateObject("Main");
        camObj.SetTag("MainCamera");
        camObj.GetTransform().SetPosition({5.f, 2.6f, -7.f});
        camera = &camObj.AddComponent<Camera>();
        fighter = &world().CreateObject("Fighter");
        fighter->GetTransform().SetPosition({5.f, 0.f, 3.f});
        eng::GameObject& bar = world().CreateObject("HeadBar", &fighter->GetTransform());
        canvas = &bar.AddComponent<Canvas>();
        canvas->SetRenderMode(Canvas::RenderMode::World);
        // Set after the mode: added in code, the canvas first placed itself as an overlay.
        bar.GetTransform().SetLocalPosition({0.f, 2.6f, 0.f});
        bar.GetTransform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        bar.GetTransform().SetLocalScale(glm::vec3(0.01f));
        BoxOf(bar).SetSizeDelta({160.f, 30.f});
        bar.AddComponent<CanvasHitTester>();
        fill = &MakeImage(bar, "imgFill", {0.f, 0.f}, {0.f, 0.f});
        BoxOf(fill->GetObject()).StretchOverParent();
        fill->SetKind(Image::Kind::Filled);
        fill->SetFillMethod(Image::FillMethod::Horizontal);
        Step();
    }

    Camera* camera = nullptr;
    eng::GameObject* fighter = nullptr;
    Canvas* canvas = nullptr;
    Image* fill = nullptr;
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-4f) << a.x << "," << a.y << "," << a.z;
}

TEST_F(WorldCanvasTest, ItsTransformPlacesItAndAUnitIsTheScaleInMetres) {
    ExpectNear(canvas->GetTransform().Position(), {5.f, 2.6f, 3.f});
    EXPECT_EQ(canvas->CanvasSize(), glm::vec2(160.f, 30.f));
    // The fill stretched over the bar spans 1.6 m by 0.3 m around the bar's centre.
    auto corners = BoxOf(fill->GetObject()).WorldCorners();
    ExpectNear(corners[0], {4.2f, 2.45f, 3.f});
    ExpectNear(corners[2], {5.8f, 2.75f, 3.f});
    // It follows its fighter.
    fighter->GetTransform().SetPosition({-1.f, 0.f, 0.f});
    Step();
    ExpectNear(canvas->GetTransform().Position(), {-1.f, 2.6f, 0.f});
    EXPECT_EQ(canvas->GetTransform().LocalScale(), glm::vec3(0.01f));
    EXPECT_EQ(canvas->EventCamera(), camera);  // the main camera when it names none
}

TEST_F(WorldCanvasTest, LayoutAndFillsWorkAsOnTheScreen) {
    eng::GameObject& row = MakeBox(canvas->GetObject(), "buffRoot", {0.f, 0.f}, {160.f, 30.f});
    auto& layout = row.AddComponent<HorizontalLayout>();
    layout.spacing = 4.f;
    eng::GameObject& a = MakeBox(row, "A", {0.f, 0.f}, {20.f, 20.f});
    eng::GameObject& b = MakeBox(row, "B", {0.f, 0.f}, {20.f, 20.f});
    Step();
    const float ax = BoxOf(a).BoundsIn(row.GetTransform()).x;
    const float bx = BoxOf(b).BoundsIn(row.GetTransform()).x;
    EXPECT_NEAR(bx - ax, 24.f, 1e-3f);
    fill->SetFillAmount(0.25f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.25f);
}

TEST_F(WorldCanvasTest, NoPointerEventsReachIt) {
    // Straight ahead of the camera, the bar covers the screen's centre.
    const glm::vec2 centre = WorldToScreenPoint(camera, canvas->GetTransform().Position());
    EXPECT_NEAR(centre.x, 960.f, 1e-2f);
    EXPECT_FALSE(HitTest(centre));
    // The same bar as a camera canvas would take it.
    canvas->SetRenderMode(Canvas::RenderMode::Camera);
    canvas->SetCamera(camera);
    EXPECT_EQ(HitTest({960.f, 540.f}).graphic, fill);
}

TEST_F(WorldCanvasTest, SceneDataSetsTheWorldModeAndItsCamera) {
    RegisterUiTypes(engine().Types());
    const eng::TypeInfo* type = engine().Types().Of<Canvas>();
    ASSERT_NE(type, nullptr);
    eng::FieldError error;
    ASSERT_TRUE(eng::ReadFields(*type, canvas,
                                eng::OrderedJson::parse(R"({"renderMode": "Camera"})"), &error));
    EXPECT_EQ(canvas->GetRenderMode(), Canvas::RenderMode::Camera);
    ASSERT_TRUE(eng::ReadFields(*type, canvas,
                                eng::OrderedJson::parse(R"({"renderMode": "World"})"), &error));
    EXPECT_EQ(canvas->GetRenderMode(), Canvas::RenderMode::World);
}

}  // namespace
