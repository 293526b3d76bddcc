#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/paint/paint_device.h"

namespace Marrowfen::Quillory {

struct PaintPropertyIds;

// The paint service of a match scene: the surface registry, stamps (at once or grown over a few
// frames), material pools and the frame-rate measure that picks between the two.
class PaintManager : public SingletonComponent<PaintManager> {
public:
    using MaterialPtr = std::shared_ptr<eng::Material>;
    using MaterialPair = std::pair<MaterialPtr, MaterialPtr>;

    static constexpr int MAX_POOL_SIZE = 20;
    static constexpr float LowFrameRateThreshold = 45.0f;
    static constexpr float HighFrameRateThreshold = 60.0f;
    static constexpr int MinGradientSubSteps = 3;
    static constexpr int MaxGradientSubSteps = 5;

    // Set on the object before it wakes.
    std::shared_ptr<const eng::FragmentShader> texturePaint;
    std::shared_ptr<const eng::FragmentShader> extendIslands;
    std::vector<PaintShapeConfig> PaintShaderConfigs;
    eng::Ref<ColorStatisticsRealTimeWebGL> mColorStatistics;
    eng::Ref<CrossPlatformRTPixelReader> colorReader;
    // Scene data: the shaders' names, looked up when the manager wakes.
    std::string texturePaintName;
    std::string extendIslandsName;

    float paintGradientTime = 0.5f;
    eng::TargetRef sprayTexture;
    float redRatio = 0.0f;
    float blueRatio = 0.0f;
    eng::Color CampAColor{1, 0, 0, 1};
    eng::Color CampBColor{0, 0, 1, 1};
    int frameCount = 0;
    float deltaTime = 0.0f;
    int NowFrameCount = 0;

    PaintManager();
    ~PaintManager() override;

    void OnWake() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

    void RegisterPaintable(int uid, Paintable* paintable);
    void UniversalPaint(const PaintParams& inParams);
    void Release();
    // Whether the paint under `pos` has `inColor`; `onResult` is not called when nothing
    // paintable lies between 2 units above and 1 below. Errors go to the log only.
    void CheckInColor(const glm::vec3& pos, const eng::Color& inColor,
                      std::function<void(bool)> onResult);

    float Camp1Ratio() const { return redRatio; }
    float Camp2Ratio() const { return blueRatio; }

    // Adds one frame of `seconds` to the frame-rate measure (the per-frame hook feeds it the
    // unscaled frame duration).
    void MeasureFrame(float seconds);
    // Sub-steps of a gradient stamp at `nowFrameCount` frames in the last second.
    static int GradientSubSteps(int nowFrameCount);
    bool ShouldUseGradientPaint() const;

    // Fixed answers: the CPU paint grid is never used in this build.
    static bool ShouldUsePaintCampWebGL() { return false; }
    static bool WebGLDeferExtendBlitEnabled() { return false; }
    static bool WebGLPeriodicRatioRecalcEnabled() { return false; }
    bool CheckDiveOnTeamPaintSync(const glm::vec3& /*pos*/, std::uint8_t /*teamId*/) const {
        return false;
    }
    void CheckDiveOnTeamPaint(const glm::vec3& pos, std::uint8_t teamId,
                              const std::function<void(bool)>& onResult) const;
    void FlushWebGLDeferredExtendBlit();

    // Inspection.
    Paintable* FindPaintable(int uid) const;
    std::size_t PaintPoolCount() const { return paintMaterialPool.size(); }
    std::size_t ExtendPoolCount() const { return extendMaterialPool.size(); }
    std::size_t ActiveStampCount() const { return activeMaterials.size(); }
    const eng::DrawList& Command() const { return command; }

private:
    using Ids = PaintPropertyIds;
    static const Ids& PropIds();
    class PairGuard;

    void LoadBrushAssets();
    MaterialPtr TakePaintMaterial();
    MaterialPtr TakeExtendMaterial();
    void ReturnPair(MaterialPair pair);
    bool SetStampProperties(const MaterialPair& pair, const PaintParams& p, const Paintable& s);
    bool RecordAndExecute(const MaterialPair& pair, const Paintable& s);
    void SingleStepPaint(int key, const PaintParams& p, Paintable& surface);
    eng::Routine GradientPaint(int key, PaintParams p, eng::Ref<Paintable> surface);

    MaterialPtr basePaintMaterial;
    MaterialPtr baseExtendMaterial;
    MaterialPtr _webglFlushExtendMaterial;
    eng::Ref<Paintable> _webglDeferredExtendPaintable;
    bool _webglExtendDirty = false;
    std::vector<MaterialPtr> paintMaterialPool;
    std::vector<MaterialPtr> extendMaterialPool;
    std::map<int, MaterialPair> activeMaterials;
    int materialInstanceCounter = 0;
    eng::DrawList command;
    std::unique_ptr<std::map<int, eng::Ref<Paintable>>> paintableDic;
    // Shared with running gradient stamps, which outlive nothing of the manager but this flag.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Marrowfen::Quillory
