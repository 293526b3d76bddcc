/*
 * Reads single texels back from a texture without blocking the caller. GetColorAtUV queues a
 * request and starts ProcessNext if nothing is running; each completed read-back answers its
 * callback and starts the next, so one buffer serves all requests in turn. The lock guards the
 * queue and the processing flag, and callbacks run outside it.
 */
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

const int kInput = eng::PropertyId("_InputTex");
const int kUv = eng::PropertyId("_UV");
const int kOutput = eng::PropertyId("_OutputBuffer");

}  // namespace

eng::ProgramPtr MakeColorFetchProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("ColorFetch");
    program->AddKernel("CSMain", [](const eng::KernelBindings& b, int, int, int) {
        const eng::TargetPtr tex = b.Texture(kInput);
        const eng::BufferPtr out = b.Buffer(kOutput);
        // The result is four floats, 16 bytes, so a smaller buffer is left untouched.
        if (!out || !out->IsValid() || out->ByteSize() < 4 * sizeof(float))
            return;
        float rgba[4] = {0, 0, 0, 0};
        if (tex && tex->IsCreated()) {
            const glm::vec4 uv = b.Vector(kUv);
            tex->ReadTexel(ProbeCentre(uv.x, tex->Width()), ProbeCentre(uv.y, tex->Height()), rgba);
        }
        std::memcpy(out->Data(), rgba, sizeof(rgba));
    });
    return program;
}

TextureColorReader::~TextureColorReader() {
    *alive_ = false;
}

std::size_t TextureColorReader::QueuedCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
}

void TextureColorReader::GetColorAtUV(glm::vec2 uv, Callback onResult) {
    if (!onResult) {
        eng::LogError("回调函数不能为空");
        return;
    }
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back({uv, std::move(onResult)});
        // Only the call that finds the chain idle starts it; later ones just queue. Setting the
        // flag under the same lock keeps two callers from both starting.
        start = !processing_;
        if (start)
            processing_ = true;
    }
    if (start)
        ProcessNext();
}

void TextureColorReader::ProcessNext() {
    Request request;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.empty()) {
            // Cleared under the lock that saw the queue empty, so a request arriving now either is
            // found here or starts a new chain itself.
            processing_ = false;
            return;
        }
        request = std::move(queue_.front());
        queue_.pop_front();
    }
    // kernel_ starts at -1 and keeps the first index found. On failure the request still gets an
    // answer, transparent black, and the chain moves on.
    if (!colorFetchShader ||
        (kernel_ < 0 && (kernel_ = colorFetchShader->FindKernel("CSMain")) < 0)) {
        eng::LogError("TextureColorReader: no kernel CSMain");
        request.onResult({0, 0, 0, 0});
        ProcessNext();
        return;
    }
    if (!buffer_)
        buffer_ = std::make_shared<eng::DeviceBuffer>(1, 16);
    colorFetchShader->SetTexture(kernel_, kInput, targetTexture);
    colorFetchShader->SetVector(kernel_, kUv, glm::vec4(request.uv, 0.0f, 0.0f));
    colorFetchShader->SetBuffer(kernel_, kOutput, buffer_);
    colorFetchShader->Dispatch(kernel_, 1, 1, 1);
    // The callback may run after the reader is gone, so this flag is checked before any member is
    // touched.
    std::weak_ptr<bool> alive = alive_;
    auto onDone = [this, alive, cb = std::move(request.onResult)](eng::ReadbackRequest& r) {
        const auto locked = alive.lock();
        // A reader marked for destruction takes no answer: it empties its queue when it goes.
        if (!locked || !*locked || IsPendingDestroy() || GetObject().IsPendingDestroy())
            return;
        if (r.HasError()) {
            eng::LogError("TextureColorReader: asynchronous read-back failed");
            cb({0, 0, 0, 0});
        } else {
            const auto f = r.As<float>();
            cb(f.size() >= 4 ? eng::Color{f[0], f[1], f[2], f[3]} : eng::Color{0, 0, 0, 0});
        }
        ProcessNext();
    };
    PaintService::Current().Device().RequestReadback(*buffer_, std::move(onDone));
}

void TextureColorReader::OnDestroyed() {
    *alive_ = false;
    // Swapped out whole, so each waiting request is answered exactly once, with transparent black.
    std::deque<Request> waiting;
    {
        std::lock_guard<std::mutex> guard(lock_);
        waiting.swap(queue_);
        processing_ = false;
    }
    // Called outside the lock, so a callback may call in again.
    for (Request& r : waiting)
        r.onResult({0, 0, 0, 0});
    if (buffer_) {
        buffer_->Release();
        buffer_.reset();
    }
}

}  // namespace Marrowfen::Quillory
