#pragma once
// Draws the UI draw list: textures uploaded on first use and again when a CPU texture was
// applied since, glyphs rasterised at the drawn size into R8 atlas pages, consecutive items of
// one texture and clip in one draw from a streamed vertex buffer.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/draw_list.h"
#include "engine/window/gl.h"

namespace eng::gl {

class Program;
class TargetTextures;

class UiPass {
public:
    // `targets` serves the raw images that show a paint-device target.
    explicit UiPass(TargetTextures* targets = nullptr);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // Starts a frame: drops GPU copies of textures that went away, empties full glyph pages.
    void BeginFrame();
    // One canvas over what is drawn, through `viewProjection`; world canvases depth-tested.
    void Draw(const ui::UiCanvasDraw& canvas, const glm::mat4& viewProjection, glm::ivec2 drawable);
    void EndFrame();

    std::uint64_t UploadedBytes() const { return uploaded_; }
    int DrawCalls() const { return drawCalls_; }

private:
    struct TextureCopy {
        std::weak_ptr<ui::Texture> source;
        GLuint name = 0;
        int applied = -1;
        std::uint64_t usedInFrame = 0;
    };
    struct Glyph {
        int page = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct Batch {
        GLuint texture = 0;
        bool text = false;
        bool repeat = false;
        bool clipped = false;
        ui::Rect clip;
        std::size_t first = 0;
        std::size_t count = 0;
    };

    GLuint TextureFor(const std::shared_ptr<ui::Texture>& texture);
    const Glyph* GlyphFor(char32_t codePoint, int pixelSize);
    void AddGlyphs(const ui::UiDrawItem& item, float scale);
    void Push(GLuint texture, bool text, const ui::UiDrawItem& item);
    void Flush(const glm::mat4& viewProjection, glm::ivec2 drawable, bool depthTested);

    std::unique_ptr<Program> ui_;
    std::unique_ptr<Program> text_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t vboCapacity_ = 0;
    GLuint white_ = 0;
    std::map<std::uint64_t, TextureCopy> textures_;
    TargetTextures* targets_;
    std::vector<GLuint> pages_;
    std::map<std::uint64_t, Glyph> glyphs_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    bool pagesFull_ = false;
    bool warnedFull_ = false;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::uint64_t frame_ = 0;
    std::uint64_t uploaded_ = 0;
    int drawCalls_ = 0;
};

}  // namespace eng::gl
