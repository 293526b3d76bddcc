// Programs the game registers: built on first use and fed by name (material values, the paint
// device's globals, keywords as bools, the target size), or "Lit" when they do not build.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/paint/paint_device.h"
#include "engine/paint/render_target.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/engine/window/window_meshes.h"

namespace {

// Puts custom GLSL programs into the display shader registry, draws boxes with them under a camera
// looking straight down, and compares read-back pixels with colours worked out by hand. The
// fixture lends its own paint device to the engine as a service, so globals set on that device can
// reach the programs. A program has to be registered before a material can be made from it, and
// the window must be open before frames are stepped. One test feeds a working program from the
// material, the globals and a keyword; the other registers source that cannot compile and expects
// the Lit look instead.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
void main() { gl_Position = uProjection * uView * uModel * vec4(aPosition, 1.0); }
)";

// Magenta when the target size is not the window's.
constexpr const char* kTintFragment = R"(#version 330 core
uniform vec4 _Color;
uniform vec4 _Glow;
uniform sampler2D _Tint;
uniform bool HALVE;
uniform vec2 uTargetSize;
out vec4 outColor;
void main() {
    vec3 c = _Color.rgb * texture(_Tint, vec2(0.5)).rgb;
    if (HALVE)
        c *= 0.5;
    c += _Glow.rgb;
    if (uTargetSize != vec2(320.0, 180.0))
        c = vec3(1.0, 0.0, 1.0);
    outColor = vec4(c, 1.0);
}
)";

// One flat colour throughout, so the program's sample at (0.5, 0.5) returns exactly the fill
// colour. The caller has to keep the returned pointer alive while a material or a global refers to
// the target.
eng::TargetPtr SolidTarget(const float rgba[4]) {
    auto target = eng::RenderTarget::Make(
        {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "solid"});
    target->Create();
    target->Fill(rgba);
    return target;
}

using window_checks::ExpectNear;

class RegisteredProgramTest : public WindowTest {
protected:
    // The device is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; a normal one would try to delete memory it does not own.
    RegisteredProgramTest() {
        engine().SetService<eng::PaintDevice>(
            std::shared_ptr<eng::PaintDevice>(&device_, [](eng::PaintDevice*) {}));
    }
    // The destructor body runs before members are destroyed, so the service is withdrawn while
    // device_ still exists and the engine in the base class is still there to be asked.
    ~RegisteredProgramTest() override { engine().ClearService<eng::PaintDevice>(); }

    // The quarter turn about X points the view from y = 10 down at the origin, with world +Z up on
    // the screen. The background comes out as bytes (51, 102, 153), since 0.2 * 255 = 51 and so
    // on.
    eng::ui::Camera& TopCamera() {
        eng::GameObject& object = world().CreateObject("Camera");
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition({0, 10, 0});
        object.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        auto& camera = object.AddComponent<eng::ui::Camera>();
        camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
        return camera;
    }
    // Each call builds a new material round the program found by name, so two materials of one
    // program can carry different values. Register the program first, or the lookup expectation
    // fails.
    std::shared_ptr<eng::Material> MaterialOf(const char* program) {
        auto shader = engine().Extension<eng::DisplayShaderRegistry>().Find(program);
        EXPECT_NE(shader, nullptr) << program;
        return std::make_shared<eng::Material>(std::move(shader));
    }
    void Box(glm::vec3 at, std::shared_ptr<eng::Material> material) {
        eng::GameObject& object = world().CreateObject("Box");
        object.GetTransform().SetPosition(at);
        auto& renderer = object.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(cube_);
        renderer.SetSharedMaterial(std::move(material));
    }
    // Screen points count y from the bottom and PixelAt counts rows from the top, hence the flip:
    // with a height of 180, a screen y of 90 is row 89.
    std::array<int, 3> At(const eng::ui::Camera& camera, glm::vec3 world) {
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }

    eng::PaintDevice device_;
    // Its top face lies at y = 0.5 when the box stands at 0, which is why the tests sample there.
    std::shared_ptr<eng::Mesh> cube_ = window_meshes::Cube();
};

TEST_F(RegisteredProgramTest, DrawsWithTheMaterialsValuesTheDevicesGlobalsAndItsKeywords) {
    ASSERT_TRUE(OpenWindow());
    auto& registry = engine().Extension<eng::DisplayShaderRegistry>();
    registry.Register({"Test/Tint", kVertex, kTintFragment});
    eng::ui::Camera& camera = TopCamera();
    const float white[4] = {1, 1, 1, 1};
    const float pink[4] = {1, 0.5f, 1, 1};
    const eng::TargetPtr own = SolidTarget(white);  // materials hold textures weakly
    const eng::TargetPtr global = SolidTarget(pink);
    device_.SetGlobalTexture("_Tint", global);
    // The program adds this after the halving, so both boxes show the whole 0.25 in blue, about 64
    // of 255.
    device_.SetGlobalVector("_Glow", {0, 0, 0.25f, 0});

    // Its own texture and colour, halved by the keyword.
    auto halved = MaterialOf("Test/Tint");
    // Yellow times the white texture is (1, 1, 0); halved it is (0.5, 0.5, 0), and the glow makes
    // it (0.5, 0.5, 0.25), or (128, 128, 64).
    halved->SetColor(eng::PropertyId("_Color"), {1, 1, 0, 1});
    halved->SetTexture(eng::PropertyId("_Tint"), own);
    halved->EnableKeyword("HALVE");
    Box({-3, 0, 0}, halved);
    // A vector for the colour and the device's texture; what the first set does not carry over.
    auto plain = MaterialOf("Test/Tint");
    // Green times the pink global texture is (0, 0.5, 0), and the glow makes it (0, 128, 64). A
    // texture or keyword left over from the first box would give a green of 255 or 64 instead.
    plain->SetVector(eng::PropertyId("_Color"), {0, 1, 0, 1});
    Box({3, 0, 0}, plain);
    Step(2);
    KeepPicture();
    ExpectNear(At(camera, {-3, 0.5f, 0}), {128, 128, 64}, 3, "own texture, halved");
    ExpectNear(At(camera, {3, 0.5f, 0}), {0, 128, 64}, 3, "global texture, whole");
    // A failed build would log an error and fall back to Lit, so this also confirms that the
    // program itself was used.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(RegisteredProgramTest, AProgramThatDoesNotBuildIsReportedOnceAndDrawsAsLit) {
    ASSERT_TRUE(OpenWindow());
    engine().Extension<eng::DisplayShaderRegistry>().Register(
        {"Test/Broken", kVertex, "#version 330 core\nvoid main() { not glsl }\n"});
    eng::ui::Camera& camera = TopCamera();
    auto material = MaterialOf("Test/Broken");
    material->SetColor(eng::MainColorProperty(), {0, 1, 0, 1});
    // Two boxes share the material over three frames, so a report per draw or per frame would push
    // the error count above one.
    Box({0, 0, 0}, material);
    Box({3, 0, 0}, material);
    Step(3);
    KeepPicture();
    const std::array<int, 3> lit = At(camera, {0, 0.5f, 0});
    // The background's green of 102 would pass this check too; its red of 51 and blue of 153 fail
    // the next two, so together they tell the green box from an empty view.
    EXPECT_GT(lit[1], 100);
    EXPECT_LT(lit[0], 30);
    EXPECT_LT(lit[2], 30);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "Test/Broken does not compile"));
}

}  // namespace
