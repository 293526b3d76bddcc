#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/paint/compute.h"
#include "engine/paint/draw_list.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"

namespace eng {

// An asynchronous read-back: the snapshot taken at the request is handed over on a later
// frame, or an error instead.
class ReadbackRequest {
public:
    bool Done();
    bool HasError();
    const std::vector<std::uint8_t>& Data() const { return data_; }
    template <class T>
    std::span<const T> As() const {
        return {reinterpret_cast<const T*>(data_.data()), data_.size() / sizeof(T)};
    }

private:
    friend class PaintDevice;
    struct FrameState;
    std::shared_ptr<FrameState> frames_;
    std::int64_t dueFrame_ = 0;
    bool done_ = false;
    bool fails_ = false;
    bool callbackCalled_ = false;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> data_;
    std::function<void(ReadbackRequest&)> callback_;
    void Finish();
};

using ReadbackPtr = std::shared_ptr<ReadbackRequest>;

struct PaintDeviceStats {
    std::uint64_t draws = 0;
    // Texels the draws' kernels really looked at.
    std::uint64_t texelsVisited = 0;
    // Texels of the spans the rasteriser handed to the kernels: the rows' covered columns near
    // the kernel's box. Kept beside `texelsVisited` so traffic figures stay comparable when a
    // kernel learns to skip more of its spans.
    std::uint64_t texelsSpanned = 0;
    std::uint64_t blits = 0;
};

// The software paint device: shaders and programs by name, draw lists, read-backs, globals.
class PaintDevice {
public:
    PaintDevice();
    ~PaintDevice();
    PaintDevice(const PaintDevice&) = delete;
    PaintDevice& operator=(const PaintDevice&) = delete;

    // Registry
    void RegisterShader(std::shared_ptr<const FragmentShader> shader);
    std::shared_ptr<const FragmentShader> FindShader(std::string_view name) const;
    void RegisterProgram(ProgramPtr program);
    ProgramPtr FindProgram(std::string_view name) const;

    // Executes every command at once, in order. A projected list (draw_list.h) goes to the
    // projected-list sink when one is set; else its clears and blits run here and its draws are
    // recorded, not rasterised.
    void Execute(const DrawList& list);
    // What the last headless execution of a projected list of that name drew, in order; empty
    // for a list never executed so.
    struct ProjectedDraw {
        TargetRef target;
        Ref<MeshRenderer> renderer;  // none for a mesh draw
        std::shared_ptr<const Mesh> mesh;
        int subMesh = 0;
        std::string material;  // the material's name
    };
    const std::vector<ProjectedDraw>& ProjectedDraws(std::string_view listName) const;
    // The windowed presenter takes projected lists (a copy of each, run on the GPU before the
    // next camera pass); null gives them back to the CPU.
    void SetProjectedListSink(std::function<void(const DrawList&)> sink) {
        projectedSink_ = std::move(sink);
    }
    // The same draws without a list.
    void DrawMesh(RenderTarget& target, const Mesh& mesh, const glm::mat4& objectToWorld,
                  const Material& material);
    void Blit(RenderTarget& source, RenderTarget& dest, Material* material = nullptr,
              bool dirtyOnly = false);

    // Read-backs: done at the tick of frame (request frame + latency).
    ReadbackPtr RequestReadback(const DeviceBuffer& buffer,
                                std::function<void(ReadbackRequest&)> callback = nullptr);
    ReadbackPtr RequestReadback(const RenderTarget& target,
                                std::function<void(ReadbackRequest&)> callback = nullptr);
    void SetReadbackLatency(int frames) { latency_ = frames < 1 ? 1 : frames; }
    int ReadbackLatency() const { return latency_; }
    // Tests: the next `count` requests fail; or a predicate decides (true = fail).
    void FailNextReadbacks(int count) { failNext_ = count; }
    void SetReadbackFailurePredicate(std::function<bool()> pred) { failPred_ = std::move(pred); }
    // Completes due read-backs and calls their callbacks; run at the start of every frame.
    void Tick();
    // Read-backs asked for and not yet completed by Tick.
    std::size_t ReadbacksInFlight() const { return inFlight_.size(); }
    // The frame counter used for read-backs: the engine's frame count when an engine is alive,
    // else a manual counter moved by AdvanceFrame (tests and tools).
    void SetFrameSource(std::function<std::int64_t()> source);
    void AdvanceFrame();
    std::int64_t CurrentFrame() const;

    // Global values by name.
    void SetGlobalTexture(const std::string& name, TargetRef t) { globalTextures_[name] = t; }
    TargetPtr GlobalTexture(const std::string& name) const;
    void SetGlobalVector(const std::string& name, glm::vec4 v) { globalVectors_[name] = v; }
    glm::vec4 GlobalVector(const std::string& name) const;
    void SetGlobalFloat(const std::string& name, float v) { globalFloats_[name] = v; }
    float GlobalFloat(const std::string& name) const;

    // Meshes rasterised and kept for reuse; an entry goes with the last holder of its mesh.
    std::size_t RasterCacheCount() const { return caches_.size(); }

    const PaintDeviceStats& Stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    struct RasterCache;
    // `owner`, when the draw came with one, ties the entry to the mesh's lifetime.
    RasterCache& CacheFor(const Mesh& mesh, const std::shared_ptr<const Mesh>* owner,
                          const glm::mat4& m, int w, int h);
    void DrawMesh(RenderTarget& target, const Mesh& mesh, const std::shared_ptr<const Mesh>* owner,
                  const glm::mat4& objectToWorld, const Material& material);
    ReadbackPtr MakeRequest(std::vector<std::uint8_t> snapshot,
                            std::function<void(ReadbackRequest&)> callback);

    std::map<std::string, std::shared_ptr<const FragmentShader>, std::less<>> shaders_;
    std::map<std::string, ProgramPtr, std::less<>> programs_;
    std::vector<std::unique_ptr<RasterCache>> caches_;
    std::vector<PaintSpan> spans_;
    std::vector<PaintSpan> blitRows_;
    std::vector<std::uint32_t> triMarks_;
    std::vector<std::uint32_t> triList_;
    // A triangle's rows [r0, r1) in a draw, and whether the draw's box leaves its columns be.
    struct RowTri {
        int r0, r1;
        std::uint32_t t;
        bool inBox;
    };
    std::vector<RowTri> rowTris_;
    std::vector<RowTri> active_;
    std::uint32_t markEpoch_ = 0;
    std::shared_ptr<ReadbackRequest::FrameState> frames_;
    std::vector<ReadbackPtr> inFlight_;
    int latency_ = 1;
    int failNext_ = 0;
    std::function<bool()> failPred_;
    void ExecuteProjected(const DrawList& list);
    std::function<void(const DrawList&)> projectedSink_;
    std::map<std::string, std::vector<ProjectedDraw>, std::less<>> projected_;
    std::map<std::string, TargetRef> globalTextures_;
    std::map<std::string, glm::vec4> globalVectors_;
    std::map<std::string, float> globalFloats_;
    PaintDeviceStats stats_;
};

}  // namespace eng
