#pragma once
// The GL side of the windowed presenter: GPU copies of what it draws (keyed by the engine
// object, dropped at the next present once the object is gone), the display programs, and the
// scene pass of every camera. It only reads the world.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/fx/render_features.h"
#include "engine/paint/draw_list.h"
#include "engine/paint/projected_lists.h"
#include "engine/paint/render_target.h"
#include "engine/ui/camera_target.h"
#include "engine/ui/draw_list.h"
#include "engine/window/gl.h"

namespace eng {
class DrawList;
class Engine;
class Material;
class Mesh;
namespace ui {
class Camera;
}
}  // namespace eng

namespace eng::gl {

class EffectsPass;
class Program;
class TargetTextures;
class UiPass;

class GlPresenter : public ui::CameraRenderer, public ProjectedListRunner {
public:
    explicit GlPresenter(bool glDebug);
    ~GlPresenter() override;
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // Draws the frame into the default framebuffer of `drawable` pixels: the cameras by depth,
    // each followed by its stack (black with no camera).
    void Present(Engine& engine, glm::ivec2 drawable);
    // `Camera::Render`: the camera into its target now.
    void RenderNow(ui::Camera& camera) override;
    ui::Camera* RenderingCamera() const override;
    // A projected list from a paint device: run before the target cameras of the next present,
    // or before a camera rendered by hand, whichever comes first.
    void Take(const DrawList& list) override;

    // Figures of the last present.
    std::uint64_t UploadedBytes() const;
    int DrawCalls() const;

private:
    struct MeshCopy;
    struct TargetFbo;
    class Residency;
    struct SceneFrame;
    struct Item;
    // Draws a camera into its target texture; the target is then newer on the GPU.
    void RenderToTarget(Engine& engine, ui::Camera& camera);
    // The CPU store of a target the GPU drew into, read back from its framebuffer.
    void ReadBack(RenderTarget& target);
    MeshCopy* CopyOf(const std::shared_ptr<const Mesh>& mesh);
    // The display program a material names; "Lit" for none, a paint kernel, a name no program
    // has (reported once) or a program that failed to build. A program the game registered is
    // built the first time a material names it.
    Program& ProgramFor(const Material* material);
    // A registered program's uniforms by name: the material's values, then the paint
    // device's globals; keywords as bools.
    void BindByName(Program& program, const Material* material);
    // The framebuffer of a target the GPU draws into, made on first use.
    TargetFbo* FboFor(const TargetPtr& target, const std::string& user);
    void DrawCamera(Engine& engine, ui::Camera& camera, glm::ivec2 drawable, bool stacked);
    // What the camera sees, split at queue 2500: opaque by queue then creation order,
    // transparent by queue then back to front.
    void CollectItems(Engine& engine, const ui::Camera& camera, const SceneFrame& frame,
                      std::vector<Item>& opaque, std::vector<Item>& transparent);
    void DrawItem(const Item& item, const SceneFrame& frame, bool blended);
    void DrawDecals(Engine& engine, const ui::Camera& camera, const SceneFrame& frame);
    // The camera's attached lists at a point: on the GPU when every draw has a display
    // program, else on their paint device.
    void RunLists(ui::Camera& camera, RenderPassPoint point, const SceneFrame& frame);
    bool RunsOnGpu(const DrawList& list) const;
    // Through the list's own view and projection when it sets them, else the frame's.
    void RunListOnGpu(const DrawList& list, const SceneFrame& frame);
    // The projected lists taken since the last run, in the order they came.
    void RunTakenLists(Engine& engine);
    // Puts back the camera's framebuffer, viewport and scissor after work that may move them.
    void RestoreFrame(const SceneFrame& frame);
    // The canvases drawn with `camera` (null: the overlay ones), world canvases or screen ones.
    void DrawCanvases(const ui::Camera* camera, bool world, glm::ivec2 drawable);
    void DropUnused();
    void Check(const char* pass);

    bool glDebug_;
    std::unique_ptr<Program> lit_;
    std::map<std::string, std::unique_ptr<Program>, std::less<>> programs_;
    std::set<std::string, std::less<>> unknownPrograms_;
    std::set<std::string, std::less<>> registered_;
    std::unique_ptr<UiPass> ui_;
    std::unique_ptr<TargetTextures> targets_;
    std::unique_ptr<EffectsPass> effects_;
    std::vector<ui::UiCanvasDraw> canvases_;
    GLuint white_ = 0;
    GLuint clear_ = 0;  // (0, 0, 0, 0): no paint
    std::map<const Mesh*, std::unique_ptr<MeshCopy>> meshes_;
    std::map<const RenderTarget*, std::unique_ptr<TargetFbo>> fbos_;
    std::shared_ptr<Residency> residency_;
    GLuint quadVao_ = 0;
    GLuint quadVbo_ = 0;
    std::vector<DrawList> taken_;
    ui::Camera* rendering_ = nullptr;
    Ref<ui::Camera> lastBase_;
    std::uint64_t frame_ = 0;
    std::uint64_t uploaded_ = 0;
    int drawCalls_ = 0;
};

}  // namespace eng::gl
