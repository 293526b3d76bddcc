#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/paint/compute.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// The "ColorFetch" program: kernel "CSMain" writes the texel of "_InputTex" at "_UV" (the
// probe's rounding) as four floats into "_OutputBuffer".
eng::ProgramPtr MakeColorFetchProgram();

// Fetches the colour at a texture coordinate, one queued request at a time, each answered by
// callback when its read-back completes.
class TextureColorReader : public eng::Component {
public:
    using Callback = std::function<void(const eng::Color&)>;

    eng::ProgramPtr colorFetchShader;
    eng::TargetRef targetTexture;

    ~TextureColorReader() override;

    void GetColorAtUV(glm::vec2 uv, Callback onResult);
    void OnDestroyed() override;

    std::size_t QueuedCount() const;

private:
    struct Request {
        glm::vec2 uv;
        Callback onResult;
    };
    void ProcessNext();

    mutable std::mutex lock_;
    std::deque<Request> queue_;
    bool processing_ = false;
    int kernel_ = -1;
    eng::BufferPtr buffer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Marrowfen::Quillory
