#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/paint/paint_device.h"

namespace Marrowfen::Quillory {

// The game's paint device of one engine: made on first use as part of the engine context, with
// the game's paint shaders ("TexturePaint", "ExtendIslands") and compute programs registered,
// and dropped with its engine, so a new engine gets a new device. Its read-backs complete once
// per frame in the engine's frame-start phase, whoever asked for them. Main thread only.
class PaintService : public eng::EngineExtension {
public:
    explicit PaintService(eng::Engine& engine);
    ~PaintService() override;
    PaintService(const PaintService&) = delete;
    PaintService& operator=(const PaintService&) = delete;

    // The current engine's paint service; std::logic_error without an engine.
    static PaintService& Current();

    eng::PaintDevice& Device() { return device_; }

private:
    eng::Engine& engine_;
    eng::PaintDevice device_;
    int frameStartHook_ = 0;
};

// A paint shader registered on the current engine's device by name, or null.
std::shared_ptr<const eng::FragmentShader> FindPaintShader(std::string_view name);

// A compute program ("ColorCounter", ...) registered on the current engine's device, or null.
eng::ProgramPtr FindPaintProgram(std::string_view name);

// Scene data names shaders and programs: an empty name leaves `out` as it is, an unknown one
// logs an error naming the owner's field and the name. False only for an unknown name.
bool ResolvePaintShader(const std::string& name, std::shared_ptr<const eng::FragmentShader>& out,
                        const std::string& field);
bool ResolvePaintProgram(const std::string& name, eng::ProgramPtr& out, const std::string& field);

}  // namespace Marrowfen::Quillory
