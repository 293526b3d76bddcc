/*
 * Draws each frame with OpenGL, keeping GPU copies of meshes and render targets keyed by the
 * engine object's address. Present starts a new frame number, runs the projected lists taken
 * earlier, then draws cameras with a target texture, then the on-screen cameras, then the overlay
 * canvases, and finally drops copies nothing needs. CopyOf, FboFor and ProgramFor build their GPU
 * objects on first use and return the cached one afterwards. RenderNow and ReadBack can be called
 * outside that sequence and rely on the same caches. All of it, construction and destruction
 * included, needs the GL context current.
 */
#include "engine/present/gl/gl_presenter.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/frustum.h"
#include "engine/fx/lighting.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/physics/mesh.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/effects_pass.h"
#include "engine/present/gl/gl_presenter_copies.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/lit.glsl.h"
#include "engine/present/gl/shaders/painted_floor.glsl.h"
#include "engine/present/gl/target_textures.h"
#include "engine/present/gl/ui_pass.h"
#include "engine/ui/camera.h"

namespace eng::gl {

namespace {

// One interleaved vertex as it lies in the vertex buffer: position at byte 0, normal at 12, uv at
// 24, with a stride of 32. CopyOf derives the attribute pointers from this layout, so a new field
// needs its own attribute there.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Area-weighted vertex normals (the cross product's length is twice the triangle's area).
std::vector<glm::vec3> VertexNormals(const Mesh& mesh) {
    const auto& p = mesh.Positions();
    std::vector<glm::vec3> normals(p.size(), glm::vec3(0.f));
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& idx = mesh.SubMesh(s);
        // Whole triangles only: with 7 indices the loop runs for i = 0 and i = 3 and the last
        // index is ignored.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            // The normal is left unnormalised so that larger triangles weigh more. Corners
            // (0,0,0), (0,0,1), (1,0,0) give (0,1,0), length 1 for an area of 0.5; doubling both
            // legs gives length 4.
            const glm::vec3 n = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
            for (int k = 0; k < 3; ++k)
                normals[idx[i + k]] += n;
        }
    }
    // A vertex no triangle uses, or whose triangles cancel out or have no area, has a zero sum;
    // normalising that would divide by zero, so it gets straight up instead.
    for (auto& n : normals)
        n = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
    return normals;
}

}  // namespace

// Builds the built-in programs, the helper passes and two fallback textures. "Lit" lives in its
// own member because ProgramFor falls back to it, while the others are found by name; "Unlit" and
// "Decal" are separate programs built from the same sources.
GlPresenter::GlPresenter(bool glDebug) : glDebug_(glDebug) {
    residency_ = std::make_shared<Residency>(*this);
    lit_ = std::make_unique<Program>("Lit", shaders::kLitVertex, shaders::kLitFragment);
    programs_["Unlit"] =
        std::make_unique<Program>("Unlit", shaders::kLitVertex, shaders::kUnlitFragment);
    programs_["Decal"] =
        std::make_unique<Program>("Decal", shaders::kLitVertex, shaders::kUnlitFragment);
    programs_["PaintedFloor"] = std::make_unique<Program>("PaintedFloor", shaders::kLitVertex,
                                                          shaders::kPaintedFloorFragment);
    // The target textures come first because the effects and UI passes are both handed this object
    // and must not outlive it.
    targets_ = std::make_unique<TargetTextures>();
    effects_ = std::make_unique<EffectsPass>(*targets_);
    ui_ = std::make_unique<UiPass>(targets_.get());
    // Makes a 1x1 texture of one colour. The filters are set because GL's default minification
    // filter expects mipmaps, and a texture with only level 0 would then count as incomplete.
    auto solid = [](GLuint& name, const unsigned char(&texel)[4]) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    solid(white_, {255, 255, 255, 255});
    // Stands in for a missing paint mask, where white would read as paint everywhere.
    solid(clear_, {0, 0, 0, 0});
}

// Releases the users before what they use: the UI and effects passes go before the target textures
// they were given. The quad names may still be 0 if no decal was ever drawn, which GL ignores when
// deleting. The programs are members destroyed after this body, so the context must stay current
// until the destructor has fully returned.
GlPresenter::~GlPresenter() {
    residency_.reset();
    fbos_.clear();
    meshes_.clear();
    ui_.reset();
    effects_.reset();
    targets_.reset();
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &clear_);
}

// Logs the GL errors raised since the last check under the name of the pass that just ended. GL
// can hold several error flags, so it reads until none is left; an invalid operation is printed as
// 0x0502. An error left over from earlier work is blamed on the first pass checked after it.
void GlPresenter::Check(const char* pass) {
    if (!glDebug_)
        return;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
        LogError(fmt::format("OpenGL error 0x{:04x} in the {} pass", code, pass));
}

// Returns the GPU copy of a mesh, building it when there is none or the old one is stale. The
// pointer belongs to meshes_ and holds until the copy is rebuilt or dropped. The mesh must not be
// null, since its version is read at once.
GlPresenter::MeshCopy* GlPresenter::CopyOf(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    // The key is a bare address, which a new mesh may reuse after an old one is freed. Comparing
    // the weak reference catches that case, and the version catches a mesh edited in place.
    if (slot && (slot->source.lock() != mesh || slot->version != mesh->Version()))
        slot.reset();
    if (!slot) {
        auto copy = std::make_unique<MeshCopy>();
        copy->source = mesh;
        copy->version = mesh->Version();
        // The identity matrix keeps these bounds in mesh space, so one copy serves every instance;
        // CollectItems moves them into the world for each.
        copy->bounds = MeshWorldBounds(mesh.get(), glm::mat4(1.f));
        const auto& positions = mesh->Positions();
        const auto normals = VertexNormals(*mesh);
        std::vector<Vertex> vertices(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            vertices[i] = {positions[i], normals[i],
                           mesh->HasUv0() ? mesh->Uv0()[i] : glm::vec2(0.f)};
        glGenVertexArrays(1, &copy->vao);
        glBindVertexArray(copy->vao);
        glGenBuffers(1, &copy->vbo);
        glBindBuffer(GL_ARRAY_BUFFER, copy->vbo);
        const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STATIC_DRAW);
        // Counts towards this frame's figure, which Present resets; four vertices add 4 * 32 = 128
        // bytes.
        uploaded_ += static_cast<std::uint64_t>(bytes);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // The element buffer binding is part of the vertex array's state. Unbinding the array
        // first keeps the index buffers made below out of it; DrawItem binds the one it needs
        // before each draw.
        glBindVertexArray(0);
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const auto& indices = mesh->SubMesh(s);
            GLuint ibo = 0;
            glGenBuffers(1, &ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
            const auto size = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, indices.data(), GL_STATIC_DRAW);
            uploaded_ += static_cast<std::uint64_t>(size);
            copy->ibos.push_back(ibo);
            copy->counts.push_back(static_cast<GLsizei>(indices.size()));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        slot = std::move(copy);
    }
    // Marks the copy as needed in this frame, or DropUnused would free it at the end of Present.
    slot->usedInFrame = frame_;
    return slot.get();
}

// Finds the program by shader name. The result may still be an invalid "Lit" if that one failed to
// build, so callers check Valid() before drawing.
Program& GlPresenter::ProgramFor(const Material* material) {
    const DisplayShader* shader =
        material != nullptr ? AsDisplayShader(material->Shader().get()) : nullptr;
    if (shader == nullptr || shader->Name() == "Lit")
        return *lit_;
    auto it = programs_.find(shader->Name());
    if (it == programs_.end()) {
        // A program the game registered: built on first use, bound by its uniforms' names.
        Engine* engine = Engine::Current();
        if (const DisplayProgramSource* source =
                engine != nullptr
                    ? engine->Extension<DisplayShaderRegistry>().FindProgram(shader->Name())
                    : nullptr) {
            // The program is stored even if it failed to build, so a broken shader is compiled and
            // reported once and later lookups go straight to the fallback.
            it = programs_
                     .emplace(shader->Name(),
                              std::make_unique<Program>(shader->Name(), source->vertex.c_str(),
                                                        source->fragment.c_str()))
                     .first;
            // DrawItem looks in this set to decide whether the material's values must also be
            // bound by uniform name.
            registered_.insert(shader->Name());
            return it->second->Valid() ? *it->second : *lit_;
        }
        // insert reports true only the first time a name is added, so the error is logged once
        // instead of on every draw. The name is not put in programs_, so a program registered
        // later under it is still found.
        if (unknownPrograms_.insert(shader->Name()).second)
            LogError(fmt::format("unknown display program \"{}\": drawing with \"Lit\"",
                                 shader->Name()));
        return *lit_;
    }
    return it->second->Valid() ? *it->second : *lit_;
}

// Returns a framebuffer that draws into the target's texture, or null when the target has no
// texture to bind. `user` only names the culprit in the error message.
GlPresenter::TargetFbo* GlPresenter::FboFor(const TargetPtr& target, const std::string& user) {
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = targets_->Bind(target, 0);
    if (texture == 0)
        return nullptr;
    auto& slot = fbos_[target.get()];
    // Rebuilt when the address now belongs to another target, when the texture was recreated, or
    // when the size changed, since the depth buffer must match the colour texture.
    if (slot && (slot->source.lock() != target || slot->texture != texture ||
                 slot->width != target->Width() || slot->height != target->Height()))
        slot.reset();
    if (!slot) {
        slot = std::make_unique<TargetFbo>();
        slot->source = target;
        slot->texture = texture;
        slot->width = target->Width();
        slot->height = target->Height();
        glGenFramebuffers(1, &slot->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        GLenum format = 0;
        GLenum attachment = GL_DEPTH_ATTACHMENT;
        // The depth format follows the target's description. With None the format stays 0 and no
        // renderbuffer is attached, so drawing into that target has no depth test. The combined
        // format needs the depth-stencil attachment point.
        switch (target->Desc().depth) {
            case TargetDepth::Depth16:
                format = GL_DEPTH_COMPONENT16;
                break;
            case TargetDepth::Depth24:
                format = GL_DEPTH_COMPONENT24;
                break;
            case TargetDepth::Depth24Stencil8:
                format = GL_DEPTH24_STENCIL8;
                attachment = GL_DEPTH_STENCIL_ATTACHMENT;
                break;
            case TargetDepth::None:
                break;
        }
        if (format != 0) {
            glGenRenderbuffers(1, &slot->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
            glRenderbufferStorage(GL_RENDERBUFFER, format, slot->width, slot->height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, slot->depth);
        }
        // An incomplete framebuffer is logged but kept, so the message appears once per build and
        // not on each frame.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogError(
                fmt::format("camera {} cannot draw into \"{}\": its framebuffer is "
                            "incomplete",
                            user, target->Name()));
    }
    return slot.get();
}

// Does nothing for a camera without a created target. The framebuffer's size takes the place of
// the window's, so the camera's viewport fractions apply to the texture.
void GlPresenter::RenderToTarget(Engine& engine, ui::Camera& camera) {
    const TargetPtr target = camera.targetTexture;
    if (!target || !target->IsCreated())
        return;
    glActiveTexture(GL_TEXTURE0);
    TargetFbo* slot = FboFor(target, camera.GetObject().Name());
    if (slot == nullptr)
        return;
    // A camera rendered by hand from inside another camera's pass returns to that pass.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    DrawCamera(engine, camera, {slot->width, slot->height}, false);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDisable(GL_SCISSOR_TEST);
    target->MarkGpuNewer(residency_);
    Check("camera target");
}

// During a camera's pass this is that camera. Between passes it is the last one drawn outside a
// stack and outside any other camera's pass.
ui::Camera* GlPresenter::RenderingCamera() const {
    return rendering_ != nullptr ? rendering_ : lastBase_.Get();
}

// The waiting projected lists run first, so the camera sees what they have painted. Without a
// current engine nothing is drawn.
void GlPresenter::RenderNow(ui::Camera& camera) {
    if (Engine* engine = Engine::Current()) {
        RunTakenLists(*engine);
        RenderToTarget(*engine, camera);
    }
}

// Copies the framebuffer's pixels into the target's CPU store. A target that was never drawn into
// here, or a new one at a reused address, has nothing to read and is left untouched.
void GlPresenter::ReadBack(RenderTarget& target) {
    const auto it = fbos_.find(&target);
    if (it == fbos_.end() || it->second->source.lock().get() != &target)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second->fbo);
    // Alignment 1 packs the rows with no padding; 4 is GL's default and is put back below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (target.HoldsBytes())
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     target.Bytes());
    else
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT, target.Floats());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// The two caches age differently. A framebuffer lives as long as its target, while a mesh copy
// goes as soon as a frame passes without a CopyOf call for it. CollectItems calls CopyOf before
// its frustum test, so a mesh merely out of view keeps its copy.
void GlPresenter::DropUnused() {
    for (auto it = fbos_.begin(); it != fbos_.end();) {
        if (it->second->source.expired())
            it = fbos_.erase(it);
        else
            ++it;
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second->usedInFrame != frame_)
            it = meshes_.erase(it);
        else
            ++it;
    }
}

std::uint64_t GlPresenter::UploadedBytes() const {
    return uploaded_ + ui_->UploadedBytes() + targets_->UploadedBytes();
}

int GlPresenter::DrawCalls() const {
    return drawCalls_ + ui_->DrawCalls();
}

// Draws the canvases gathered by Present that match both the camera and the world flag. The list
// is empty between presents, so a camera rendered by hand then draws no canvases.
void GlPresenter::DrawCanvases(const ui::Camera* camera, bool world, glm::ivec2 drawable) {
    glm::mat4 viewProjection;
    if (camera != nullptr)
        viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    else
        viewProjection = glm::orthoLH_NO(0.f, static_cast<float>(drawable.x), 0.f,
                                         static_cast<float>(drawable.y), -10000.f, 10000.f);
    for (const ui::UiCanvasDraw& canvas : canvases_)
        if (canvas.camera == camera && canvas.world == world)
            ui_->Draw(canvas, viewProjection, drawable);
}

// Draws one whole frame; the order of the steps matters, because later ones sample or draw over
// the results of earlier ones.
void GlPresenter::Present(Engine& engine, glm::ivec2 drawable) {
    // Must come before any CopyOf call of the frame, because DropUnused compares each copy's mark
    // with this number.
    ++frame_;
    uploaded_ = 0;
    drawCalls_ = 0;
    // Gathered before any camera draws, since DrawCamera picks its own canvases from this list.
    canvases_ = ui::BuildDrawList();
    ui_->BeginFrame();
    targets_->BeginFrame();
    effects_->Update(engine);
    RunTakenLists(engine);
    World& world = engine.World();
    std::vector<ui::Camera*> bases;
    ui::CameraStack& stack = engine.MainCameraStack();
    ui::Camera* main = ui::Camera::Main();
    std::vector<ui::Camera*> targeted;
    for (ui::Camera* camera : world.FindComponents<ui::Camera>()) {
        if (!camera->IsActiveAndEnabled())
            continue;
        if (camera->targetTexture) {
            targeted.push_back(camera);
            continue;
        }
        // Without a main camera its stack draws on its own.
        if (camera != main && main != nullptr && stack.Contains(*camera))
            continue;
        bases.push_back(camera);
    }
    const auto byDepth = [](const ui::Camera* a, const ui::Camera* b) {
        return a->depth < b->depth;
    };
    // The sort is stable: depths 1, 0, 1 become 0, 1, 1 with the two equal cameras still in the
    // order they were found.
    std::stable_sort(targeted.begin(), targeted.end(), byDepth);
    std::stable_sort(bases.begin(), bases.end(), byDepth);
    // Target cameras draw before the on-screen ones, whose materials may show those textures in
    // this same frame.
    for (ui::Camera* camera : targeted)
        RenderToTarget(engine, *camera);
    for (ui::Camera* base : bases) {
        DrawCamera(engine, *base, drawable, false);
        if (base != main)
            continue;
        // The stack draws right after the main camera, before any base of greater depth, and in
        // the stack's own order, not by depth. Each one clears depth only, so it lands on top of
        // the picture so far.
        for (ui::Camera* over : stack.Cameras())
            if (over != nullptr && over != main && over->IsActiveAndEnabled() &&
                !over->targetTexture)
                DrawCamera(engine, *over, drawable, true);
    }
    // Scene state is undone and the viewport widened to the whole window before the overlay
    // canvases, as the last camera may have covered only part of it.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    Check("scene");
    DrawCanvases(nullptr, false, drawable);
    ui_->EndFrame();
    canvases_.clear();
    // Only after the last draw, since CopyOf and the cameras still use these copies until then.
    DropUnused();
    Check("UI");
}

}  // namespace eng::gl
