// One camera's drawing: before-opaque passes, opaque queues, decals, the after-opaque lists and
// passes, transparent queues back to front with particles, trails, lines and world canvases,
// after-transparent passes, then the camera's own canvases.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/decal_projector.h"
#include "engine/fx/frustum.h"
#include "engine/fx/lighting.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/render_selection.h"
#include "engine/log/log.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/effects_pass.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/present/gl/gl_presenter_copies.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/painted_floor.glsl.h"
#include "engine/present/gl/target_textures.h"
#include "engine/ui/camera.h"

namespace eng::gl {

namespace {

// Queues from this one up blend, draw back to front and write no depth.
constexpr int kTransparentQueue = 2500;

// Uses the same attribute slots as mesh vertices (0 position, 1 normal, 2 uv), so decals can be
// drawn with the same vertex shaders.
struct QuadVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

}  // namespace

// What the steps of one camera's drawing share. The viewport is x, y, width and height in pixels,
// and together with the framebuffer it is what RestoreFrame returns to. The light defaults stay in
// force when the world has no active directional light.
struct GlPresenter::SceneFrame {
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    glm::mat4 viewProjection{1.f};
    glm::vec3 lightDirection{0.f, -1.f, 0.f};
    glm::vec3 lightColor{1.f};
    glm::vec3 ambient{0.45f};
    glm::vec3 eye{0.f};
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
};

// One sub-mesh to draw. The shared pointer keeps the mesh alive while the item waits, but `copy`
// and `material` are borrowed, so items are built and used up within one camera's drawing.
struct GlPresenter::Item {
    std::shared_ptr<const Mesh> mesh;
    MeshCopy* copy = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    glm::mat4 model{1.f};
    int queue = Material::kDefaultRenderQueue;
    std::uint64_t order = 0;
    float distance = 0.f;
};

namespace {

// Takes the first active directional light and ignores further ones. With no such light the
// arguments are left as they came. The colour is scaled by intensity and may exceed 1: (1, 0.5,
// 0.5) at intensity 2 gives (2, 1, 1).
void FindLight(World& world, glm::vec3& direction, glm::vec3& color) {
    for (Light* l : world.FindComponents<Light>()) {
        if (!l->IsActiveAndEnabled() || l->kind != LightKind::Directional)
            continue;
        direction = glm::normalize(l->GetTransform().Forward());
        color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        return;
    }
}

int QueueOf(const Material* material) {
    return material != nullptr ? material->RenderQueue() : Material::kDefaultRenderQueue;
}

}  // namespace

// Builds both lists in two rounds, first the mesh renderers chosen by SelectCameraDraws, then the
// skinned meshes, and sorts them at the end. Culling is done per object, not per sub-mesh.
void GlPresenter::CollectItems(Engine& engine, const ui::Camera& camera, const SceneFrame& frame,
                               std::vector<Item>& opaque, std::vector<Item>& transparent) {
    const auto add = [&](const Component& owner, std::shared_ptr<const Mesh> mesh,
                         const auto& materialOf) {
        if (!mesh || mesh->Positions().empty() || mesh->SubMeshCount() == 0)
            return;
        const glm::mat4 model = owner.GetTransform().LocalToWorldMatrix();
        // Asked for before the frustum test, because the test needs the copy's bounds; this also
        // marks the copy as used while the object is out of view.
        MeshCopy* copy = CopyOf(mesh);
        const WorldBounds bounds = TransformBounds(copy->bounds, model);
        if (!BoundsMeetFrustum(frame.viewProjection, bounds))
            return;
        // Measured to the centre of the object's bounds, so all its sub-meshes share one distance
        // and sort next to each other when their queues match.
        const float distance = glm::length(bounds.center - frame.eye);
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const Material* material = materialOf(s);
            // The queue alone picks the list: 2499 goes to opaque, 2500 to transparent.
            Item item{mesh,    copy, s, material, model, QueueOf(material), owner.CreationOrder(),
                      distance};
            (item.queue < kTransparentQueue ? opaque : transparent).push_back(std::move(item));
        }
    };
    World& world = engine.World();
    // The selection keeps a renderer's sub-meshes together, in order.
    const std::vector<CameraDraw> draws = SelectCameraDraws(world, camera);
    // Handles one renderer at a time so that its matrix, bounds and frustum test are worked out
    // once. For draws A, A, B the first turn covers indices 0 and 1, the next starts at 2.
    for (std::size_t i = 0; i < draws.size();) {
        std::size_t end = i + 1;
        while (end < draws.size() && draws[end].renderer == draws[i].renderer)
            ++end;
        const MeshRenderer* renderer = draws[i].renderer;
        const auto mesh = renderer->DrawnMesh();
        const glm::mat4 model = renderer->GetTransform().LocalToWorldMatrix();
        MeshCopy* copy = CopyOf(mesh);
        const WorldBounds bounds = TransformBounds(copy->bounds, model);
        if (BoundsMeetFrustum(frame.viewProjection, bounds)) {
            const float distance = glm::length(bounds.center - frame.eye);
            for (std::size_t k = i; k < end; ++k) {
                const CameraDraw& d = draws[k];
                // The selection may name a sub-mesh the mesh does not have; without this check
                // DrawItem would index past the end of the index buffers.
                if (d.subMesh >= static_cast<int>(copy->ibos.size()))
                    continue;
                Item item{
                    mesh,    copy, d.subMesh, d.material, model, d.queue, renderer->CreationOrder(),
                    distance};
                (item.queue < kTransparentQueue ? opaque : transparent).push_back(std::move(item));
            }
        }
        i = end;
    }
    // A skinned mesh draws its bind pose (there is no skinning), with the materials of a mesh
    // renderer beside it that has no mesh of its own, else in white "Lit".
    for (SkinnedMesh* skinned : world.FindComponents<SkinnedMesh>()) {
        if (!skinned->IsActiveAndEnabled() || !camera.SeesLayer(skinned->GetObject().Layer()))
            continue;
        const MeshRenderer* beside = skinned->GetObject().GetComponent<MeshRenderer>();
        // A neighbour with a mesh of its own draws for itself, so its materials are not borrowed.
        if (beside != nullptr && beside->DrawnMesh())
            beside = nullptr;
        add(*skinned, skinned->mesh,
            [beside](int s) { return beside != nullptr ? beside->DrawnMaterial(s) : nullptr; });
    }
    // Creation order breaks ties between renderers, and the stable sort keeps one renderer's
    // sub-meshes in sequence, so the order does not flicker from frame to frame.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        return a.queue != b.queue ? a.queue < b.queue : a.order < b.order;
    });
    // Within a queue the farther item goes first, as blending needs what lies behind to be drawn
    // already: distances 3 and 10 are drawn as 10, 3. The queue outranks distance, so a near item
    // in queue 2500 is drawn before a far one in 3000.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
}

// Draws one sub-mesh with whatever framebuffer and viewport are bound. It sets the same uniforms
// for every program; those a program lacks have location -1, which GL ignores.
void GlPresenter::DrawItem(const Item& item, const SceneFrame& frame, bool blended) {
    const Material* material = item.material;
    Program& program = ProgramFor(material);
    if (!program.Valid())
        return;
    const int colorId = MainColorProperty();
    // Static, so each name is turned into an id once and not on every draw.
    static const int kFlash = PropertyId("_FlashIntensity");
    static const int kFlashSmooth = PropertyId("_FlashSmooth");
    static const int kMainTex = PropertyId("_MainTex");
    static const int kMask = PropertyId("_MaskTexture");
    static const int kGridColor = PropertyId("_GridColor");
    static const int kGridSize = PropertyId("_GridSize");
    program.Use();
    const Color color =
        material != nullptr ? material->GetColor(colorId, Color::White()) : Color::White();
    const bool flash = material != nullptr && material->IsKeywordEnabled("HIT_FLASH");
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling: a
    // scale of (2,1,1) multiplies a normal's x by 0.5.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(frame.viewProjection));
    glUniformMatrix4fv(program.Uniform("uView"), 1, GL_FALSE, glm::value_ptr(frame.view));
    glUniformMatrix4fv(program.Uniform("uProjection"), 1, GL_FALSE,
                       glm::value_ptr(frame.projection));
    // Width and height of the area being drawn; RunListOnGpu puts its target's size here instead.
    glUniform2f(program.Uniform("uTargetSize"), static_cast<float>(frame.viewport[2]),
                static_cast<float>(frame.viewport[3]));
    glUniform4f(program.Uniform("uColor"), color.r, color.g, color.b, color.a);
    // Both samplers read unit 0, since only one texture is bound below, either the mask or the
    // main texture.
    glUniform1i(program.Uniform("uMainTex"), 0);
    glUniform1i(program.Uniform("uMask"), 0);
    if (registered_.count(program.Name()) != 0)
        BindByName(program, material);
    // Selected again after BindByName so that the bind below lands on the unit the samplers were
    // pointed at.
    glActiveTexture(GL_TEXTURE0);
    // The material cannot be null here: ProgramFor gives a null material "Lit".
    if (program.Name() == "PaintedFloor") {
        const Color grid = material->GetColor(kGridColor, Color::White());
        glUniform4f(program.Uniform("uGridColor"), grid.r, grid.g, grid.b, grid.a);
        glUniform1f(program.Uniform("uGridSize"), material->GetFloat(kGridSize));
        glUniform1f(program.Uniform("uGridHalfWidth"), shaders::kGridHalfWidth);
        // With no mask texture the transparent texel makes the floor show no paint.
        glBindTexture(GL_TEXTURE_2D, targets_->Bind(material->GetTexture(kMask), clear_));
    } else {
        glBindTexture(GL_TEXTURE_2D, material != nullptr
                                         ? targets_->Bind(material->GetTexture(kMainTex), white_)
                                         : white_);
    }
    glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(frame.lightDirection));
    glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(frame.lightColor));
    glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(program.Uniform("uCameraPosition"), 1, glm::value_ptr(frame.eye));
    // Written on every draw, zero included, because a uniform keeps its value in the program and
    // the flash of one object would carry over to the next.
    glUniform1f(program.Uniform("uFlash"), flash ? material->GetFloat(kFlash) : 0.f);
    glUniform1f(program.Uniform("uFlashSmooth"), flash ? material->GetFloat(kFlashSmooth) : 0.f);
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still depth-tested but leave no depth, so they do not hide one
        // another.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(item.copy->vao);
    // Must follow the vertex array bind, since the element buffer binding is stored in the array
    // that is bound at the time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, item.copy->ibos[static_cast<std::size_t>(item.subMesh)]);
    glDrawElements(GL_TRIANGLES, item.copy->counts[static_cast<std::size_t>(item.subMesh)],
                   GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

// Works in two stages: first it turns each visible projector into a flat quad in world space, then
// it uploads all the quads in one buffer and draws them one by one with their own materials.
// Leaves depth and blend state as the scene pass expects it.
void GlPresenter::DrawDecals(Engine& engine, const ui::Camera& camera, const SceneFrame& frame) {
    static const int kBaseMap = PropertyId("Base_Map");
    static const int kMainTex = PropertyId("_MainTex");
    std::vector<QuadVertex> vertices;
    std::vector<const DecalProjector*> drawn;
    for (const DecalProjector* decal : engine.World().FindComponents<DecalProjector>()) {
        if (!decal->IsActiveAndEnabled() || !camera.SeesLayer(decal->GetObject().Layer()))
            continue;
        // Every floor lies at y = 0: the decal is the quad its box cuts from that plane.
        const Transform& t = decal->GetTransform();
        const glm::vec3 p = t.Position();
        const glm::vec3 forward = t.Forward();
        // A projector looking almost level never meets the floor at a usable distance, and the
        // division below would blow up.
        if (std::abs(forward.y) < 1e-4f)
            continue;
        // Distance along the view direction to y = 0. From height 3, looking down with forward.y =
        // -0.5, it is -3 / -0.5 = 6, so a projection depth of 5 does not reach. A negative value
        // means the floor lies behind the projector.
        const float reach = -p.y / forward.y;
        if (reach < 0.f || reach > decal->projectionDepth)
            continue;
        const glm::vec3 centre = p + forward * reach;
        // Lays an axis on the floor and gives it unit length again, so a tilted projector still
        // covers its full width and height. An axis that stands upright has no direction on the
        // floor and comes back as zero.
        auto flat = [](glm::vec3 v) {
            v.y = 0.f;
            return glm::length(v) > 1e-4f ? glm::normalize(v) : glm::vec3(0.f);
        };
        glm::vec3 right = flat(t.Right());
        glm::vec3 up = flat(t.Up());
        // An upright axis is rebuilt at right angles to the other one. Right and up are
        // perpendicular, so they cannot both be upright.
        if (right == glm::vec3(0.f))
            right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), up));
        if (up == glm::vec3(0.f))
            up = glm::normalize(glm::cross(right, glm::vec3(0, 1, 0)));
        const glm::vec3 halfW = right * (decal->width * 0.5f);
        const glm::vec3 halfH = up * (decal->height * 0.5f);
        const glm::vec3 n(0.f, 1.f, 0.f);
        // Two triangles sharing the diagonal from uv (0,0) to (1,1).
        const QuadVertex quad[6] = {
            {centre - halfW - halfH, n, {0, 0}}, {centre + halfW - halfH, n, {1, 0}},
            {centre + halfW + halfH, n, {1, 1}}, {centre - halfW - halfH, n, {0, 0}},
            {centre + halfW + halfH, n, {1, 1}}, {centre - halfW + halfH, n, {0, 1}}};
        vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
        // Kept in step with the vertices: decal i owns the six that start at i * 6.
        drawn.push_back(decal);
    }
    if (drawn.empty())
        return;
    // The array and buffer are made for the first decal and then reused. The attribute pointers
    // remember the buffer, so refilling it later needs no new setup.
    if (quadVao_ == 0) {
        glGenVertexArrays(1, &quadVao_);
        glGenBuffers(1, &quadVbo_);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    }
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
    uploaded_ += static_cast<std::uint64_t>(bytes);
    // Over the floor it lies on: blended, no depth writes, pulled toward the eye.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The quad lies in the same plane as the floor; accepting equal depth, along with the negative
    // offset below, keeps the two from flickering through each other.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.f, -1.f);
    const glm::mat4 identity(1.f);
    const glm::mat3 normalIdentity(1.f);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Material* material = drawn[i]->material.Current();
        Program& program = ProgramFor(material);
        if (!program.Valid())
            continue;
        program.Use();
        const Color color = material != nullptr
                                ? material->GetColor(MainColorProperty(), Color::White())
                                : Color::White();
        TargetPtr texture;
        if (material != nullptr) {
            // "Base_Map" is preferred and "_MainTex" is the second choice; with neither, the white
            // texture leaves the plain colour.
            texture = material->GetTexture(kBaseMap);
            if (!texture)
                texture = material->GetTexture(kMainTex);
        }
        // The corners are already in world space, so the model matrix is the identity.
        glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE,
                           glm::value_ptr(normalIdentity));
        glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(frame.viewProjection));
        glUniform4f(program.Uniform("uColor"), color.r, color.g, color.b, color.a);
        glUniform1i(program.Uniform("uMainTex"), 0);
        glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(frame.lightDirection));
        glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(frame.lightColor));
        glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(frame.ambient));
        glUniform3fv(program.Uniform("uCameraPosition"), 1, glm::value_ptr(frame.eye));
        glUniform1f(program.Uniform("uFlash"), 0.f);
        glUniform1f(program.Uniform("uFlashSmooth"), 0.f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targets_->Bind(texture, white_));
        glBindVertexArray(quadVao_);
        // The third decal, i = 2, starts at vertex 12.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        ++drawCalls_;
    }
    // Puts back the depth and blend settings that RestoreFrame also establishes, as later draws do
    // not set the depth function or offset themselves.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Decides for the list as a whole, as one is never split between GPU and device. A blit, or a
// single draw without a display shader, sends all of it to the device, and so does a list with no
// draws at all, such as one that only clears.
bool GlPresenter::RunsOnGpu(const DrawList& list) const {
    if (list.IsProjected())
        return true;
    bool draws = false;
    for (const auto& command : list.Commands()) {
        if (std::holds_alternative<DrawList::BlitCmd>(command))
            return false;
        const Material* material = nullptr;
        if (const auto* draw = std::get_if<DrawList::DrawMeshCmd>(&command))
            material = draw->material.get();
        else if (const auto* renderer = std::get_if<DrawList::DrawRendererCmd>(&command))
            material = renderer->material.get();
        else
            continue;
        if (material == nullptr || AsDisplayShader(material->Shader().get()) == nullptr)
            return false;
        draws = true;
    }
    return draws;
}

// Replays the list's commands in order, without sorting or culling. Commands that come before a
// usable target are skipped. The caller's framebuffer and viewport are put back at the end.
void GlPresenter::RunListOnGpu(const DrawList& list, const SceneFrame& frame) {
    TargetPtr current;
    TargetFbo* fbo = nullptr;
    // A copy, so a view or target size set by the list lasts until its end and never reaches the
    // camera's own frame.
    SceneFrame placed = frame;
    const auto draw = [&](std::shared_ptr<const Mesh> mesh, int subMesh, const Material* material,
                          const glm::mat4& model) {
        if (!mesh || mesh->Positions().empty() || subMesh < 0 || subMesh >= mesh->SubMeshCount())
            return;
        Item item{mesh, CopyOf(mesh), subMesh, material, model, QueueOf(material), 0, 0.f};
        glEnable(GL_DEPTH_TEST);
        DrawItem(item, placed, item.queue >= kTransparentQueue);
        // Marked after every draw, so the target knows that its CPU store is behind.
        current->MarkGpuNewer(residency_);
    };
    for (const auto& command : list.Commands()) {
        if (const auto* vp = std::get_if<DrawList::SetViewProjectionCmd>(&command)) {
            placed.view = vp->view;
            placed.projection = vp->projection;
            placed.viewProjection = vp->projection * vp->view;
            // The last column of the inverse view is the eye's position: a view that only shifts
            // the world by (0,0,5) has its eye at (0,0,-5).
            placed.eye = glm::vec3(glm::inverse(vp->view)[3]);
            continue;
        }
        if (const auto* set = std::get_if<DrawList::SetTargetCmd>(&command)) {
            current = set->target.lock();
            // A target that is gone or not created leaves no framebuffer, and everything up to the
            // next target command is then skipped instead of landing in the previous target.
            fbo = current && current->IsCreated() ? FboFor(current, list.Name()) : nullptr;
            if (fbo != nullptr) {
                glBindFramebuffer(GL_FRAMEBUFFER, fbo->fbo);
                glViewport(0, 0, fbo->width, fbo->height);
                placed.viewport[2] = fbo->width;
                placed.viewport[3] = fbo->height;
                // The camera's scissor rectangle would otherwise clip draws and clears in this
                // target.
                glDisable(GL_SCISSOR_TEST);
            }
        } else if (fbo == nullptr) {
            continue;
        } else if (const auto* clear = std::get_if<DrawList::ClearCmd>(&command)) {
            glClearColor(clear->color.r, clear->color.g, clear->color.b, clear->color.a);
            // glClear obeys the depth mask, which a blended draw earlier in the list leaves off;
            // without this the depth would not be cleared.
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            current->MarkGpuNewer(residency_);
        } else if (const auto* mesh = std::get_if<DrawList::DrawMeshCmd>(&command)) {
            draw(mesh->mesh, 0, mesh->material.get(), mesh->objectToWorld);
        } else if (const auto* by = std::get_if<DrawList::DrawRendererCmd>(&command)) {
            // The renderer may have been destroyed since the list was recorded, in which case the
            // draw is skipped.
            if (const MeshRenderer* renderer = by->renderer.Get())
                draw(renderer->DrawnMesh(), by->subMesh, by->material.get(),
                     renderer->GetTransform().LocalToWorldMatrix());
        }
    }
    RestoreFrame(frame);
}

// Stores a copy, so the caller may change or free its list before it runs.
void GlPresenter::Take(const DrawList& list) {
    taken_.push_back(list);
}

// Runs the waiting lists in order, each starting from the same frame: identity matrices unless the
// list sets its own, the scene's light, and the framebuffer and viewport bound on entry.
void GlPresenter::RunTakenLists(Engine& engine) {
    if (taken_.empty())
        return;
    // Emptied before anything runs, so a list is not replayed by a later call; clear() gives the
    // moved-from vector a definite state.
    const std::vector<DrawList> lists = std::move(taken_);
    taken_.clear();
    SceneFrame frame;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame.framebuffer);
    glGetIntegerv(GL_VIEWPORT, frame.viewport);
    FindLight(engine.World(), frame.lightDirection, frame.lightColor);
    // The base level of 0.45 scaled by the scene's setting: an intensity of 2 gives 0.9 per
    // channel.
    frame.ambient = glm::vec3(0.45f * ActiveSceneAmbientIntensity());
    for (const DrawList& list : lists)
        RunListOnGpu(list, frame);
    // RunListOnGpu ends in RestoreFrame, which turns the scissor on; outside a camera's pass it
    // has to be off.
    glDisable(GL_SCISSOR_TEST);
    Check("projected lists");
}

// Runs the camera's lists attached at this point, in the order they were attached. Callers follow
// it with RestoreFrame, because a device may leave other state behind.
void GlPresenter::RunLists(ui::Camera& camera, RenderPassPoint point, const SceneFrame& frame) {
    if (camera.DrawLists().empty())
        return;
    // A copy: a list's owner may detach while its list runs.
    const std::vector<ui::Camera::AttachedList> lists = camera.DrawLists();
    for (const auto& attached : lists) {
        if (attached.point != point || !attached.list)
            continue;
        if (RunsOnGpu(*attached.list))
            RunListOnGpu(*attached.list, frame);
        else
            attached.device->Execute(*attached.list);
    }
}

// Sets the full state a scene draw starts from, not just what was changed. The scissor matches the
// viewport because glClear ignores the viewport, and a camera covering part of the window would
// otherwise wipe all of it.
void GlPresenter::RestoreFrame(const SceneFrame& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame.framebuffer));
    glViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Draws one camera into the framebuffer bound on entry. It can be entered again while it runs,
// when a pass or list renders another camera by hand, so the frame is a local and rendering_ is
// saved and put back.
void GlPresenter::DrawCamera(Engine& engine, ui::Camera& camera, glm::ivec2 drawable,
                             bool stacked) {
    const ui::Rect& v = camera.viewport;
    SceneFrame frame;
    // The viewport is in fractions of the drawable, cut to whole pixels: x = 0.5 and width = 0.5
    // on 1281 pixels give 640 and 640.
    frame.viewport[0] = static_cast<GLint>(v.x * drawable.x);
    frame.viewport[1] = static_cast<GLint>(v.y * drawable.y);
    frame.viewport[2] = static_cast<GLint>(v.width * drawable.x);
    frame.viewport[3] = static_cast<GLint>(v.height * drawable.y);
    // An empty viewport leaves before anything is cleared or recorded, so the camera does not
    // become the rendering one either.
    if (frame.viewport[2] <= 0 || frame.viewport[3] <= 0)
        return;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame.framebuffer);
    RestoreFrame(frame);
    // A stacked camera keeps the colours below it whatever its own flags say, but starts with
    // fresh depth so that the scene under it cannot hide it.
    const auto flags = stacked ? ui::Camera::ClearFlags::DepthOnly : camera.clearFlags;
    if (flags == ui::Camera::ClearFlags::ColorAndDepth) {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (flags == ui::Camera::ClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Remembered so that a nested camera hands the role back to the one it interrupted.
    ui::Camera* outer = rendering_;
    rendering_ = &camera;
    frame.view = camera.ViewMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.viewProjection = frame.projection * frame.view;
    FindLight(engine.World(), frame.lightDirection, frame.lightColor);
    frame.ambient = glm::vec3(0.45f * ActiveSceneAmbientIntensity());
    frame.eye = camera.GetTransform().Position();

    Renderer& features = engine.Renderer();
    const RenderPassQueue passes = features.PassesFor(camera);
    features.MarkDrawn(camera);
    std::vector<Item> opaque;
    std::vector<Item> transparent;
    // Collected before the first passes run, so what they move or switch off still draws as it was
    // at this moment.
    CollectItems(engine, camera, frame, opaque, transparent);

    // The passes and lists run on their devices and may render other cameras by hand.
    RunLists(camera, RenderPassPoint::BeforeOpaque, frame);
    Renderer::RunPasses(camera, passes, RenderPassPoint::BeforeOpaque);
    // Needed after each round of lists and passes, as they may have changed the framebuffer,
    // viewport or depth state.
    RestoreFrame(frame);
    for (const Item& item : opaque)
        DrawItem(item, frame, false);
    DrawDecals(engine, camera, frame);
    RunLists(camera, RenderPassPoint::AfterOpaque, frame);
    Renderer::RunPasses(camera, passes, RenderPassPoint::AfterOpaque);
    RestoreFrame(frame);
    for (const Item& item : transparent)
        DrawItem(item, frame, true);
    // Blended draws leave depth writes off and blending on; both are reset for the effects and
    // canvases that follow.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Particles, trails and lines back to front over the scene.
    drawCalls_ += effects_->Draw(engine, camera);
    // World canvases in the scene (depth-tested).
    glDisable(GL_SCISSOR_TEST);
    DrawCanvases(&camera, true, drawable);
    RunLists(camera, RenderPassPoint::AfterTransparent, frame);
    Renderer::RunPasses(camera, passes, RenderPassPoint::AfterTransparent);
    RestoreFrame(frame);
    // The camera's own canvases over everything it drew.
    glDisable(GL_SCISSOR_TEST);
    DrawCanvases(&camera, false, drawable);
    // Leaves the camera's own viewport in place, whatever the canvases used.
    glViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
    rendering_ = outer;
    // Stacked and nested cameras are not recorded, so RenderingCamera keeps reporting the camera
    // they were drawn for; one drawing into a target texture does count.
    if (!stacked && outer == nullptr)
        lastBase_ = Ref<ui::Camera>(&camera);
}

}  // namespace eng::gl
