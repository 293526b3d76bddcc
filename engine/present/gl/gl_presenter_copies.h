#pragma once
// The presenter's GPU copies of meshes and of the targets it draws into, shared by its files.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/paint/render_target.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/window/gl.h"

namespace eng::gl {

struct GlPresenter::MeshCopy {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    std::uint64_t usedInFrame = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::vector<GLuint> ibos;
    std::vector<GLsizei> counts;
    WorldBounds bounds;  // of the vertices, in the mesh's own space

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

}  // namespace eng::gl
