#include "Hotfix/GameLogic/Paint/PaintGpu.h"

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"

namespace Marrowfen::Quillory {

eng::PaintDevice& PaintGpu() {
    static eng::PaintDevice* device = [] {
        auto* d = new eng::PaintDevice();  // lives for the process, like the GPU it stands for
        d->RegisterShader(std::make_shared<TexturePaintShader>());
        d->RegisterShader(std::make_shared<ExtendIslandsShader>());
        d->RegisterProgram(MakeColorCounterProgram());
        d->RegisterProgram(MakeDiveColorCheckProgram());
        d->RegisterProgram(MakeColorFetchProgram());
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

}  // namespace Marrowfen::Quillory
