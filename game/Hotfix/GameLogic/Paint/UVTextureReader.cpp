/*
 * Reads the colour of a texture at a coordinate through a compute program and logs it once the
 * device answers. Read uploads the coordinates, dispatches the kernel and asks for the output
 * buffer back; the answer comes later in a callback. A shared flag, cleared on destruction, tells
 * that callback whether the reader may still be touched.
 */
#include "Hotfix/GameLogic/Paint/UVTextureReader.h"

#include <cstring>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/log/log.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {

const int kInput = eng::PropertyId("_InputTexture");
const int kUvs = eng::PropertyId("_UVBuffer");
const int kOutput = eng::PropertyId("_OutputBuffer");

}  // namespace

eng::ProgramPtr MakeUVColorFetchProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("UVColorFetch");
    // The single result is the first coordinate's, whatever the group count.
    program->AddKernel("CSMain", [](const eng::KernelBindings& b, int, int, int) {
        const eng::TargetPtr tex = b.Texture(kInput);
        const eng::BufferPtr uvs = b.Buffer(kUvs);
        const eng::BufferPtr out = b.Buffer(kOutput);
        // Without room for four floats nothing is written; a missing texture or coordinate buffer
        // still writes zeros, so no earlier result lingers in the output.
        if (!out || !out->IsValid() || out->ByteSize() < 4 * sizeof(float))
            return;
        float rgba[4] = {0, 0, 0, 0};
        if (tex && tex->IsCreated() && uvs && uvs->IsValid() &&
            uvs->ByteSize() >= 2 * sizeof(float)) {
            float uv[2];
            std::memcpy(uv, uvs->Data(), sizeof(uv));
            tex->ReadTexel(ProbeCentre(uv[0], tex->Width()), ProbeCentre(uv[1], tex->Height()),
                           rgba);
        }
        std::memcpy(out->Data(), rgba, sizeof(rgba));
    });
    return program;
}

// For uv (0.5, 0.25) and opaque red this gives "Color at UV (0.50, 0.25): RGBA(1.000, 0.000,
// 0.000, 1.000)".
std::string FormatUvColorLine(glm::vec2 uv, const eng::Color& c) {
    return fmt::format("Color at UV ({:.2f}, {:.2f}): RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", uv.x,
                       uv.y, c.r, c.g, c.b, c.a);
}

UVTextureReader::~UVTextureReader() {
    *alive_ = false;
}

void UVTextureReader::AddUVAndRead(glm::vec2 newUV) {
    // Added before reading because Read takes the list's front, so the list must not be empty by
    // then.
    uvCoordinates.push_back(newUV);
    Read();
}

void UVTextureReader::Read() {
    if (!computeShader) {
        eng::LogError("UVTextureReader: no compute shader");
        return;
    }
    if (!uvBuffer_) {
        // The coordinates held at the first read are uploaded once.
        uvBuffer_ = std::make_shared<eng::DeviceBuffer>(static_cast<int>(uvCoordinates.size()),
                                                        2 * static_cast<int>(sizeof(float)));
        std::vector<float> flat;
        flat.reserve(uvCoordinates.size() * 2);
        for (const glm::vec2& uv : uvCoordinates) {
            flat.push_back(uv.x);
            flat.push_back(uv.y);
        }
        uvBuffer_->SetData(std::span<const float>(flat));
        outputBuffer_ = std::make_shared<eng::DeviceBuffer>(1, 4 * static_cast<int>(sizeof(float)));
        // Looked up together with the buffers, so later reads reuse the index, a negative one
        // included.
        kernel_ = computeShader->FindKernel("CSMain");
    }
    if (kernel_ < 0) {
        eng::LogError("UVTextureReader: no kernel CSMain");
        return;
    }
    computeShader->SetTexture(kernel_, kInput, inputTexture);
    computeShader->SetBuffer(kernel_, kUvs, uvBuffer_);
    computeShader->SetBuffer(kernel_, kOutput, outputBuffer_);
    // Rounds up to groups of 64: 1 to 64 coordinates give one group, 65 give two.
    const int groups = (static_cast<int>(uvCoordinates.size()) + 63) / 64;
    computeShader->Dispatch(kernel_, groups, 1, 1);
    // Copied now, as the list may have changed by the time the answer is logged.
    const glm::vec2 first = uvCoordinates.front();
    // The callback holds the flag weakly and checks it before using `this`, which may be gone by
    // then.
    std::weak_ptr<bool> alive = alive_;
    eng::PaintDevice& device = PaintService::Current().Device();
    device.RequestReadback(*outputBuffer_, [this, alive, first](eng::ReadbackRequest& r) {
        const auto locked = alive.lock();
        // A reader marked for destruction takes no answer.
        if (!locked || !*locked || IsPendingDestroy() || GetObject().IsPendingDestroy())
            return;
        if (r.HasError()) {
            eng::LogError("UVTextureReader: asynchronous read-back failed");
            return;
        }
        const auto f = r.As<float>();
        // A short answer is dropped and lastLog_ keeps its previous line.
        if (f.size() < 4)
            return;
        lastLog_ = FormatUvColorLine(first, {f[0], f[1], f[2], f[3]});
        eng::LogInfo(lastLog_);
    });
}

// The flag is cleared first so that a pending answer is ignored. The buffers are null if no read
// ever got as far as creating them, hence the checks.
void UVTextureReader::OnDestroyed() {
    *alive_ = false;
    if (uvBuffer_)
        uvBuffer_->Release();
    if (outputBuffer_)
        outputBuffer_->Release();
    uvBuffer_.reset();
    outputBuffer_.reset();
}

}  // namespace Marrowfen::Quillory
