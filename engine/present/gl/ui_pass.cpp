/*
 * Draws UI canvases as batched triangles. For each canvas, Draw turns the items into one vertex
 * list plus a list of batches, resolving textures through TextureFor and text through AddGlyphs
 * and GlyphFor, and Flush then uploads the vertices and issues one draw call per batch. Texture
 * copies and glyph pages outlive the frame. BeginFrame must come before a frame's draws, because
 * it resets the counters, drops copies of expired textures and empties the glyph pages if they ran
 * out; EndFrame comes after them and switches off the state the pass used.
 */
#include "engine/present/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/ui.glsl.h"
#include "engine/present/gl/target_textures.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace eng::gl {

namespace {

constexpr int kPageSize = 1024;
// A page takes one byte per texel, so 8 pages of 1024 x 1024 come to at most 8 MiB.
constexpr int kMaxPages = 8;
// Glyphs keep one texel of padding, so bilinear samples never reach a neighbour.
constexpr int kGlyphPadding = 1;

glm::vec4 Rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Acts on whichever texture is bound to GL_TEXTURE_2D. The min filter has to be set because GL's
// default expects mipmaps, and a texture without them would be incomplete.
void Sampling(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Needs a current GL context. The target cache is borrowed, not owned, and may be null, in which
// case render-target textures draw white.
UiPass::UiPass(TargetTextures* targets) : targets_(targets) {
    ui_ = std::make_unique<Program>("UI", shaders::kUiVertex, shaders::kUiFragment);
    text_ = std::make_unique<Program>("UIText", shaders::kUiVertex, shaders::kUiTextFragment);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    // Must be bound before the attribute pointers are set: each glVertexAttribPointer call records
    // the bound buffer in the vertex array. The locations 0, 1 and 2 match the layout in
    // kUiVertex.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    // One white texel: multiplied by the vertex colour it leaves that colour unchanged, so
    // untextured items can use the same shader.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    Sampling(GL_NEAREST);
}

UiPass::~UiPass() {
    for (auto& [id, copy] : textures_)
        glDeleteTextures(1, &copy.name);
    if (!pages_.empty())
        glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void UiPass::BeginFrame() {
    ++frame_;
    uploaded_ = 0;
    drawCalls_ = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Pages are emptied only here, between frames, because batches queued while drawing hold page
    // names and cached glyphs hold page indices. Both the cache and the shelf position must go
    // along with the pages.
    if (pagesFull_) {
        // Refilled from empty pages with what this frame draws.
        glyphs_.clear();
        shelfX_ = shelfY_ = shelfHeight_ = 0;
        if (!pages_.empty())
            glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
        pages_.clear();
        pagesFull_ = false;
    }
}

void UiPass::EndFrame() {
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Picks the GL texture for an item. Render targets go through the shared target cache; CPU
// textures get a copy of their own, keyed by id. Null, unknown kinds and empty or short pixel
// stores fall back to white.
GLuint UiPass::TextureFor(const std::shared_ptr<ui::Texture>& texture) {
    if (!texture)
        return white_;
    if (auto* target = dynamic_cast<ui::RenderTargetTexture*>(texture.get()))
        return targets_ != nullptr ? targets_->Bind(target->Target(), white_) : white_;
    auto* cpu = dynamic_cast<ui::CpuTexture*>(texture.get());
    // The size check keeps glTexImage2D from reading past the pixels: a 64 x 64 texture needs 64 *
    // 64 * 4 = 16384 bytes.
    if (cpu == nullptr || cpu->Width() <= 0 || cpu->Height() <= 0 ||
        cpu->Pixels().size() < static_cast<std::size_t>(cpu->Width()) * cpu->Height() * 4)
        return white_;
    TextureCopy& copy = textures_[texture->Id()];
    if (copy.name == 0) {
        glGenTextures(1, &copy.name);
        copy.source = texture;
    }
    copy.usedInFrame = frame_;
    // Pixels go up only when the apply count differs from the one last uploaded, so an unchanged
    // texture costs just the lookup.
    if (copy.applied != cpu->ApplyCount()) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        glBindTexture(GL_TEXTURE_2D, copy.name);
        if (cpu->Width() > maxSize || cpu->Height() > maxSize) {
            if (copy.applied == -1)
                LogError("texture " + cpu->Name() + " is larger than the driver's " +
                         std::to_string(maxSize) + " texels: drawn as the fallback");
            copy.applied = cpu->ApplyCount();
            return white_;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Storage is specified anew with each upload, so the texture's size may change between
        // applies.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cpu->Width(), cpu->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, cpu->Pixels().data());
        Sampling(cpu->PointFilter() ? GL_NEAREST : GL_LINEAR);
        uploaded_ += cpu->Pixels().size();
        copy.applied = cpu->ApplyCount();
    }
    return copy.name;
}

// Returns the cached glyph, rasterising and packing it on first use. Null means it can't be drawn
// this frame: it is larger than a page, or the pages are full. Failures aren't cached, so a glyph
// refused for lack of room is tried again once the pages are emptied.
const UiPass::Glyph* UiPass::GlyphFor(char32_t codePoint, int pixelSize) {
    // Pixel size in the high 32 bits, code point in the low ones, so 'A' at 24 and at 32 pixels
    // are two entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | codePoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return &it->second;
    const ui::Font::GlyphBitmap bitmap = ui::Font::Default().Rasterize(codePoint, pixelSize);
    Glyph glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    // A glyph without pixels, such as a space, takes no room on a page but is still cached;
    // AddGlyphs skips it by its zero size.
    if (bitmap.width > 0 && bitmap.height > 0) {
        const int w = bitmap.width + kGlyphPadding;
        const int h = bitmap.height + kGlyphPadding;
        if (w > kPageSize || h > kPageSize)
            return nullptr;
        // Glyphs fill a page in shelves, left to right. With shelfX_ at 1010, a glyph 21 wide with
        // padding would end at 1031, past 1024, so it starts a new shelf below the tallest glyph
        // of the current one.
        if (shelfX_ + w > kPageSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_;
            shelfHeight_ = 0;
        }
        // Only the last page takes new glyphs; space left on earlier pages stays unused until all
        // are emptied.
        if (pages_.empty() || shelfY_ + h > kPageSize) {
            if (static_cast<int>(pages_.size()) >= kMaxPages) {
                // Asks the next BeginFrame to empty the pages. Until then, glyphs already cached
                // still draw.
                pagesFull_ = true;
                if (!warnedFull_) {
                    warnedFull_ = true;
                    LogWarning("UI glyph pages are full: the glyph cache starts again next frame");
                }
                return nullptr;
            }
            GLuint page = 0;
            glGenTextures(1, &page);
            glBindTexture(GL_TEXTURE_2D, page);
            // Zeroed, because the padding texels are never written and must read as no coverage.
            const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSize) * kPageSize);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         clear.data());
            Sampling(GL_LINEAR);
            pages_.push_back(page);
            shelfX_ = shelfY_ = shelfHeight_ = 0;
        }
        glyph.page = static_cast<int>(pages_.size()) - 1;
        glyph.x = shelfX_;
        glyph.y = shelfY_;
        glBindTexture(GL_TEXTURE_2D, pages_.back());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Only the bitmap is written; the padding lies to its right and below it in the page,
        // reserved by advancing the shelf by w and h.
        glTexSubImage2D(GL_TEXTURE_2D, 0, glyph.x, glyph.y, bitmap.width, bitmap.height, GL_RED,
                        GL_UNSIGNED_BYTE, bitmap.coverage.data());
        uploaded_ += bitmap.coverage.size();
        shelfX_ += w;
        shelfHeight_ = std::max(shelfHeight_, h);
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

// Makes the last batch fit the item, opening a new one if texture, shader, wrap or clip differs.
// Only the last batch is compared, so items keep their drawing order. Call it before adding the
// item's vertices, since a new batch starts at the current end of the list; the caller then raises
// the count.
void UiPass::Push(GLuint texture, bool text, const ui::UiDrawItem& item) {
    const bool sameClip = !batches_.empty() && batches_.back().clipped == item.clipped &&
                          (!item.clipped || batches_.back().clip == item.clip);
    // Text never repeats: a glyph page holds many glyphs, so wrapping has no meaning there.
    const bool repeat = !text && item.repeat;
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().text != text ||
        batches_.back().repeat != repeat || !sameClip) {
        Batch batch;
        batch.texture = texture;
        batch.text = text;
        batch.repeat = repeat;
        batch.clipped = item.clipped;
        batch.clip = item.clip;
        batch.first = vertices_.size();
        batches_.push_back(batch);
    }
}

void UiPass::AddGlyphs(const ui::UiDrawItem& item, float scale) {
    // Rasterises at whole pixels, then scales back to canvas units by k. A font size of 14 at
    // scale 1.5 gives 21 pixels and k = 14 / 21, so a bitmap 12 pixels wide spans 8 units. The
    // minimum of 1 keeps k from dividing by zero.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(item.fontSize * scale)));
    const float k = static_cast<float>(item.fontSize) / static_cast<float>(pixelSize);
    const glm::vec4 color = Rgba(item.textColor);
    for (const ui::UiGlyph& g : item.glyphs) {
        const Glyph* glyph = GlyphFor(g.codePoint, pixelSize);
        if (glyph == nullptr || glyph->width == 0 || glyph->height == 0)
            continue;
        Push(pages_[static_cast<std::size_t>(glyph->page)], true, item);
        const float x0 = g.pen.x + glyph->left * k;
        const float x1 = x0 + glyph->width * k;
        // Local y points up: top is the distance from the pen up to the bitmap's upper edge, and
        // the height is taken off downwards.
        const float y1 = g.pen.y + glyph->top * k;
        const float y0 = y1 - glyph->height * k;
        const float u0 = static_cast<float>(glyph->x) / kPageSize;
        const float u1 = static_cast<float>(glyph->x + glyph->width) / kPageSize;
        // Coverage rows go in top first.
        const float vTop = static_cast<float>(glyph->y) / kPageSize;
        const float vBottom = static_cast<float>(glyph->y + glyph->height) / kPageSize;
        auto at = [&](float x, float y, float u, float v) {
            const glm::vec4 w = item.localToWorld * glm::vec4(x, y, 0.f, 1.f);
            return Vertex{glm::vec3(w), {u, v}, color};
        };
        const Vertex a = at(x0, y0, u0, vBottom), b = at(x1, y0, u1, vBottom);
        const Vertex c = at(x1, y1, u1, vTop), d = at(x0, y1, u0, vTop);
        // Two triangles sharing the diagonal a to c, hence six vertices per glyph.
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
        batches_.back().count += 6;
    }
}

// Builds and draws one canvas at a time; the lists are cleared first, so nothing carries over from
// the previous canvas.
void UiPass::Draw(const ui::UiCanvasDraw& canvas, const glm::mat4& viewProjection,
                  glm::ivec2 drawable) {
    vertices_.clear();
    batches_.clear();
    // Glyphs rasterise at the drawn size; world canvases at twice the font size.
    const float scale = canvas.world ? 2.f : canvas.canvas->ScaleFactor();
    for (const ui::UiDrawItem& item : canvas.items) {
        // An item with glyphs draws only those; its vertices, if it has any, are not used.
        if (!item.glyphs.empty()) {
            AddGlyphs(item, scale);
            continue;
        }
        if (item.vertices.empty())
            continue;
        Push(TextureFor(item.texture), false, item);
        for (const ui::UiVertex& v : item.vertices)
            vertices_.push_back({v.position, v.uv, Rgba(v.color)});
        batches_.back().count += item.vertices.size();
    }
    Flush(viewProjection, drawable, canvas.world);
}

void UiPass::Flush(const glm::mat4& viewProjection, glm::ivec2 drawable, bool depthTested) {
    if (vertices_.empty())
        return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > vboCapacity_) {
        // At least doubles, so a slowly growing UI doesn't reallocate every time: with 10000 bytes
        // held and 12000 needed, it becomes 20000.
        vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    } else {
        // Orphaned: the driver keeps the last frame's storage while it still reads it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glEnable(GL_BLEND);
    // Alpha has its own factors so that cover accumulates: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    if (depthTested) {
        glEnable(GL_DEPTH_TEST);
        // World canvases are hidden by nearer geometry but write no depth, so overlapping items on
        // the same plane don't reject one another.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& batch : batches_) {
        if (batch.count == 0)
            continue;
        Program& program = batch.text ? *text_ : *ui_;
        // A program that isn't valid loses its own batches only; those of the other program still
        // draw.
        if (!program.Valid())
            continue;
        program.Use();
        glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glUniform1i(program.Uniform("uTexture"), 0);
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        if (!batch.text) {
            // Wrap is the texture's state: a texture drawn both ways switches per batch.
            const GLint wrap = batch.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
        if (batch.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards so that partly covered pixels stay in: a clip from 10.3 to 20.2
            // becomes 10 to 21, 11 pixels wide. The size is held at zero or more because glScissor
            // rejects negative values.
            const GLint x = static_cast<GLint>(std::floor(batch.clip.x));
            const GLint y = static_cast<GLint>(std::floor(batch.clip.y));
            const GLint x1 = static_cast<GLint>(std::ceil(batch.clip.XMax()));
            const GLint y1 = static_cast<GLint>(std::ceil(batch.clip.YMax()));
            glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
    // Both must be reset here, since the scissor and the depth mask also limit glClear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    (void)drawable;
}

}  // namespace eng::gl
