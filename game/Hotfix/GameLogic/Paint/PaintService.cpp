/*
 * Stocks one paint device with the game's shaders and compute programs, ties it to the engine's
 * frames, and offers lookups by name. The free functions go through Current(), which reaches the
 * device through the running engine, so a lookup without an engine throws instead of returning
 * null. The Resolve functions build on the Find functions and turn a null result into a logged
 * error.
 */
#include "Hotfix/GameLogic/Paint/PaintService.h"

#include <stdexcept>

#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleKernel.h"
#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"
#include "Hotfix/GameLogic/Paint/UVTextureReader.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

PaintService::PaintService(eng::Engine& engine) : engine_(engine) {
    device_.RegisterShader(std::make_shared<TexturePaintShader>());
    device_.RegisterShader(std::make_shared<ExtendIslandsShader>());
    device_.RegisterProgram(MakeColorCounterProgram());
    device_.RegisterProgram(MakeDiveColorCheckProgram());
    device_.RegisterProgram(MakeColorFetchProgram());
    device_.RegisterProgram(MakeUVColorFetchProgram());
    device_.RegisterProgram(MakePoisonCircleProgram());
    // The hook captures this, so it has to be removed before the service is gone; its id is kept
    // for the destructor.
    frameStartHook_ = engine_.AddPhaseHook(eng::FramePhase::FrameStart, [this] { device_.Tick(); });
    // The windowed presenter reads the device's globals through it.
    engine_.SetService<eng::PaintDevice>(
        std::shared_ptr<eng::PaintDevice>(&device_, [](eng::PaintDevice*) {}));
}

PaintService::~PaintService() {
    engine_.RemovePhaseHook(frameStartHook_);
    // The engine's handle to the device has an empty deleter and does not own it, so it would
    // dangle once device_ is destroyed. The comparison leaves another device alone if one has been
    // set in the meantime.
    if (engine_.GetService<eng::PaintDevice>() == &device_)
        engine_.ClearService<eng::PaintDevice>();
}

PaintService& PaintService::Current() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw std::logic_error("the paint device needs a running engine");
    return engine->Extension<PaintService>();
}

std::shared_ptr<const eng::FragmentShader> FindPaintShader(std::string_view name) {
    return PaintService::Current().Device().FindShader(name);
}

eng::ProgramPtr FindPaintProgram(std::string_view name) {
    return PaintService::Current().Device().FindProgram(name);
}

bool ResolvePaintShader(const std::string& name, std::shared_ptr<const eng::FragmentShader>& out,
                        const std::string& field) {
    if (name.empty())
        return true;
    if (auto shader = FindPaintShader(name)) {
        out = std::move(shader);
        return true;
    }
    // out is left untouched here, so a shader assigned earlier survives an unknown name.
    eng::LogError(field + ": unknown paint shader \"" + name + "\"");
    return false;
}

bool ResolvePaintProgram(const std::string& name, eng::ProgramPtr& out, const std::string& field) {
    if (name.empty())
        return true;
    if (auto program = FindPaintProgram(name)) {
        out = std::move(program);
        return true;
    }
    eng::LogError(field + ": unknown compute program \"" + name + "\"");
    return false;
}

}  // namespace Marrowfen::Quillory
