/*
 * Applies paint stamps to registered surfaces and tracks the camp shares and frame rate that go
 * with them. OnWake has to run first, since it resolves the shaders and fills the material pools;
 * surfaces then join through RegisterPaintable, and UniversalPaint finds one by PaintId. A stamp
 * parks a pair of materials in activeMaterials and is drawn either at once by SingleStepPaint or
 * over several frames by GradientPaint. Both draw through RecordAndExecute, which shares one
 * command list between stamps, and both give the pair up through a PairGuard.
 */
#include "Hotfix/GameLogic/Paint/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Paint/PaintSettings.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

const PaintManager::Ids& PaintManager::PropIds() {
    return PaintPropIds();
}

// Holds a stamp's material pair; whatever ends the stamp hands the pair back to the pools,
// or, once the manager is gone, simply frees it.
class PaintManager::PairGuard {
public:
    // Copies the shared flag as well as the pointer, because a gradient stamp's guard may be
    // destroyed after the manager; the flag can still be read then, while the pointer must not be
    // followed.
    PairGuard(PaintManager& m, int key) : manager_(&m), alive_(m.alive_), key_(key) {}
    PairGuard(const PairGuard&) = delete;
    PairGuard& operator=(const PairGuard&) = delete;
    ~PairGuard() {
        if (!*alive_)
            return;
        auto it = manager_->activeMaterials.find(key_);
        if (it == manager_->activeMaterials.end())
            return;
        // The pair is moved out before the erase, which would otherwise destroy it. With the key
        // gone from the map, a pair can be handed back only once.
        MaterialPair pair = std::move(it->second);
        manager_->activeMaterials.erase(it);
        if (!manager_->GetObject().IsPendingDestroy())
            manager_->ReturnPair(std::move(pair));
    }

private:
    PaintManager* manager_;
    std::shared_ptr<bool> alive_;
    int key_;
};

PaintManager::PaintManager() {
    // A match scene brings its own manager; it does not outlive the scene.
    keepAlive = false;
    PropIds();
}

PaintManager::~PaintManager() {
    *alive_ = false;
}

void PaintManager::OnWake() {
    SingletonComponent<PaintManager>::OnWake();
    // If the object is pending destruction after the base call, the rest of the set-up is skipped,
    // so such a manager creates no reader and fills no pools.
    if (GetObject().IsPendingDestroy())
        return;
    // A reader that is already set is kept; otherwise the first one in the world is taken, and a
    // new one is created only when there is none.
    if (!colorReader) {
        std::vector<CrossPlatformRTPixelReader*> found =
            GetWorld().FindComponents<CrossPlatformRTPixelReader>();
        if (!found.empty()) {
            colorReader = eng::Ref<CrossPlatformRTPixelReader>(found.front());
        } else {
            eng::GameObject& o = GetWorld().CreateObject("AutoColorReader");
            colorReader =
                eng::Ref<CrossPlatformRTPixelReader>(&o.AddComponent<CrossPlatformRTPixelReader>());
            eng::MarkSurvivor(o);
            eng::LogWarning(
                "[PaintManager] 自动创建 CrossPlatformRTPixelReader，因为场景中未找到。");
        }
    }
    ResolvePaintShader(texturePaintName, texturePaint, "[PaintManager] texturePaint");
    ResolvePaintShader(extendIslandsName, extendIslands, "[PaintManager] extendIslands");
    // Has to come before the BrushTexs test below, or shapes whose brushes exist only as assets
    // would be reported as missing.
    LoadBrushAssets();
    if (texturePaint)
        basePaintMaterial = std::make_shared<eng::Material>(texturePaint);
    if (extendIslands)
        baseExtendMaterial = std::make_shared<eng::Material>(extendIslands);
    // A missing shader is logged but does not stop the set-up; UniversalPaint tests both base
    // materials again and drops stamps while either is absent.
    if (!basePaintMaterial)
        eng::LogError("[PaintManager] texturePaint missing on " + GetObject().Name());
    if (!baseExtendMaterial)
        eng::LogError("[PaintManager] extendIslands missing on " + GetObject().Name());
    for (std::size_t shape = 0; shape < 3; ++shape)
        if (shape >= PaintShaderConfigs.size() || PaintShaderConfigs[shape].BrushTexs.empty())
            eng::LogError("[PaintManager] PaintShaderConfigs/" + std::to_string(shape) +
                          "/BrushTexs missing on " + GetObject().Name());
    command = eng::DrawList("PaintCommand_" + GetObject().Name());
    // Each running stamp writes its own position, colour and sizes into its material, and gradient
    // stamps can overlap in time, so they need separate copies of the base. Six of each are made
    // ahead; this is no limit, as the Take functions copy the base again when a pool is empty.
    for (int i = 0; i < 6; ++i) {
        if (basePaintMaterial)
            paintMaterialPool.push_back(std::make_shared<eng::Material>(*basePaintMaterial));
        if (baseExtendMaterial)
            extendMaterialPool.push_back(std::make_shared<eng::Material>(*baseExtendMaterial));
    }
    if (baseExtendMaterial)
        _webglFlushExtendMaterial = std::make_shared<eng::Material>(*baseExtendMaterial);
}

// Copies each image into an Rgba8 target of the same size and appends it to BrushTexs. A failed
// asset is logged and skipped, which shifts the brushes after it: if asset 1 of 0 to 2 fails and
// BrushTexs started empty, asset 2 becomes brush 1.
void PaintManager::LoadBrushAssets() {
    for (std::size_t shape = 0; shape < PaintShaderConfigs.size(); ++shape) {
        PaintShapeConfig& config = PaintShaderConfigs[shape];
        for (std::size_t k = 0; k < config.BrushAssets.size(); ++k) {
            const auto image = config.BrushAssets[k].As<eng::HostImage>();
            if (!image || image->Empty()) {
                eng::LogError("[PaintManager] PaintShaderConfigs/" + std::to_string(shape) +
                              "/BrushTexs/" + std::to_string(k) + " is not a texture");
                continue;
            }
            eng::TargetPtr t =
                eng::RenderTarget::Make({image->Width(), image->Height(), eng::TargetFormat::Rgba8,
                                         eng::TargetFilter::Bilinear, false, "brush"});
            t->Create();
            // The length comes from the target, so the image must hold at least that many bytes,
            // four for each pixel.
            std::copy_n(image->Bytes(), t->ByteSize(), t->Bytes());
            config.BrushTexs.push_back(std::move(t));
        }
        // Emptying the list means another call would not append the same brushes again.
        config.BrushAssets.clear();
    }
}

void PaintManager::OnFrame() {
    if (eng::Engine* e = eng::Engine::Current())
        MeasureFrame(static_cast<float>(e->Clock().UnscaledDeltaTime()));
}

void PaintManager::OnLateFrame() {
    // Without a statistics component the shares keep their last values, which start from the zeros
    // set in RegisterPaintable.
    if (ColorStatisticsRealTimeWebGL* stats = mColorStatistics.Get()) {
        redRatio = std::clamp(stats->color1Ratio, 0.0f, 1.0f);
        blueRatio = std::clamp(stats->color2Ratio, 0.0f, 1.0f);
    }
}

// Once the flag is false, the guard of a stamp that ends later returns at its first test, so
// nothing is pushed back into the pools emptied here.
void PaintManager::OnDestroyed() {
    *alive_ = false;
    paintMaterialPool.clear();
    extendMaterialPool.clear();
    basePaintMaterial.reset();
    baseExtendMaterial.reset();
    _webglFlushExtendMaterial.reset();
    // Pairs of running stamps stay with their routines, which free them.
}

// Counts frames until at least one second has built up, then publishes the count. Frames of 0.4 s
// reach 1.2 s on the third, so NowFrameCount becomes 3; the extra 0.2 s is dropped, not carried
// over. Until the first window closes, NowFrameCount keeps its initial value.
void PaintManager::MeasureFrame(float seconds) {
    deltaTime += seconds;
    frameCount += 1;
    if (deltaTime >= 1.0f) {
        NowFrameCount = frameCount;
        frameCount = 0;
        deltaTime = 0.0f;
    }
}

// Between the two thresholds the step count rises from 3 to 5 over 15 frames per second. A rate 6
// above LowFrameRateThreshold gives t = 0.4 and 3 + 0.8 = 3.8, rounded to 4 before the clamp.
// Rates below the low threshold make t negative and use 3.
int PaintManager::GradientSubSteps(int nowFrameCount) {
    if (nowFrameCount >= HighFrameRateThreshold)
        return MaxGradientSubSteps;
    const float t = (static_cast<float>(nowFrameCount) - LowFrameRateThreshold) / 15.0f;
    const float steps = t >= 0.0f ? 3.0f + 2.0f * std::min(t, 1.0f) : 3.0f;
    const int rounded = static_cast<int>(std::nearbyint(steps));  // halves to even
    return std::clamp(rounded, MinGradientSubSteps, MaxGradientSubSteps);
}

// The gradient time acts only as a switch here: how long a gradient lasts follows from the step
// count, which GradientSubSteps takes from the frame rate. Below the low threshold stamps are
// drawn in one go.
bool PaintManager::ShouldUseGradientPaint() const {
    return paintGradientTime > 0.001f && NowFrameCount >= LowFrameRateThreshold;
}

void PaintManager::RegisterPaintable(int uid, Paintable* paintable) {
    if (paintable == nullptr)
        return;
    // Holds the mask of the latest registration; CheckInColor passes it to the reader and the
    // statistics are set up with it.
    sprayTexture = paintable->GetMask();
    if (!paintableDic)
        paintableDic = std::make_unique<std::map<int, eng::Ref<Paintable>>>();
    // On a duplicate uid the surface registered first stays in the map and the newcomer is only
    // reported.
    auto it = paintableDic->find(uid);
    if (it != paintableDic->end())
        eng::LogError("--RegisterPaintable---has same uid:" + std::to_string(uid) + "--");
    else
        (*paintableDic)[uid] = eng::Ref<Paintable>(paintable);
    redRatio = 0.0f;
    blueRatio = 0.0f;
    if (GameDataMgr::isInstanceAlive()) {
        const GameDataMgr& data = GameDataMgr::Instance();
        CampAColor = data.GetPaintCampRepresentativeColor(CombatCamp::Camp1, 1);
        CampBColor = data.GetPaintCampRepresentativeColor(CombatCamp::Camp2, 4);
    }
    // Shares are measured only in the splash match.
    if (GameLogicSingleton::CurrentPlayState() == GamePlayStateType::Combat) {
        // Takes the mask and both camp colours as they are now, so this has to follow the
        // assignments above.
        if (ColorStatisticsRealTimeWebGL* stats = mColorStatistics.Get())
            stats->InitResources(sprayTexture, CampAColor, CampBColor);
    }
}

// Null means either that the uid is not registered or that its reference no longer resolves, so
// callers must test the result.
Paintable* PaintManager::FindPaintable(int uid) const {
    if (!paintableDic)
        return nullptr;
    auto it = paintableDic->find(uid);
    return it == paintableDic->end() ? nullptr : it->second.Get();
}

void PaintManager::Release() {
    if (paintableDic) {
        // The dump reads the surfaces through the map, so it has to run before the map is cleared.
        if (!PaintDumpFolder().empty()) {
            std::vector<const Paintable*> surfaces;
            for (const auto& [id, ref] : *paintableDic)
                if (const Paintable* p = ref.Get())
                    surfaces.push_back(p);
            DumpPaintSurfaces(PaintDumpFolder(), surfaces);
        }
        paintableDic->clear();
    }
}

void PaintManager::CheckInColor(const glm::vec3& pos, const eng::Color& inColor,
                                std::function<void(bool)> onResult) {
    try {
        CrossPlatformRTPixelReader* reader = colorReader.Get();
        if (reader != nullptr)
            reader->InitializeTextures(sprayTexture);
        eng::Engine* engine = eng::Engine::Current();
        eng::PhysicsWorld* physics = engine != nullptr ? &engine->Physics() : nullptr;
        if (physics == nullptr)
            return;
        // The ray starts 2 units above the position and runs 3 units down, so it finds a paintable
        // surface up to 1 unit below the position. The layer mask keeps other colliders from
        // blocking it.
        const auto hit =
            physics->Raycast(pos + glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 3.0f,
                             1u << StaticValue::LAYER_PAINTABLE);
        if (!hit)
            return;
        if (reader == nullptr) {
            eng::LogError("[PaintManager] CheckInColor has no colour reader");
            return;
        }
        // The hit's texture coordinate tells the reader where to look in the mask. The callback is
        // moved into the lambda so that it outlives this call, and it is run only from there: the
        // early returns above leave it uncalled.
        reader->IsColorIn9PixelsAsync(hit->textureCoord, inColor,
                                      [cb = std::move(onResult)](bool inside) {
                                          if (cb)
                                              cb(inside);
                                      });
    } catch (const std::exception& e) {
        eng::LogException(e);
    }
}

void PaintManager::CheckDiveOnTeamPaint(const glm::vec3& /*pos*/, std::uint8_t /*teamId*/,
                                        const std::function<void(bool)>& onResult) const {
    if (onResult)
        onResult(false);
}

// Runs the extend pass for a surface whose mask changed without it. The dirty flag drops only
// after the blit has executed, so an early return leaves the work pending for a later call.
void PaintManager::FlushWebGLDeferredExtendBlit() {
    Paintable* surface = _webglDeferredExtendPaintable.Get();
    if (!_webglExtendDirty || surface == nullptr || !_webglFlushExtendMaterial)
        return;
    command.Blit(surface->GetMask(), surface->GetExtend(), _webglFlushExtendMaterial);
    PaintService::Current().Device().Execute(command);
    command.ClearCommands();
    _webglExtendDirty = false;
}

// An empty pool falls back to copying the base material, which must not be null at that point;
// UniversalPaint checks this before it takes a pair.
PaintManager::MaterialPtr PaintManager::TakePaintMaterial() {
    if (!paintMaterialPool.empty()) {
        MaterialPtr m = std::move(paintMaterialPool.back());
        paintMaterialPool.pop_back();
        return m;
    }
    return std::make_shared<eng::Material>(*basePaintMaterial);
}

PaintManager::MaterialPtr PaintManager::TakeExtendMaterial() {
    if (!extendMaterialPool.empty()) {
        MaterialPtr m = std::move(extendMaterialPool.back());
        extendMaterialPool.pop_back();
        return m;
    }
    return std::make_shared<eng::Material>(*baseExtendMaterial);
}

void PaintManager::ReturnPair(MaterialPair pair) {
    const Ids& id = PropIds();
    if (pair.first) {
        // Clears the last stamp's placement and size so that a pooled material does not carry them
        // along; SetStampProperties fills in the full set again before the next draw.
        pair.first->SetFloat(id.prepareUv, 0.0f);
        pair.first->SetVector(id.position, glm::vec4(0.0f));
        pair.first->SetFloat(id.radius, 0.0f);
        pair.first->SetFloat(id.width, 0.0f);
        // A paint material returns to the pool only if it still uses the base material's shader
        // and there is room, because TakePaintMaterial hands out pooled ones without looking at
        // them.
        if (basePaintMaterial && pair.first->SameShader(*basePaintMaterial) &&
            paintMaterialPool.size() < MAX_POOL_SIZE)
            paintMaterialPool.push_back(std::move(pair.first));
    }
    if (pair.second && extendMaterialPool.size() < MAX_POOL_SIZE)
        extendMaterialPool.push_back(std::move(pair.second));
    // Anything not pooled is destroyed with the pair here.
}

namespace {

// Scaling does not remove a NaN or an infinity, so one let through here would reach the material
// on the gradient steps too. The integer indices are checked in SetStampProperties instead.
bool Finite(const PaintParams& p) {
    const float values[] = {p.Position.x,   p.Position.y,  p.Position.z,   p.RotationAngle,
                            p.Ratio,        p.Length,      p.Width,        p.Radius,
                            p.Hardness,     p.Strength,    p.PaintColor.r, p.PaintColor.g,
                            p.PaintColor.b, p.PaintColor.a};
    return std::all_of(std::begin(values), std::end(values),
                       [](float v) { return std::isfinite(v); });
}

}  // namespace

void PaintManager::UniversalPaint(const PaintParams& inParams) {
    const eng::PartScope part(MatchParts::Paint);
    // Read again for each stamp, so a changed setting applies from the next one; without the data
    // or its config the previous value stays.
    if (GameDataMgr::isInstanceAlive()) {
        if (const auto& config = GameDataMgr::Instance().GameConfig)
            paintGradientTime = config->PaintGradientTime;
    }
    Paintable* surface = FindPaintable(inParams.PaintId);
    if (surface == nullptr) {
        eng::LogError("----Paint Error with paintId:" + std::to_string(inParams.PaintId));
        return;
    }
    if (!Finite(inParams)) {
        eng::LogError("[PaintManager] stamp with a non-finite value dropped, paintId:" +
                      std::to_string(inParams.PaintId));
        return;
    }
    if (!basePaintMaterial || !baseExtendMaterial) {
        eng::LogError("[PaintManager] texturePaint/extendIslands missing, stamp dropped");
        return;
    }
    // The counter gives each stamp its own key, so overlapping gradient stamps find and release
    // their own pair and not each other's.
    const int key = materialInstanceCounter;
    activeMaterials[key] = MaterialPair(TakePaintMaterial(), TakeExtendMaterial());
    materialInstanceCounter += 1;
    if (ShouldUseGradientPaint()) {
        if (!StartRoutine(GradientPaint(key, inParams, eng::Ref<Paintable>(surface)))) {
            // Refused (inactive object): the pair goes back at once.
            PairGuard release(*this, key);
        }
        return;
    }
    SingleStepPaint(key, inParams, *surface);
}

// Loads everything a stamp needs into its two materials. The shape is checked before anything is
// written, and false tells the caller to drop the stamp.
bool PaintManager::SetStampProperties(const MaterialPair& pair, const PaintParams& p,
                                      const Paintable& s) {
    const Ids& id = PropIds();
    const int shapes = static_cast<int>(PaintShaderConfigs.size());
    if (p.ShapeIndex < 0 || p.ShapeIndex >= shapes ||
        PaintShaderConfigs[p.ShapeIndex].BrushTexs.empty()) {
        eng::LogError("[PaintManager] no brush for ShapeIndex " + std::to_string(p.ShapeIndex) +
                      ", stamp dropped");
        return false;
    }
    const auto& brushes = PaintShaderConfigs[p.ShapeIndex].BrushTexs;
    const int n = static_cast<int>(brushes.size());
    // Wraps any index into 0..n-1, negative ones included, where % alone would stay negative. With
    // three brushes, -1 gives (-1 + 3) % 3 = 2 and 4 gives 1.
    const int brush = ((p.BrushIndex % n) + n) % n;
    eng::Material& m = *pair.first;
    m.SetFloat(id.prepareUv, 0.0f);
    m.SetVector(id.position, glm::vec4(p.Position, 0.0f));
    m.SetColor(id.color, p.PaintColor);
    m.SetTexture(id.brush, brushes[brush]);
    m.SetFloat(id.angle, p.RotationAngle);
    m.SetFloat(id.strength, p.Strength);
    // Shape 0 has a graph type of its own; all other shapes share type 1 and differ by their brush
    // and sizes.
    m.SetInt(id.graphType, p.ShapeIndex == 0 ? 0 : 1);
    m.SetFloat(id.radius, p.Radius);
    m.SetFloat(id.hardness, p.Hardness);
    m.SetFloat(id.width, p.Width);
    m.SetFloat(id.length, p.Length);
    m.SetFloat(id.lengthRatio, p.Ratio);
    pair.second->SetFloat(id.offsetUv, s.extendsIslandOffset);
    pair.second->SetTexture(id.uvIslands, s.GetUVIslands());
    m.SetTexture(id.mainTex, s.GetSupport());
    return true;
}

// Draws the surface's mesh into the mask, then brings the support and extend targets up to date.
// The order matters: both blits read the mask that the draw has just written.
bool PaintManager::RecordAndExecute(const MaterialPair& pair, const Paintable& s) {
    const eng::PartScope part(MatchParts::Paint);
    const PaintMeshRenderer* renderer = s.GetRenderer();
    if (renderer == nullptr || !renderer->mesh) {
        eng::LogError("[PaintManager] paint surface " + std::to_string(s.PaintId) +
                      " has no mesh, stamp dropped");
        return false;
    }
    // The list is a member shared by all stamps. Clearing it on every way out, an exception
    // included, keeps these commands from running again with the next stamp.
    struct ClearOnExit {
        eng::DrawList& list;
        ~ClearOnExit() { list.ClearCommands(); }
    } clear{command};
    // The draw reads earlier paint from the support while it writes the mask, so it does not
    // sample its own target. The copy back into the support lets the next draw build on this one.
    pair.first->SetTexture(PropIds().mainTex, s.GetSupport());
    command.SetTarget(s.GetMask());
    command.DrawMesh(renderer->mesh, s.GetTransform().LocalToWorldMatrix(), pair.first);
    command.SetTarget(s.GetSupport());
    // Support always equals the mask, so the changed rectangle is all that needs copying.
    command.Blit(s.GetMask(), s.GetSupport(), nullptr, true);
    command.SetTarget(s.GetExtend());
    command.Blit(s.GetMask(), s.GetExtend(), pair.second);
    PaintService::Current().Device().Execute(command);
    return true;
}

void PaintManager::SingleStepPaint(int key, const PaintParams& p, Paintable& surface) {
    auto it = activeMaterials.find(key);
    if (it == activeMaterials.end()) {
        eng::LogError("Material instance not found for painting");
        return;
    }
    // Created before the properties are set, so a stamp that is rejected there still gives its
    // pair back.
    PairGuard release(*this, key);
    const MaterialPair pair = it->second;
    if (!SetStampProperties(pair, p, surface))
        return;
    RecordAndExecute(pair, surface);
}

// Draws the stamp in growing sizes, one step per frame. The parameters are taken by value because
// the routine goes on after UniversalPaint has returned, when a reference to the caller's stamp
// could dangle.
eng::Routine PaintManager::GradientPaint(int key, PaintParams p, eng::Ref<Paintable> surface) {
    if (activeMaterials.find(key) == activeMaterials.end()) {
        eng::LogError("Material instance not found for gradient painting");
        co_return;
    }
    PairGuard release(*this, key);
    const MaterialPair pair = activeMaterials[key];
    Paintable* target = surface.Get();
    if (target == nullptr)
        target = FindPaintable(p.PaintId);
    if (target == nullptr)
        co_return;
    // Fixed before the loop: if the frame rate changed the count midway, the sizes would no longer
    // grow evenly to the full stamp.
    const int subSteps = GradientSubSteps(NowFrameCount);
    if (!SetStampProperties(pair, p, *target))
        co_return;
    const Ids& id = PropIds();
    for (int step = 1; step <= subSteps; ++step) {
        if (!*alive_ || GetObject().IsPendingDestroy())
            co_return;
        // Resolved again on each step, because the surface may have been destroyed while the
        // routine was waiting for the next frame.
        target = surface.Get();
        if (target == nullptr)
            co_return;
        // With four steps k runs 0.25, 0.5, 0.75, 1, so the last step draws the exact requested
        // size. Only radius, width and length are scaled; position, colour and strength stay as
        // set before the loop.
        const float k = static_cast<float>(step) / static_cast<float>(subSteps);
        pair.first->SetFloat(id.radius, k * p.Radius);
        pair.first->SetFloat(id.width, k * p.Width);
        pair.first->SetFloat(id.length, k * p.Length);
        if (!RecordAndExecute(pair, *target))
            co_return;
        // There is no wait after the last step, so the routine ends and the guard releases the
        // pair in that same frame.
        if (step < subSteps)
            co_await eng::routine::NextFrame();
    }
}

}  // namespace Marrowfen::Quillory
