/*
 * Checks several UI parts through the shared fixture's world: an ordered camera list, lookup of
 * the main camera by tag, image fill, a texture written on the CPU, and alpha passed down nested
 * groups. Each test builds its own objects, changes them through their public calls and reads the
 * state straight back. Only the camera list test steps the world itself, because the effect of a
 * destroyed object is checked after a step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using Widgets = UiTest;

TEST_F(Widgets, CameraStackKeepsOrderAndDropsDestroyedCameras) {
    CameraStack stack;
    Camera& a = world().CreateObject("A").AddComponent<Camera>();
    Camera& b = world().CreateObject("B").AddComponent<Camera>();
    Camera& c = world().CreateObject("C").AddComponent<Camera>();
    stack.Append(a);
    stack.Append(c);
    // Inserting at 1 pushes c from index 1 to 2, so the order is a, b, c although b came last.
    stack.Insert(1, b);
    EXPECT_EQ(stack.Cameras(), (std::vector<Camera*>{&a, &b, &c}));
    EXPECT_EQ(stack.IndexOf(c), 2);
    stack.Remove(a);
    EXPECT_FALSE(stack.Contains(a));
    // No Remove is called for b: destroying its object and stepping must be enough, leaving c
    // alone at index 0.
    eng::Destroy(b.GetObject());
    Step();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.At(0), &c);
    EXPECT_EQ(stack.At(5), nullptr);
}

TEST_F(Widgets, MainCameraIsFoundByTagAndConvertsThroughTheScreenCentre) {
    EXPECT_EQ(Camera::Main(), nullptr);
    eng::GameObject& o = world().CreateObject("Cam");
    Camera& cam = o.AddComponent<Camera>();
    o.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &cam);
    EXPECT_EQ(Camera::Current(), &cam);
    glm::vec3 s = cam.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 960, 1e-3);
    EXPECT_NEAR(s.y, 540, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-4);
    Ray r = cam.ScreenPointToRay({960, 1080});
    // The top edge of the view is half the field of view up.
    EXPECT_NEAR(std::atan2(r.direction.y, r.direction.z), glm::radians(30.f), 1e-4);
}

TEST_F(Widgets, FillAmountClampsAndCpuTextureReadsWhatWasWritten) {
    Canvas& canvas = MakeCanvas("C");
    Image& img = MakeImage(canvas.GetObject(), "I", {0, 0}, {10, 10});
    // NaN is listed because ordinary comparisons with it are false, so a simple clamp could let it
    // through; it must come out as 0.
    const float ins[] = {-1.f, 0.3f, 2.f, std::nanf("")};
    const float outs[] = {0.f, 0.3f, 1.f, 0.f};
    for (int i = 0; i < 4; ++i) {
        img.SetFillAmount(ins[i]);
        EXPECT_FLOAT_EQ(img.FillAmount(), outs[i]);
    }
    CpuTexture tex("t", 4, 2);
    tex.SetPixel(3, 1, {1.f, 0.5f, 0.f, 1.f});
    tex.SetPixel(9, 9, {1.f, 1.f, 1.f, 1.f});  // outside: ignored
    tex.Apply();
    eng::Color c = tex.GetPixel(3, 1);
    EXPECT_FLOAT_EQ(c.r, 1.f);
    // A half has no exact 8-bit value, so one step of 1/255 is allowed.
    EXPECT_NEAR(c.g, 0.5f, 1.f / 255);
    EXPECT_EQ(tex.GetPixel(9, 9), eng::Color::Clear());
    EXPECT_EQ(tex.ApplyCount(), 1);
    EXPECT_EQ(tex.Pixels().size(), 4u * 2u * 4u);
}

TEST_F(Widgets, GroupsMultiplyAlphaUnlessIgnoringParents) {
    Canvas& canvas = MakeCanvas("C");
    canvas.GetObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    eng::GameObject& mid = MakeBox(canvas.GetObject(), "Mid", {0, 0}, {10, 10});
    mid.AddComponent<CanvasGroup>().alpha = 0.5f;
    Image& img = MakeImage(mid, "I", {0, 0}, {10, 10});
    img.SetColor({1, 1, 1, 0.8f});
    // 0.8 x 0.5 x 0.5 = 0.2; once the middle group ignores its parents, 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(img.DrawnAlpha(), 0.2f);
    mid.GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(img.DrawnAlpha(), 0.4f);
    mid.SetActive(false);
    // The image is inactive only through its parent, so the flag decides whether it is listed.
    EXPECT_EQ(GraphicsUnder(canvas.GetObject(), true).size(), 1u);
    EXPECT_EQ(GraphicsUnder(canvas.GetObject(), false).size(), 0u);
}
