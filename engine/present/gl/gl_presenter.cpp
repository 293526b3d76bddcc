#include "engine/present/gl/gl_presenter.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/physics/mesh.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/effects_pass.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/lit.glsl.h"
#include "engine/present/gl/shaders/painted_floor.glsl.h"
#include "engine/present/gl/target_textures.h"
#include "engine/present/gl/ui_pass.h"
#include "engine/ui/camera.h"

namespace eng::gl {

namespace {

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
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const glm::vec3 n = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
            for (int k = 0; k < 3; ++k)
                normals[idx[i + k]] += n;
        }
    }
    for (auto& n : normals)
        n = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
    return normals;
}

struct SceneLight {
    glm::vec3 direction{0.f, -1.f, 0.f};
    glm::vec3 color{1.f};
};

SceneLight FindLight(World& world) {
    SceneLight light;
    for (Light* l : world.FindComponents<Light>()) {
        if (!l->IsActiveAndEnabled() || l->kind != LightKind::Directional)
            continue;
        light.direction = glm::normalize(l->GetTransform().Forward());
        light.color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        break;
    }
    return light;
}

}  // namespace

struct GlPresenter::MeshCopy {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    std::uint64_t usedInFrame = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::vector<GLuint> ibos;
    std::vector<GLsizei> counts;

    ~MeshCopy() {
        if (!ibos.empty())
            glDeleteBuffers(static_cast<GLsizei>(ibos.size()), ibos.data());
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }
};

struct GlPresenter::TargetFbo {
    TargetRef source;
    GLuint fbo = 0;
    GLuint depth = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;

    ~TargetFbo() {
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &fbo);
    }
};

class GlPresenter::Residency : public TargetResidency {
public:
    explicit Residency(GlPresenter& owner) : owner_(owner) {}
    void ReadBack(RenderTarget& target) override { owner_.ReadBack(target); }

private:
    GlPresenter& owner_;
};

GlPresenter::GlPresenter(bool glDebug) : glDebug_(glDebug) {
    residency_ = std::make_shared<Residency>(*this);
    lit_ = std::make_unique<Program>("Lit", shaders::kLitVertex, shaders::kLitFragment);
    programs_["Unlit"] =
        std::make_unique<Program>("Unlit", shaders::kLitVertex, shaders::kUnlitFragment);
    programs_["PaintedFloor"] = std::make_unique<Program>("PaintedFloor", shaders::kLitVertex,
                                                          shaders::kPaintedFloorFragment);
    targets_ = std::make_unique<TargetTextures>();
    effects_ = std::make_unique<EffectsPass>(*targets_);
    ui_ = std::make_unique<UiPass>(targets_.get());
    auto solid = [](GLuint& name, const unsigned char(&texel)[4]) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    solid(white_, {255, 255, 255, 255});
    solid(clear_, {0, 0, 0, 0});
}

GlPresenter::~GlPresenter() {
    residency_.reset();
    fbos_.clear();
    meshes_.clear();
    ui_.reset();
    effects_.reset();
    targets_.reset();
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &clear_);
}

void GlPresenter::Check(const char* pass) {
    if (!glDebug_)
        return;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
        LogError(fmt::format("OpenGL error 0x{:04x} in the {} pass", code, pass));
}

GlPresenter::MeshCopy* GlPresenter::CopyOf(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    if (slot && (slot->source.lock() != mesh || slot->version != mesh->Version()))
        slot.reset();
    if (!slot) {
        auto copy = std::make_unique<MeshCopy>();
        copy->source = mesh;
        copy->version = mesh->Version();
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
    slot->usedInFrame = frame_;
    return slot.get();
}

Program& GlPresenter::ProgramFor(const Material* material) {
    const DisplayShader* shader =
        material != nullptr ? AsDisplayShader(material->Shader().get()) : nullptr;
    if (shader == nullptr || shader->Name() == "Lit")
        return *lit_;
    const auto it = programs_.find(shader->Name());
    if (it == programs_.end()) {
        if (unknownPrograms_.insert(shader->Name()).second)
            LogError(fmt::format("unknown display program \"{}\": drawing with \"Lit\"",
                                 shader->Name()));
        return *lit_;
    }
    return it->second->Valid() ? *it->second : *lit_;
}

void GlPresenter::RenderToTarget(Engine& engine, ui::Camera& camera) {
    const TargetPtr target = camera.targetTexture;
    if (!target || !target->IsCreated())
        return;
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = targets_->Bind(target, 0);
    if (texture == 0)
        return;
    auto& slot = fbos_[target.get()];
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
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogError(
                fmt::format("camera {} cannot draw into \"{}\": its framebuffer is "
                            "incomplete",
                            camera.GetObject().Name(), target->Name()));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    DrawCamera(engine, camera, {slot->width, slot->height}, false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    target->MarkGpuNewer(residency_);
    Check("camera target");
}

void GlPresenter::RenderNow(ui::Camera& camera) {
    if (Engine* engine = Engine::Current())
        RenderToTarget(*engine, camera);
}

void GlPresenter::ReadBack(RenderTarget& target) {
    const auto it = fbos_.find(&target);
    if (it == fbos_.end() || it->second->source.lock().get() != &target)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (target.HoldsBytes())
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     target.Bytes());
    else
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT, target.Floats());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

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

void GlPresenter::Present(Engine& engine, glm::ivec2 drawable) {
    ++frame_;
    uploaded_ = 0;
    drawCalls_ = 0;
    canvases_ = ui::BuildDrawList();
    ui_->BeginFrame();
    targets_->BeginFrame();
    effects_->Update(engine);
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
    std::stable_sort(targeted.begin(), targeted.end(), byDepth);
    std::stable_sort(bases.begin(), bases.end(), byDepth);
    for (ui::Camera* camera : targeted)
        RenderToTarget(engine, *camera);
    for (ui::Camera* base : bases) {
        DrawCamera(engine, *base, drawable, false);
        if (base != main)
            continue;
        for (ui::Camera* over : stack.Cameras())
            if (over != nullptr && over != main && over->IsActiveAndEnabled() &&
                !over->targetTexture)
                DrawCamera(engine, *over, drawable, true);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    Check("scene");
    DrawCanvases(nullptr, false, drawable);
    ui_->EndFrame();
    canvases_.clear();
    DropUnused();
    Check("UI");
}

void GlPresenter::DrawCamera(Engine& engine, ui::Camera& camera, glm::ivec2 drawable,
                             bool stacked) {
    const ui::Rect& v = camera.viewport;
    const GLint x = static_cast<GLint>(v.x * drawable.x);
    const GLint y = static_cast<GLint>(v.y * drawable.y);
    const GLsizei w = static_cast<GLsizei>(v.width * drawable.x);
    const GLsizei h = static_cast<GLsizei>(v.height * drawable.y);
    if (w <= 0 || h <= 0)
        return;
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    const auto flags = stacked ? ui::Camera::ClearFlags::DepthOnly : camera.clearFlags;
    glDepthMask(GL_TRUE);
    if (flags == ui::Camera::ClearFlags::ColorAndDepth) {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (flags == ui::Camera::ClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const SceneLight light = FindLight(engine.World());
    const glm::vec3 ambient(0.45f * ActiveSceneAmbientIntensity());
    const glm::vec3 eye = camera.GetTransform().Position();
    const int colorId = MainColorProperty();
    static const int kFlash = PropertyId("_FlashIntensity");
    static const int kFlashSmooth = PropertyId("_FlashSmooth");
    static const int kMainTex = PropertyId("_MainTex");
    static const int kMask = PropertyId("_MaskTexture");
    static const int kGridColor = PropertyId("_GridColor");
    static const int kGridSize = PropertyId("_GridSize");
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white_);

    for (MeshRenderer* renderer : engine.World().FindComponents<MeshRenderer>()) {
        if (!renderer->IsActiveAndEnabled() || !camera.SeesLayer(renderer->GetObject().Layer()))
            continue;
        const auto mesh = renderer->DrawnMesh();
        if (!mesh || mesh->Positions().empty() || mesh->SubMeshCount() == 0)
            continue;
        MeshCopy* copy = CopyOf(mesh);
        const glm::mat4 model = renderer->GetTransform().LocalToWorldMatrix();
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glBindVertexArray(copy->vao);
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const Material* material = renderer->DrawnMaterial(s);
            Program& program = ProgramFor(material);
            if (!program.Valid())
                continue;
            program.Use();
            const Color color =
                material != nullptr ? material->GetColor(colorId, Color::White()) : Color::White();
            const bool flash = material != nullptr && material->IsKeywordEnabled("HIT_FLASH");
            glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE,
                               glm::value_ptr(normalMatrix));
            glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(viewProjection));
            glUniform4f(program.Uniform("uColor"), color.r, color.g, color.b, color.a);
            glUniform1i(program.Uniform("uMainTex"), 0);
            glUniform1i(program.Uniform("uMask"), 0);
            if (program.Name() == "PaintedFloor") {
                const Color grid = material->GetColor(kGridColor, Color::White());
                glUniform4f(program.Uniform("uGridColor"), grid.r, grid.g, grid.b, grid.a);
                glUniform1f(program.Uniform("uGridSize"), material->GetFloat(kGridSize));
                glUniform1f(program.Uniform("uGridHalfWidth"), shaders::kGridHalfWidth);
                glBindTexture(GL_TEXTURE_2D, targets_->Bind(material->GetTexture(kMask), clear_));
            } else {
                glBindTexture(GL_TEXTURE_2D,
                              material != nullptr
                                  ? targets_->Bind(material->GetTexture(kMainTex), white_)
                                  : white_);
            }
            glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(light.direction));
            glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(light.color));
            glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
            glUniform3fv(program.Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
            glUniform1f(program.Uniform("uFlash"), flash ? material->GetFloat(kFlash) : 0.f);
            glUniform1f(program.Uniform("uFlashSmooth"),
                        flash ? material->GetFloat(kFlashSmooth) : 0.f);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy->ibos[static_cast<std::size_t>(s)]);
            glDrawElements(GL_TRIANGLES, copy->counts[static_cast<std::size_t>(s)], GL_UNSIGNED_INT,
                           nullptr);
            ++drawCalls_;
        }
    }
    glBindVertexArray(0);
    // Particles, trails and lines back to front over the opaque scene.
    drawCalls_ += effects_->Draw(engine, camera);
    // World canvases in the scene (depth-tested), then the camera's own canvases over it.
    glDisable(GL_SCISSOR_TEST);
    DrawCanvases(&camera, true, drawable);
    DrawCanvases(&camera, false, drawable);
    glViewport(x, y, w, h);
}

}  // namespace eng::gl
