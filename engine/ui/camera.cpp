/*
 * Maps points between world space, viewport fractions and pixels, builds the view and projection
 * matrices, and manages the draw lists and camera stacks used in rendering. The conversions share
 * one chain: the pixel size and viewport give the aspect, and the view height at a depth, times
 * that aspect, gives the width. The matrices derive the same geometry separately, so a change to
 * one side must be matched in the other. Rendering goes to the engine's camera renderer when there
 * is one, and otherwise only records the draws that were selected.
 */
#include "engine/ui/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/render_features.h"
#include "engine/fx/render_selection.h"
#include "engine/paint/material.h"
#include "engine/paint/paint_device.h"
#include "engine/paint/render_target.h"
#include "engine/ui/camera_target.h"

namespace eng::ui {

namespace {
// Only while no engine lives; with one, its device services own the size.
glm::ivec2 g_screen{1920, 1080};
}  // namespace

glm::ivec2 ScreenSize() {
    if (Engine* engine = Engine::Current())
        return {engine->Device().ScreenWidth(), engine->Device().ScreenHeight()};
    return g_screen;
}
void SetScreenSize(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0)
        return;
    // Stored even when an engine is current, so this size is what ScreenSize falls back to once
    // there is none.
    g_screen = size;
    if (Engine* engine = Engine::Current())
        engine->Device().SetScreenSize(size.x, size.y);
}

glm::ivec2 Camera::PixelSize() const {
    if (targetTexture && targetTexture->Width() > 0 && targetTexture->Height() > 0)
        return {targetTexture->Width(), targetTexture->Height()};
    return ScreenSize();
}

void Camera::Render() {
    // Counted before the engine test, so a call without an engine still raises the count.
    ++renderCount_;
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return;
    if (CameraRenderer* renderer = engine->GetService<CameraRenderer>()) {
        renderer->RenderNow(*this);
        return;
    }
    // Each recorded call replaces the previous record. Material names are copied as strings, so
    // reading them later does not need the material.
    lastDraws_.clear();
    for (const CameraDraw& draw : SelectCameraDraws(engine->World(), *this))
        lastDraws_.push_back({draw.renderer, draw.subMesh,
                              draw.material != nullptr ? draw.material->Name() : std::string(),
                              draw.queue});
}

float Camera::Aspect() const {
    // The viewport's share counts too: half the width of a 1920x1080 target gives 960 / 1080,
    // about 0.89. A zero height yields 1 instead of a division by zero.
    glm::ivec2 s = PixelSize();
    float w = s.x * viewport.width, h = s.y * viewport.height;
    return h > 0.f ? w / h : 1.f;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the camera's rotation and position, without its scale.
    const glm::mat4 rotation = glm::mat4_cast(glm::inverse(t.Rotation()));
    // The translation acts on a point first, then the inverse rotation; swapping them would turn
    // the world about its origin instead of the camera.
    return rotation * glm::translate(glm::mat4(1.f), -t.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (orthographic) {
        // This is half the visible height: size 5 at aspect 2 spans -10 to 10 across and -5 to 5
        // up.
        const float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

float Camera::ViewHeightAt(float distance) const {
    if (orthographic)
        return orthographicSize * 2.f;
    // With a 60 degree field of view, distance 10 gives 2 * 10 * tan(30°), about 11.55. A negative
    // distance gives a negative height.
    return 2.f * distance * std::tan(glm::radians(fieldOfView) * 0.5f);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    // Behind a perspective camera local.z is negative, which makes halfH negative and mirrors x
    // and y, so callers must look at the returned z before using the pixel. At depth 0 the small
    // substitute avoids dividing by zero.
    float halfH = ViewHeightAt(local.z) * 0.5f;
    if (halfH == 0.f)
        halfH = 1e-6f;
    float halfW = halfH * Aspect();
    glm::vec2 ndc(local.x / halfW, local.y / halfH);
    glm::ivec2 s = PixelSize();
    glm::vec2 origin(viewport.x * s.x, viewport.y * s.y);
    glm::vec2 size(viewport.width * s.x, viewport.height * s.y);
    // Maps -1..1 to the viewport's pixels: a point on the view axis lands at (960, 540) in a full
    // 1920x1080 viewport.
    glm::vec2 px = origin + (ndc * 0.5f + 0.5f) * size;
    return {px.x, px.y, local.z};
}

// Undoes WorldToScreenPoint step by step. The z is depth along the view axis, not the length of
// the ray, so pixels sharing one z lie on a plane parallel to the view.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::ivec2 s = PixelSize();
    glm::vec2 origin(viewport.x * s.x, viewport.y * s.y);
    glm::vec2 size(viewport.width * s.x, viewport.height * s.y);
    glm::vec2 ndc = (glm::vec2(screen) - origin) / size * 2.f - 1.f;
    float halfH = ViewHeightAt(screen.z) * 0.5f;
    float halfW = halfH * Aspect();
    glm::vec3 local(ndc.x * halfW, ndc.y * halfH, screen.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

// Needs no pixel origin or size because the input is already relative to the viewport; (0.5, 0.5,
// z) lies z units straight ahead.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewportPoint) const {
    glm::vec2 ndc = glm::vec2(viewportPoint) * 2.f - 1.f;
    float halfH = ViewHeightAt(viewportPoint.z) * 0.5f;
    float halfW = halfH * Aspect();
    glm::vec3 local(ndc.x * halfW, ndc.y * halfH, viewportPoint.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    const Transform& t = GetTransform();
    // Orthographic rays run parallel, each starting on the near plane under its own pixel.
    // Perspective rays all start at the camera's position, so they also cover the space in front
    // of the near plane.
    if (orthographic) {
        return {ScreenToWorldPoint({screen.x, screen.y, nearClip}), t.Forward()};
    }
    // Depth 1 is arbitrary: another positive depth would give the same direction after
    // normalizing.
    glm::vec3 far = ScreenToWorldPoint({screen.x, screen.y, 1.f});
    return {t.Position(), glm::normalize(far - t.Position())};
}

Camera* Camera::Main() {
    Engine* e = Engine::Current();
    if (!e)
        return nullptr;
    // With several matches the first in the world's search order wins; the search runs anew on
    // each call.
    for (Camera* c : e->World().FindComponents<Camera>())
        if (c->IsActiveAndEnabled() && c->GetObject().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

Camera* Camera::Current() {
    if (Engine* e = Engine::Current())
        if (const CameraRenderer* renderer = e->GetService<CameraRenderer>())
            if (Camera* rendering = renderer->RenderingCamera())
                return rendering;
    return Main();
}

// Every query and edit comes through here first, so indices count only references that are still
// set, and an index kept from an earlier call may have shifted. The entries are mutable to let
// const queries do this.
void CameraStack::Prune() const {
    std::erase_if(entries_, [](const Ref<Camera>& r) { return !r; });
}
bool CameraStack::Contains(const Camera& camera) const {
    return IndexOf(camera) >= 0;
}
// Duplicates are not refused: a camera appended twice fills two places, IndexOf reports the first,
// and Remove takes out both.
void CameraStack::Append(Camera& camera) {
    Prune();
    entries_.emplace_back(&camera);
}
void CameraStack::Insert(int index, Camera& camera) {
    Prune();
    // Clamped after pruning so the bound fits what is left: with two entries, index 9 appends and
    // -1 inserts at the front.
    index = std::clamp(index, 0, static_cast<int>(entries_.size()));
    entries_.insert(entries_.begin() + index, Ref<Camera>(&camera));
}
void CameraStack::Remove(const Camera& camera) {
    Prune();
    std::erase_if(entries_, [&](const Ref<Camera>& r) { return r.Get() == &camera; });
}
int CameraStack::IndexOf(const Camera& camera) const {
    Prune();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Get() == &camera)
            return static_cast<int>(i);
    return -1;
}
int CameraStack::Count() const {
    Prune();
    return static_cast<int>(entries_.size());
}
Camera* CameraStack::At(int index) const {
    Prune();
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return nullptr;
    return entries_[index].Get();
}
std::vector<Camera*> CameraStack::Cameras() const {
    Prune();
    std::vector<Camera*> out;
    for (const auto& r : entries_)
        out.push_back(r.Get());
    return out;
}

void Camera::AddDrawList(RenderPassPoint point, std::shared_ptr<DrawList> list,
                         PaintDevice& device) {
    if (!list)
        return;
    // Attaching the same list twice at one point makes it run twice there.
    drawLists_.push_back({point, std::move(list), &device});
    CountLists(1);
}

void Camera::RemoveDrawList(RenderPassPoint point, const DrawList& list) {
    const std::size_t before = drawLists_.size();
    std::erase_if(drawLists_,
                  [&](const AttachedList& a) { return a.point == point && a.list.get() == &list; });
    // The size difference covers none, one or several matches, so the renderer's count changes by
    // exactly what was erased.
    CountLists(-static_cast<int>(before - drawLists_.size()));
}

std::vector<std::shared_ptr<DrawList>> Camera::DrawListsAt(RenderPassPoint point) const {
    std::vector<std::shared_ptr<DrawList>> out;
    for (const auto& a : drawLists_)
        if (a.point == point)
            out.push_back(a.list);
    return out;
}

void Camera::ExecuteDrawLists(RenderPassPoint point) {
    // A copy: a list's owner may detach while its list runs.
    const std::vector<AttachedList> lists = drawLists_;
    // The copied shared pointers keep each list alive through the loop. A list detached meanwhile
    // still runs this time, and one attached meanwhile waits for the next call.
    for (const auto& a : lists)
        if (a.point == point)
            a.device->Execute(*a.list);
}

void Camera::OnDestroyed() {
    // Must come before the clear, which would leave a size of zero to subtract.
    CountLists(-static_cast<int>(drawLists_.size()));
    drawLists_.clear();
}

void Camera::CountLists(int delta) {
    if (delta == 0)
        return;
    if (Engine* engine = Engine::Current())
        engine->Renderer().CountAttachedLists(delta);
}

}  // namespace eng::ui
