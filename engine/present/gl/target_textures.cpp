/*
 * Mirrors CPU-side paint targets into GL textures so that draws can sample them. Each frame starts
 * with BeginFrame, which drops copies whose target has expired; Bind then finds or makes the copy,
 * brings it up to date through Upload and returns its name. Bind sets the unpack state and the
 * texture binding that Upload relies on, so the two can't be separated. Everything here needs a
 * current GL context, the constructor and destructor included.
 */
#include "engine/present/gl/target_textures.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace eng::gl {

namespace {

GLenum InternalFormat(TargetFormat format) {
    switch (format) {
        case TargetFormat::Rgba32F:
            return GL_RGBA32F;
        case TargetFormat::R8:
            return GL_R8;  // uploaded from the RGBA store: GL keeps the red channel
        default:
            return GL_RGBA8;
    }
}

const void* StoreOf(const RenderTarget& target) {
    return target.StoreAddress();
}

}  // namespace

// The driver's limit is read once and checked by Bind before a copy is made.
TargetTextures::TargetTextures() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
}

TargetTextures::~TargetTextures() {
    for (auto& [key, copy] : copies_)
        glDeleteTextures(1, &copy.texture);
}

void TargetTextures::BeginFrame() {
    uploaded_ = 0;
    uploads_ = 0;
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            // erase returns the next entry, so the loop advances only in the other branch.
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void TargetTextures::Upload(const RenderTarget& target, const TexelRect& r) {
    const bool floats = target.Format() == TargetFormat::Rgba32F;
    // R8 targets also count four bytes a texel, since their CPU store is RGBA.
    const std::size_t texel = floats ? 4 * sizeof(float) : 4;
    // Byte offset of the rectangle's first texel: in a 512-wide RGBA8 target, x0 16 and y0 2 give
    // (2 * 512 + 16) * 4 = 4160. The row length set in Bind makes GL step by whole target rows
    // from there.
    const std::size_t offset = (static_cast<std::size_t>(r.y0) * target.Width() + r.x0) * texel;
    // Up to date first: a CPU write to a target the GPU drew into read it back before.
    target.MakeResident();
    const auto* base = static_cast<const std::uint8_t*>(StoreOf(target));
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA,
                    floats ? GL_FLOAT : GL_UNSIGNED_BYTE, base + offset);
    uploaded_ +=
        static_cast<std::uint64_t>(r.x1 - r.x0) * static_cast<std::uint64_t>(r.y1 - r.y0) * texel;
    ++uploads_;
}

GLuint TargetTextures::Bind(const TargetPtr& target, GLuint fallback) {
    if (!target || !target->IsCreated())
        return fallback;
    if (target->Width() > maxSize_ || target->Height() > maxSize_) {
        if (tooLarge_.insert(target->Name()).second)
            LogError(
                fmt::format("texture \"{}\" of {} x {} is larger than this driver's {}: "
                            "drawn as the fallback texture",
                            target->Name(), target->Width(), target->Height(), maxSize_));
        return fallback;
    }
    Copy& copy = copies_[target.get()];
    // The map key is a bare address, which a new target can reuse after an old one dies; comparing
    // the locked source catches that.
    const bool fresh = copy.texture == 0 || copy.source.lock() != target ||
                       copy.width != target->Width() || copy.height != target->Height() ||
                       copy.format != target->Format() || copy.store != StoreOf(*target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, target->Width());
    if (fresh) {
        if (copy.texture == 0)
            glGenTextures(1, &copy.texture);
        copy.source = target;
        copy.width = target->Width();
        copy.height = target->Height();
        copy.format = target->Format();
        copy.store = StoreOf(*target);
        glBindTexture(GL_TEXTURE_2D, copy.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(copy.format)), copy.width,
                     copy.height, 0, GL_RGBA,
                     copy.format == TargetFormat::Rgba32F ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        const GLint filter = target->Desc().filter == TargetFilter::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Taken and dropped: the full upload below already covers these tiles.
        target->TakeDisplayTiles();
        Upload(*target, {0, 0, copy.width, copy.height});
    } else {
        glBindTexture(GL_TEXTURE_2D, copy.texture);
        for (const TexelRect& run : target->TakeDisplayTiles())
            Upload(*target, run);
    }
    // Back to GL's defaults, so that later uploads elsewhere don't inherit this target's row
    // length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return copy.texture;
}

}  // namespace eng::gl
