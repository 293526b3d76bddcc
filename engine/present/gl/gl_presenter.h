#pragma once
// The GL side of the windowed presenter: GPU copies of what it draws (keyed by the engine
// object, dropped at the next present once the object is gone), the display programs, and the
// scene pass of every camera. It only reads the world.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/draw_list.h"
#include "engine/window/gl.h"

namespace eng {
class Engine;
class Material;
class Mesh;
namespace ui {
class Camera;
}
}  // namespace eng

namespace eng::gl {

class Program;
class UiPass;

class GlPresenter {
public:
    explicit GlPresenter(bool glDebug);
    ~GlPresenter();
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // Draws the frame into the default framebuffer of `drawable` pixels: the cameras by depth,
    // each followed by its stack (black with no camera).
    void Present(Engine& engine, glm::ivec2 drawable);

    // Figures of the last present.
    std::uint64_t UploadedBytes() const;
    int DrawCalls() const;

private:
    struct MeshCopy;
    MeshCopy* CopyOf(const std::shared_ptr<const Mesh>& mesh);
    Program& ProgramFor(const Material* material);
    void DrawCamera(Engine& engine, ui::Camera& camera, glm::ivec2 drawable, bool stacked);
    // The canvases drawn with `camera` (null: the overlay ones), world canvases or screen ones.
    void DrawCanvases(const ui::Camera* camera, bool world, glm::ivec2 drawable);
    void DropUnused();
    void Check(const char* pass);

    bool glDebug_;
    std::unique_ptr<Program> lit_;
    std::unique_ptr<Program> unlit_;
    std::unique_ptr<UiPass> ui_;
    std::vector<ui::UiCanvasDraw> canvases_;
    GLuint white_ = 0;
    std::map<const Mesh*, std::unique_ptr<MeshCopy>> meshes_;
    std::uint64_t frame_ = 0;
    std::uint64_t uploaded_ = 0;
    int drawCalls_ = 0;
};

}  // namespace eng::gl
