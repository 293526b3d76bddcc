#pragma once
// GPU copies of paint-device targets that the scene samples (the floor's paint, a material's
// "_MainTex"), keyed by the target. A copy uploads whole when made or when its target's store
// was made anew, and afterwards only the display tiles that changed, one upload per run of
// tiles in a tile row. Copies of targets that went away are deleted at the next frame.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/paint/render_target.h"
#include "engine/window/gl.h"

namespace eng::gl {

class TargetTextures {
public:
    TargetTextures();
    ~TargetTextures();
    TargetTextures(const TargetTextures&) = delete;
    TargetTextures& operator=(const TargetTextures&) = delete;

    // Drops the copies of targets that are gone and resets the frame's figures.
    void BeginFrame();
    // The texture to sample for `target`: its copy brought up to date, else `fallback` (no
    // target, a store not made, or larger than the driver takes, which is reported once).
    GLuint Bind(const TargetPtr& target, GLuint fallback);

    std::uint64_t UploadedBytes() const { return uploaded_; }
    int Uploads() const { return uploads_; }

private:
    struct Copy {
        TargetRef source;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        TargetFormat format = TargetFormat::Rgba8;
        const void* store = nullptr;  // the CPU store the copy was made from
    };
    void Upload(const RenderTarget& target, const TexelRect& r);

    std::map<const RenderTarget*, Copy> copies_;
    std::set<std::string> tooLarge_;
    GLint maxSize_ = 0;
    std::uint64_t uploaded_ = 0;
    int uploads_ = 0;
};

}  // namespace eng::gl
