/*
 * Places a canvas for its render mode, works out its scale and converts between screen pixels and
 * rectangle planes. A setter that affects geometry stores its value and runs Place, which derives
 * size, anchors and transform from the screen, the scale factor and the camera. OnGui places
 * before it lays out, so layout works from the current size. The group queries share one walk up
 * the parents, and the hit helpers share one ray-to-plane test.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"

namespace eng::ui {

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    Place();
}
void Canvas::SetCamera(Camera* camera) {
    camera_ = Ref<Camera>(camera);
    Place();
}
void Canvas::SetPlaneDistance(float d) {
    planeDistance_ = d;
    Place();
}
void Canvas::SetScaleMode(ScaleMode m) {
    scaleMode_ = m;
    Place();
}
void Canvas::SetReferenceResolution(glm::vec2 r) {
    referenceResolution_ = r;
    Place();
}
void Canvas::SetMatchWidthOrHeight(float m) {
    match_ = m;
    Place();
}
// Also switches the scale mode to constant. Zero, negative and NaN scales become 1, so CanvasSize
// can divide by the result.
void Canvas::SetConstantScale(float s) {
    scaleMode_ = ScaleMode::ConstantPixelSize;
    constantScale_ = s > 0.f ? s : 1.f;
    Place();
}

float Canvas::ScaleFactor() const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize)
        return constantScale_;
    // Blends the two ratios as powers of two. With an 800x600 reference and a 1600x600 screen the
    // logs are 1 and 0, so match 0 gives 2, match 1 gives 1 and match 0.5 gives about 1.41.
    glm::vec2 screen = ScreenSize();
    float logW = std::log2(screen.x / referenceResolution_.x);
    float logH = std::log2(screen.y / referenceResolution_.y);
    return std::exp2(logW + (logH - logW) * match_);
}

bool Canvas::DrawsWithCamera() const {
    return renderMode_ == RenderMode::Camera && camera_.Get() != nullptr;
}

// A camera-mode canvas without a camera returns null here, so its points are converted as overlay
// pixels.
Camera* Canvas::EventCamera() const {
    if (renderMode_ == RenderMode::World)
        return camera_.Get() != nullptr ? camera_.Get() : Camera::Main();
    return DrawsWithCamera() ? GetCamera() : nullptr;
}

glm::vec2 Canvas::CanvasSize() const {
    if (renderMode_ == RenderMode::World)
        return BoxOf(GetObject()).Size();
    return glm::vec2(ScreenSize()) / ScaleFactor();
}

void Canvas::Place() {
    RectBox& box = BoxOf(GetObject());
    Transform& t = GetObject().GetTransform();
    // A canvas under another rectangle keeps its own anchors and scale; only the refresh at the
    // end runs for it.
    bool nested = box.ParentBox() != nullptr;
    // A world canvas keeps the pose and size its scene data gave it.
    if (!nested && renderMode_ != RenderMode::World) {
        glm::vec2 size = CanvasSize();
        // Direct field writes through the setters would recurse into Place via layout marks.
        box.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        box.SetPivot({0.5f, 0.5f});
        box.SetSizeDelta(size);
        if (DrawsWithCamera()) {
            Camera* cam = camera_.Get();
            const Transform& ct = cam->GetTransform();
            // World height of one canvas unit: a view 10 high at the plane and a canvas 600 units
            // high give 10 / 600, about 0.017.
            float unit = cam->ViewHeightAt(planeDistance_) / size.y;
            t.SetPosition(ct.Position() + ct.Forward() * planeDistance_);
            t.SetRotation(ct.Rotation());
            t.SetLocalScale(glm::vec3(unit));
        } else {
            glm::vec2 screen = ScreenSize();
            float s = ScaleFactor();
            // The pivot is central, so the position is the middle of the screen; scaling by s
            // turns canvas units back into pixels.
            t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.f});
            t.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            t.SetLocalScale(glm::vec3(s));
        }
    }
    box.Refresh();
}

void Canvas::RunLayout() {
    if (!layoutDirty_)
        return;
    // Cleared before the pass, so a mark made during layout survives for the next run.
    layoutDirty_ = false;
    LayoutSubtree(GetObject());
}

void Canvas::OnWake() {
    // Saved values skip the setters' checks.
    if (!(constantScale_ > 0.f))
        constantScale_ = 1.f;
    Place();
}

void Canvas::OnGui() {
    Place();
    RunLayout();
}

void Canvas::ForceUpdateAll() {
    Engine* e = Engine::Current();
    if (!e)
        return;
    for (Canvas* c : e->World().FindComponents<Canvas>()) {
        c->Place();
        // Without this mark RunLayout would skip a canvas whose layout is not dirty.
        c->MarkDirty();
        c->RunLayout();
    }
}

namespace {
// Visits enabled groups from the object upwards until fn returns false. A group that ignores its
// parents is still visited before the walk ends; a disabled one is skipped along with its ignore
// flag.
template <typename Fn>
void WalkGroups(const GameObject& object, Fn&& fn) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (auto* g = t->GetObject().GetComponent<CanvasGroup>()) {
            if (g->Enabled()) {
                if (!fn(*g))
                    return;
                if (g->ignoreParentGroups)
                    return;
            }
        }
    }
}
}  // namespace

// Nested groups at 0.5 and 0.5 give 0.25; an object with no group gives 1.
float GroupAlpha(const GameObject& object) {
    float a = 1.f;
    WalkGroups(object, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool GroupsAllowInteraction(const GameObject& object) {
    bool ok = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        ok = ok && g.interactable;
        return ok;
    });
    return ok;
}

bool GroupsBlockHits(const GameObject& object) {
    bool ok = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        ok = ok && g.blocksHits;
        return ok;
    });
    return ok;
}

bool ScreenToWorldPointInRectangle(const RectBox& box, glm::vec2 screen, const Camera* camera,
                                   glm::vec3& world) {
    Ray ray;
    if (camera) {
        ray = camera->ScreenPointToRay(screen);
    } else {
        // Overlay rectangles lie in pixel space, so the ray starts far in front and runs straight
        // along z.
        ray.origin = {screen.x, screen.y, -10000.f};
        ray.direction = {0.f, 0.f, 1.f};
    }
    const Transform& t = box.GetObject().GetTransform();
    glm::vec3 normal = t.Forward();
    glm::vec3 point = t.Position();
    float denom = glm::dot(normal, ray.direction);
    // The ray runs along the plane, so there is no single crossing, and the division below would
    // blow up.
    if (std::abs(denom) < 1e-8f)
        return false;
    float dist = glm::dot(point - ray.origin, normal) / denom;
    // The plane lies behind the ray's start. `world` is left unwritten on either failure.
    if (dist < 0.f)
        return false;
    world = ray.origin + ray.direction * dist;
    return true;
}

bool ScreenToLocalPointInRectangle(const RectBox& box, glm::vec2 screen, const Camera* camera,
                                   glm::vec2& local) {
    glm::vec3 world;
    if (!ScreenToWorldPointInRectangle(box, screen, camera, world))
        return false;
    local = glm::vec2(box.GetObject().GetTransform().InverseTransformPoint(world));
    return true;
}

glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    if (!camera)
        return glm::vec2(world);
    return glm::vec2(camera->WorldToScreenPoint(world));
}

bool RectangleContainsScreenPoint(const RectBox& box, glm::vec2 screen, const Camera* camera) {
    glm::vec2 local;
    if (!ScreenToLocalPointInRectangle(box, screen, camera, local))
        return false;
    return box.LocalRect().Contains(local);
}

}  // namespace eng::ui
