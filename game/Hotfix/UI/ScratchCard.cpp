/*
 * Turns pointer strokes into cleared pixels on a private copy of a raw image's texture and ends
 * the card once enough of a chosen region is clear. Initialize makes the copy, sizes the per-pixel
 * arrays and counts the region's pixels, so it has to run before a stamp can change anything. A
 * press or a long enough move goes through ScreenToPixel to ScratchAt, which keeps the running
 * counts. On release CheckComplete compares those counts with the threshold and starts the fade
 * task. The task shares revealCts_ with the card, which lets a reset or the card's destruction
 * cancel it.
 */
#include "Hotfix/UI/ScratchCard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

namespace {

constexpr int kBrushSizeRow = 1001;

// Halves round to even, so a point on a pixel boundary maps the same way on every platform.
int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

// Values outside 0 to 1 are clamped before scaling, so the cast cannot wrap. lround takes halves
// away from zero: 0.5 becomes 127.5 and then 128.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

// Set-up ----------------------------------------------------------------------------------------

void ScratchCard::ResetScratchCard() {
    Initialize();
}

// Runs once, from the first Initialize, and caches what later resets reuse: the image's box, the
// canvas and its scale.
void ScratchCard::LogicAwake() {
    isLogicAwake_ = true;
    if (!scratchArea)
        scratchArea = GetObject().GetComponent<eng::ui::RawImage>();
    if (eng::ui::RawImage* area = scratchArea.Get())
        rt_ = &area->Box();
    eng::ui::Canvas* canvas = nullptr;
    // Walks from this object upwards and stops at the first canvas, so the nearest one wins when
    // canvases are nested.
    for (eng::Transform* t = &GetTransform(); t != nullptr && canvas == nullptr; t = t->Parent())
        canvas = t->GetObject().GetComponent<eng::ui::Canvas>();
    canvas_ = canvas;
    // The canvas carries its scaler.
    canvasScaleFactor_ = canvas != nullptr ? std::max(canvas->ScaleFactor(), 0.01f) : 1.f;
    moveThreshold_ = moveThresholdRatio * static_cast<float>(brushSize);
    HidePreview();
}

// Rebuilds all per-card state. A running fade is cancelled first, because it writes the colour of
// the same image that is made opaque again below.
void ScratchCard::Initialize() {
    CancelRevealAnimation();
    if (!isLogicAwake_)
        LogicAwake();
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    const auto* row =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(kBrushSizeRow) : nullptr;
    // Without the tables or the row, the brush keeps the size it already had and the card still
    // works.
    if (row != nullptr)
        brushSize = row->IntParam;
    else
        eng::LogError(fmt::format("ScratchCard: 游戏配置 {} 不存在，笔刷大小保持 {}", kBrushSizeRow,
                                  brushSize));
    // LogicAwake computed this from the old brush size; it has to follow the size just read.
    moveThreshold_ = moveThresholdRatio * static_cast<float>(brushSize);
    if (eng::ui::Image* preview = brushPreview.Get())
        preview->Box().SetSizeDelta({static_cast<float>(brushSize), static_cast<float>(brushSize)});

    eng::ui::RawImage* area = scratchArea.Get();
    // The texture shown now is the source, also when it is the last working copy.
    std::shared_ptr<eng::ui::Texture> source = area != nullptr ? area->GetTexture() : nullptr;
    auto readable = std::dynamic_pointer_cast<eng::ui::CpuTexture>(source);
    // Pixels can be copied only from a CPU texture. On failure the effective count is set to 0,
    // which makes CanComplete and CheckComplete answer false.
    if (!readable || source->GetKind() != eng::ui::Texture::Kind::Cpu) {
        eng::LogError("纹理必须是 Texture2D，且勾选 Read/Write Enabled！");
        ReleaseWorkingTexture();
        effectiveTotalPixels_ = 0;
        return;
    }
    // Copied before the release below, which may take this very texture off the image when the
    // source is the last working copy.
    originalPixels_ = readable->Pixels();
    ReleaseWorkingTexture();
    texWidth_ = readable->Width();
    texHeight_ = readable->Height();
    totalPixels_ = texWidth_ * texHeight_;
    scratchTexture_ = std::make_shared<eng::ui::CpuTexture>(readable->Name() + " (scratch)",
                                                            texWidth_, texHeight_);
    scratchTexture_->SetPointFilter(true);
    scratchTexture_->SetPixels(originalPixels_);
    scratchTexture_->Apply();
    area->SetTexture(scratchTexture_);
    eng::Color c = area->GetColor();
    // Undoes the end state of a fade, which leaves the image at alpha 0 and, through its hit
    // target, deaf to the pointer.
    c.a = 1.f;
    area->SetColor(c);
    area->SetHitTarget(true);

    // The size must equal totalPixels_, since ScratchAt refuses to stamp when the two differ.
    revealed_.assign(static_cast<std::size_t>(totalPixels_), 0);
    revealedCount_ = 0;
    effectiveRevealedPixels_ = 0;
    isCompleted_ = false;
    isPressed_ = false;

    // effectiveRect holds fractions, with z as width and w as height. Each is clamped on its own,
    // then the size is cut so that the region ends at the texture's edge: y 0.75 with height 0.5
    // leaves height 0.25.
    float x = std::clamp(effectiveRect.x, 0.f, 1.f);
    float y = std::clamp(effectiveRect.y, 0.f, 1.f);
    float w = std::clamp(effectiveRect.z, 0.f, 1.f);
    float h = std::clamp(effectiveRect.w, 0.f, 1.f);
    if (y + h > 1.f)
        h = 1.f - y;
    if (x + w > 1.f)
        w = 1.f - x;
    isEffectivePixel_.assign(static_cast<std::size_t>(totalPixels_), 0);
    effectiveTotalPixels_ = 0;
    // A pixel belongs to the region when its index divided by the texture size lies within the
    // bounds, both ends included. With width 8, x 0.25 and w 0.5, columns 2 to 6 count, as 2/8 is
    // 0.25 and 6/8 is 0.75.
    for (int j = 0; j < texHeight_; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(texHeight_);
        if (v < y || v > y + h)
            continue;
        for (int i = 0; i < texWidth_; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(texWidth_);
            if (u >= x && u <= x + w) {
                isEffectivePixel_[static_cast<std::size_t>(j) * texWidth_ + i] = 1;
                ++effectiveTotalPixels_;
            }
        }
    }
    if (effectiveTotalPixels_ == 0)
        eng::LogWarning("有效区域内没有像素！请检查 effectiveRect 设置。");
}

// Clears the image only if it still shows the working copy, so a texture set by someone else stays
// in place.
void ScratchCard::ReleaseWorkingTexture() {
    if (!scratchTexture_)
        return;
    // Taken off the image first, so nothing shows a texture its maker let go.
    if (eng::ui::RawImage* area = scratchArea.Get(); area && area->GetTexture() == scratchTexture_)
        area->SetTexture(nullptr);
    scratchTexture_.reset();
}

// Answers false for coordinates outside the texture and before the first successful Initialize,
// when the flags are empty.
bool ScratchCard::IsEffectivePixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= texWidth_ || y >= texHeight_ || isEffectivePixel_.empty())
        return false;
    return isEffectivePixel_[static_cast<std::size_t>(y) * texWidth_ + x] != 0;
}

// Pointer ---------------------------------------------------------------------------------------

void ScratchCard::OnPointerDown(eng::ui::PointerEventData& e) {
    if (isCompleted_)
        return;
    isPressed_ = true;
    // The first move is measured from the press point, which is stamped right here.
    lastPos_ = e.position;
    ShowPreview(e.position);
    int x = 0;
    int y = 0;
    if (ScreenToPixel(e.position, x, y))
        ScratchAt(x, y);
}

void ScratchCard::OnPointerMove(eng::ui::PointerEventData& e) {
    if (!isPressed_ || isCompleted_)
        return;
    ShowPreview(e.position);
    // The distance is taken from the last accepted point, not from the last event, so slow
    // movement adds up until it passes the threshold. With ratio 0.3 and brush size 100 that is 30
    // screen units.
    if (glm::distance(e.position, lastPos_) < moveThreshold_)
        return;
    lastPos_ = e.position;
    int x = 0;
    int y = 0;
    if (ScreenToPixel(e.position, x, y))
        ScratchAt(x, y);
}

// Completion is tested on release, so the fade does not start in the middle of a stroke.
void ScratchCard::OnPointerUp(eng::ui::PointerEventData&) {
    if (!isPressed_)
        return;
    isPressed_ = false;
    HidePreview();
    CheckComplete();
}

// The position is worked out in the canvas's local space but set as the preview's local position,
// so the two agree only while the preview's parent shares that space. If the mapping fails, the
// preview appears where it last was.
void ScratchCard::ShowPreview(glm::vec2 screen) {
    eng::ui::Image* preview = brushPreview.Get();
    eng::ui::Canvas* canvas = canvas_.Get();
    if (preview == nullptr || canvas == nullptr)
        return;
    glm::vec2 local{0.f};
    if (eng::ui::ScreenToLocalPointInRectangle(eng::ui::BoxOf(canvas->GetObject()), screen,
                                               canvas->EventCamera(), local))
        preview->GetTransform().SetLocalPosition({local.x, local.y, 0.f});
    preview->GetObject().SetActive(true);
}

void ScratchCard::HidePreview() {
    if (eng::ui::Image* preview = brushPreview.Get())
        preview->GetObject().SetActive(false);
}

// Mapping and stamping --------------------------------------------------------------------------

bool ScratchCard::ScreenToPixel(glm::vec2 screen, int& x, int& y) const {
    const eng::ui::RectBox* rect = rt_.Get();
    if (rect == nullptr || texWidth_ <= 0 || texHeight_ <= 0)
        return false;
    const eng::ui::Canvas* canvas = canvas_.Get();
    glm::vec2 local{0.f};
    if (!eng::ui::ScreenToLocalPointInRectangle(*rect, screen,
                                                canvas ? canvas->EventCamera() : nullptr, local))
        return false;
    const glm::vec2 size = rect->Size();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // before the divisions below.
    if (!(size.x > 0.f) || !(size.y > 0.f))
        return false;
    const glm::vec2 pivot = rect->Pivot();
    // The local point is relative to the pivot; adding pivot times size moves the origin to the
    // rectangle's lower corner. With width 200, pivot 0.5 and local x -50, u is (-50 + 100) / 200
    // = 0.25.
    const float u = (local.x + pivot.x * size.x) / size.x;
    const float v = (local.y + pivot.y * size.y) / size.y;
    if (u < 0.f || u > 1.f || v < 0.f || v > 1.f)
        return false;
    // The clamp is needed at the far edge: u = 1 on a texture 256 wide rounds to 256, one past the
    // last column, and becomes 255.
    x = std::clamp(RoundHalfEven(u * static_cast<float>(texWidth_)), 0, texWidth_ - 1);
    y = std::clamp(RoundHalfEven(v * static_cast<float>(texHeight_)), 0, texHeight_ - 1);
    return true;
}

// Each axis is scaled by its own ratio of texture to rectangle, so a stretched texture gets an
// elliptic stamp that looks round on screen. With brush size 100, scale 1, a rectangle 500 wide
// and a texture 250 wide, rx is 50 / 500 * 250 = 25.
void ScratchCard::GetTextureBrushRadii(int& rx, int& ry) const {
    const eng::ui::RectBox* rect = rt_.Get();
    const glm::vec2 size = rect != nullptr ? rect->Size() : glm::vec2(1.f);
    const float half = static_cast<float>(brushSize) * 0.5f / canvasScaleFactor_;
    rx = std::max(1, RoundHalfEven(half / size.x * static_cast<float>(texWidth_)));
    ry = std::max(1, RoundHalfEven(half / size.y * static_cast<float>(texHeight_)));
}

// Every pixel is cleared and counted at most once per reset, which keeps both counters equal to
// the number of flagged pixels while the card is being scratched.
bool ScratchCard::ScratchAt(int cx, int cy) {
    if (!scratchTexture_ || revealed_.size() != static_cast<std::size_t>(totalPixels_))
        return false;
    int rx = 1;
    int ry = 1;
    GetTextureBrushRadii(rx, ry);
    const float rx2 = static_cast<float>(rx) * static_cast<float>(rx);
    const float ry2 = static_cast<float>(ry) * static_cast<float>(ry);
    const float limit = rx2 * ry2;
    const std::uint8_t clear[4] = {Byte(clearColor.r), Byte(clearColor.g), Byte(clearColor.b),
                                   Byte(clearColor.a)};
    std::uint8_t* pixels = scratchTexture_->PixelData();
    bool changed = false;
    for (int dy = -ry; dy <= ry; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= texHeight_)
            continue;
        const float fdy = static_cast<float>(dy);
        for (int dx = -rx; dx <= rx; ++dx) {
            const float fdx = static_cast<float>(dx);
            // The ellipse test dx²/rx² + dy²/ry² <= 1, multiplied out to avoid divisions. With rx
            // 2 and ry 1 the limit is 4: the middle row takes dx -2 to 2 and the rows above and
            // below take only dx 0, 7 pixels in all.
            if (rx2 * fdy * fdy + ry2 * fdx * fdx > limit)
                continue;
            const int x = cx + dx;
            if (x < 0 || x >= texWidth_)
                continue;
            const std::size_t index = static_cast<std::size_t>(y) * texWidth_ + x;
            // Overlapping stamps are normal along a stroke; without this skip the counters would
            // grow on each pass.
            if (revealed_[index] != 0)
                continue;
            revealed_[index] = 1;
            ++revealedCount_;
            std::copy_n(clear, 4, pixels + index * 4);
            if (isEffectivePixel_[index] != 0)
                ++effectiveRevealedPixels_;
            changed = true;
        }
    }
    if (changed)
        scratchTexture_->Apply();
    return changed;
}

// Completion and the fade -----------------------------------------------------------------------

bool ScratchCard::CheckComplete() {
    // The zero test also protects the division below when the region is empty or no texture was
    // found.
    if (isCompleted_ || effectiveTotalPixels_ <= 0)
        return false;
    // With the default threshold of 0.3, 250 of 1000 effective pixels is 0.25 and not enough,
    // while 320 is 0.32 and completes the card.
    const float share =
        static_cast<float>(effectiveRevealedPixels_) / static_cast<float>(effectiveTotalPixels_);
    if (share < revealThreshold)
        return false;
    // Set before the fade starts, so later pointer events are ignored and a second call cannot
    // complete the card again.
    isCompleted_ = true;
    isPressed_ = false;
    HidePreview();
    CancelRevealAnimation();
    // The task gets its own handle to this source and compares it at the end, to tell its own fade
    // from one started later.
    revealCts_.emplace();
    RevealAllAsync(eng::Ref<ScratchCard>(this), *revealCts_).Forget();
    return true;
}

// Does nothing when no fade is held. Emptying revealCts_ also tells a fade that is still unwinding
// that the source is no longer its own to dispose.
void ScratchCard::CancelRevealAnimation() {
    if (!revealCts_)
        return;
    if (!revealCts_->IsDisposed() && !revealCts_->IsCancellationRequested())
        revealCts_->Cancel();
    revealCts_->Dispose();
    revealCts_.reset();
}

// Static and given a weak reference, because the card may be destroyed while the task waits for a
// frame; the card is looked up again before its members are used after the loop.
eng::Task<> ScratchCard::RevealAllAsync(eng::Ref<ScratchCard> self, eng::CancellationSource fade) {
    const eng::CancellationToken token = fade.Token();
    ScratchCard* card = self.Get();
    card->effectiveRevealedPixels_ = card->effectiveTotalPixels_;
    // The per-pixel bookkeeping is dropped here, so RevealedPixelCount answers 0 after completion
    // while EffectiveRevealedPixels reports the whole region.
    std::fill(card->revealed_.begin(), card->revealed_.end(), 0);
    card->revealedCount_ = 0;
    eng::ui::RawImage* area = card->scratchArea.Get();
    if (area == nullptr)
        co_return;
    eng::Ref<eng::ui::RawImage> areaRef(area);
    area->SetHitTarget(false);
    const eng::Color start = area->GetColor();
    // The lower bound keeps the division by duration valid when the setting is zero or negative.
    const double duration = std::max(static_cast<double>(card->revealFadeDuration), 0.01);
    double elapsed = 0.0;
    try {
        while (elapsed < duration) {
            if (token.IsCancellationRequested())
                break;
            elapsed += eng::Engine::Current()->Clock().UnscaledDeltaTime();
            const float t = static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0));
            // Smoothstep, slow at both ends. At t 0.25 it gives 3 * 0.0625 - 2 * 0.015625 =
            // 0.15625, so about 84% of the starting alpha is left.
            const float s = std::clamp(3.f * t * t - 2.f * t * t * t, 0.f, 1.f);
            if (eng::ui::RawImage* live = areaRef.Get())
                live->SetColor({start.r, start.g, start.b, start.a * (1.f - s)});
            co_await eng::NextFrame(token);
        }
        if (eng::ui::RawImage* live = areaRef.Get())
            live->SetColor({start.r, start.g, start.b, 0.f});
    } catch (const eng::OperationCanceled&) {
    }
    // A card destroyed meanwhile runs nothing: its screen is gone.
    card = self.Get();
    if (card == nullptr || card->IsPendingDestroy())
        co_return;
    // Only the fade's own source is cleaned up; a later completion may have put another one here.
    if (card->revealCts_ && *card->revealCts_ == fade) {
        card->revealCts_->Dispose();
        card->revealCts_.reset();
    }
    // Called through a copy, so the callback may replace onComplete without destroying the
    // function that is running.
    if (auto callback = card->onComplete)
        callback();
}

void ScratchCard::OnDestroyed() {
    CancelRevealAnimation();
    ReleaseWorkingTexture();
}

}  // namespace Hotfix::UI
