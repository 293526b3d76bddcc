/*
 * Builds the process's single paint device on first use, registers the paint shaders and compute
 * programs with it, and answers lookups by name. The lookups all go through PaintGpu(), so
 * registration is complete before a name is searched for. The Resolve functions turn a name into a
 * pointer and assign it only after a successful lookup, so a failed one leaves the caller's
 * earlier value in place.
 */
#include "Hotfix/GameLogic/Paint/PaintGpu.h"

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"
#include "Hotfix/GameLogic/Paint/UVTextureReader.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

eng::PaintDevice& PaintGpu() {
    // The initialiser of a function-local static runs once, so later calls return the same device
    // and nothing is registered twice.
    static eng::PaintDevice* device = [] {
        auto* d = new eng::PaintDevice();  // lives for the process, like the GPU it stands for
        d->RegisterShader(std::make_shared<TexturePaintShader>());
        d->RegisterShader(std::make_shared<ExtendIslandsShader>());
        d->RegisterProgram(MakeColorCounterProgram());
        d->RegisterProgram(MakeDiveColorCheckProgram());
        d->RegisterProgram(MakeColorFetchProgram());
        d->RegisterProgram(MakeUVColorFetchProgram());
        return d;
    }();
    return *device;
}

std::shared_ptr<const eng::FragmentShader> FindPaintShader(std::string_view name) {
    return PaintGpu().FindShader(name);
}

eng::ProgramPtr FindPaintProgram(std::string_view name) {
    return PaintGpu().FindProgram(name);
}

bool ResolvePaintShader(const std::string& name, std::shared_ptr<const eng::FragmentShader>& out,
                        const std::string& field) {
    if (name.empty())
        return true;
    if (auto shader = FindPaintShader(name)) {
        out = std::move(shader);
        return true;
    }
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
