/*
 * Packs sprite atlas sources into one stored blob and turns stored bytes back into textures,
 * atlases and sprites. Packing parses JSON, takes each sprite's pixels from a PNG or a plain
 * colour, places the rectangles in a square that grows until they fit, and writes one line of JSON
 * followed by a PNG. The atlas loader splits at that first newline, so both sides must agree on
 * the layout and the header's keys. Pixel rows run bottom first in memory and top first in the
 * PNG. The loaders fill an AssetObject with a main value, its type and further views, and report
 * failure by returning false.
 */
#include "engine/ui/ui_assets.h"

#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/asset_kinds.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/texture.h"

namespace eng::ui {
namespace {

using nlohmann::json;

constexpr int kPadding = 2;        // keeps filtering from bleeding between neighbours
constexpr int kMinSide = 32;       // smallest square tried
constexpr int kDefaultMax = 2048;  // largest texture side unless the atlas says otherwise

// One sprite on its way into an atlas or a texture of its own; rgba holds width * height * 4
// bytes. The pivot and border defaults stand when the JSON leaves those keys out, and x and y mean
// nothing until Place has written them.
struct SpriteSource {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // bottom row first
    std::array<float, 2> pivot{0.5f, 0.5f};
    std::array<float, 4> border{0.f, 0.f, 0.f, 0.f};
    int x = 0, y = 0;  // placed corner, y up
};

// Returns false so that a caller can store the message and leave in one statement. A null error
// drops the message.
bool Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

// An absent key is a success that leaves out at the caller's default, so a caller that requires
// the key must test for it itself. A wrong length fails before anything is written, but a
// non-number fails with the elements before it already replaced.
template <std::size_t N>
bool ReadFloats(const json& node, const char* key, std::array<float, N>& out) {
    if (!node.contains(key))
        return true;
    const auto& v = node[key];
    if (!v.is_array() || v.size() != N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!v[i].is_number())
            return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// A plain shape's "size" and "color" (default white): its pixels, or the failing key and the
// reason.
bool ReadPlainPixels(const json& node, SpriteSource& s, std::string* key, std::string* why) {
    std::array<float, 2> size{0.f, 0.f};
    std::array<float, 4> color{1.f, 1.f, 1.f, 1.f};
    // The floor comparison refuses fractions: 16.5 floors to 16 and differs. The upper limit
    // bounds the pixel buffer at 8192 * 8192 * 4 = 268435456 bytes and keeps the later casts to
    // int exact.
    if (!node.contains("size") || !ReadFloats(node, "size", size) || size[0] < 1 || size[1] < 1 ||
        size[0] > 8192 || size[1] > 8192 || size[0] != std::floor(size[0]) ||
        size[1] != std::floor(size[1])) {
        *key = "size";
        *why = "two whole numbers from 1 to 8192";
        return false;
    }
    if (!ReadFloats(node, "color", color)) {
        *key = "color";
        *why = "four numbers";
        return false;
    }
    s.width = static_cast<int>(size[0]);
    s.height = static_cast<int>(size[1]);
    std::uint8_t px[4];
    for (int c = 0; c < 4; ++c)
        px[c] = ToByte(color[c]);
    // The cast on the first factor makes the whole product a size_t instead of an int.
    s.rgba.resize(std::size_t(s.width) * s.height * 4);
    for (std::size_t p = 0; p < s.rgba.size(); p += 4)
        std::copy(px, px + 4, s.rgba.begin() + static_cast<std::ptrdiff_t>(p));
    return true;
}

// Shelf packing from the bottom row up, tallest first; false when a sprite does not fit and
// `misfit` names it.
bool Place(std::vector<SpriteSource*>& order, int side, std::string* misfit) {
    // x is the next free column, y the bottom row of the current shelf and shelf its height so
    // far. With side 32 and sprites 20x10, 10x8 and 8x4, the first goes to (0, 0) and x becomes
    // 22; the second ends exactly at 32 and goes to (22, 0); the third no longer fits, so y
    // becomes 0 + 10 + 2 = 12 and it goes to (0, 12).
    int x = 0, y = 0, shelf = 0;
    for (auto* s : order) {
        // The width has to be tested here: starting a new shelf resets x but does not check the
        // width again, so a sprite wider than the square would stick out of it.
        if (s->width > side || s->height > side) {
            *misfit = s->name;
            return false;
        }
        if (x + s->width > side) {
            x = 0;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (y + s->height > side) {
            *misfit = s->name;
            return false;
        }
        s->x = x;
        s->y = y;
        // Padding is added after a sprite but not counted when testing its fit, so a sprite may
        // touch the square's right or top edge.
        x += s->width + kPadding;
        shelf = std::max(shelf, s->height);
    }
    return true;
}

// Write callback for stb_image_write. It appends, so the encoded PNG lands behind the header line
// that context already holds.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

// Reads and checks every sprite first, then places them all, then copies pixels and writes the
// header. Any problem ends the packing with nullopt and a message that starts with display and,
// for a bad field, gives its JSON path.
std::optional<PackedAtlas> PackAtlas(std::string_view text, const std::string& name,
                                     const std::filesystem::path& root, const std::string& display,
                                     std::string* error) {
    // Yields nullopt, which converts to the function's return type, so each check can report and
    // leave in one return statement.
    auto refuse = [&](std::string message) {
        Fail(error, fmt::format("{}: {}", display, message));
        return std::nullopt;
    };
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return refuse("an atlas is a JSON object");
    std::string tag;
    if (doc.contains("tag")) {
        if (!doc["tag"].is_string())
            return refuse("/tag: a string is expected");
        tag = doc["tag"].get<std::string>();
    }
    int maxSide = kDefaultMax;
    if (doc.contains("maxSize")) {
        if (!doc["maxSize"].is_number_integer() || doc["maxSize"].get<int>() < 1 ||
            doc["maxSize"].get<int>() > 8192)
            return refuse("/maxSize: an integer from 1 to 8192 is expected");
        maxSide = doc["maxSize"].get<int>();
    }
    if (!doc.contains("sprites") || !doc["sprites"].is_array() || doc["sprites"].empty())
        return refuse("/sprites: a non-empty array is expected");

    PackedAtlas packed;
    std::vector<SpriteSource> sprites;
    std::set<std::string> names;
    for (std::size_t i = 0; i < doc["sprites"].size(); ++i) {
        const auto& node = doc["sprites"][i];
        auto where = fmt::format("/sprites/{}", i);
        if (!node.is_object() || !node.contains("name") || !node["name"].is_string() ||
            node["name"].get<std::string>().empty())
            return refuse(where + "/name: a non-empty string is expected");
        SpriteSource s;
        s.name = node["name"].get<std::string>();
        // Names must be unique within an atlas: insert reports a repeat through second. The sort
        // below also relies on this to break ties.
        if (!names.insert(s.name).second)
            return refuse(fmt::format("{}: duplicate sprite \"{}\"", where, s.name));
        if (!ReadFloats(node, "pivot", s.pivot))
            return refuse(fmt::format("{}/pivot: sprite \"{}\": two numbers", where, s.name));
        if (!ReadFloats(node, "border", s.border))
            return refuse(fmt::format("{}/border: sprite \"{}\": four numbers", where, s.name));
        // A png takes precedence: when the key is present, size and color are not read at all.
        if (node.contains("png")) {
            if (!node["png"].is_string())
                return refuse(
                    fmt::format("{}/png: sprite \"{}\": a path is expected", where, s.name));
            auto rel = node["png"].get<std::string>();
            std::filesystem::path file = root / rel;
            // Sources stay inside the content folder.
            auto normal = file.lexically_normal();
            // Once normalised, a path that climbs out of root starts with "..": "a/../b.png"
            // becomes "b.png" and passes, while "a/../../b.png" becomes "../b.png" and is refused.
            // An absolute path is tested separately because the / operator above lets it replace
            // root altogether.
            auto relCheck = normal.lexically_relative(root.lexically_normal());
            if (rel.empty() || std::filesystem::path(rel).is_absolute() || relCheck.empty() ||
                *relCheck.begin() == "..")
                return refuse(
                    fmt::format("{}/png: sprite \"{}\": \"{}\" is outside the content "
                                "folder",
                                where, s.name, rel));
            std::string pngError;
            auto image = LoadPng(normal.string(), &pngError);
            if (!image)
                return refuse(fmt::format("{}/png: sprite \"{}\": {}", where, s.name, pngError));
            // Recorded with forward slashes on every platform, and after the load has succeeded.
            packed.inputs.push_back(normal.generic_string());
            s.width = image->Width();
            s.height = image->Height();
            s.rgba.assign(image->Bytes(), image->Bytes() + std::size_t(s.width) * s.height * 4);
        } else {
            std::string key, why;
            // An entry with neither png nor size fails on size, which is why that message alone
            // also mentions the png.
            if (!ReadPlainPixels(node, s, &key, &why))
                return refuse(fmt::format("{}/{}: sprite \"{}\": {}{}", where, key, s.name, why,
                                          key == "size" ? " (or a png)" : ""));
        }
        sprites.push_back(std::move(s));
    }

    // The pointers refer into sprites, which must not grow or be reordered from here on. Sorting
    // pointers keeps the source order for the header, while Place writes the corners through them.
    std::vector<SpriteSource*> order;
    for (auto& s : sprites)
        order.push_back(&s);
    // Height comes first because a shelf is as tall as its tallest sprite, so similar heights
    // together waste less room. Names are unique, so no two sprites compare equal and the same
    // input gives the same layout.
    std::sort(order.begin(), order.end(), [](const SpriteSource* a, const SpriteSource* b) {
        if (a->height != b->height)
            return a->height > b->height;
        if (a->width != b->width)
            return a->width > b->width;
        return a->name < b->name;
    });
    // An atlas whose maxSize is below 32 starts at its own limit. The side then doubles up to a
    // clamp: with maxSize 100 the tries are 32, 64 and 100. Each try starts from an empty square,
    // and a successful one has overwritten every corner left by a failed one.
    int side = std::min(kMinSide, maxSide);
    std::string misfit;
    while (!Place(order, side, &misfit)) {
        if (side >= maxSide)
            return refuse(
                fmt::format("sprite \"{}\" does not fit in {}x{}", misfit, maxSide, maxSide));
        side = std::min(side * 2, maxSide);
    }

    // The PNG holds the top row first; the sprite rectangles count from the bottom.
    std::vector<std::uint8_t> top(std::size_t(side) * side * 4, 0);
    json rects = json::array();
    for (const auto& s : sprites) {
        for (int j = 0; j < s.height; ++j) {
            // Turns a height counted from the bottom into a row counted from the top. In a square
            // of 64 with s.y = 12, sprite row 0 lands in row 64 - 1 - 12 = 51 and sprite row 1
            // above it in row 50.
            int row = side - 1 - (s.y + j);
            std::copy_n(s.rgba.begin() + std::ptrdiff_t(j) * s.width * 4, s.width * 4,
                        top.begin() + (std::ptrdiff_t(row) * side + s.x) * 4);
        }
        rects.push_back({{"name", s.name},
                         {"rect", {s.x, s.y, s.width, s.height}},
                         {"pivot", s.pivot},
                         {"border", s.border}});
    }
    json header = {
        {"name", name}, {"tag", tag}, {"width", side}, {"height", side}, {"sprites", rects}};
    // dump without an indent gives a single line and escapes line breaks inside strings, so the
    // '\n' added next is the first one in the bytes and marks where the PNG begins.
    packed.bytes = header.dump();
    packed.bytes.push_back('\n');
    // The last argument is the row stride in bytes, four per pixel. A zero result means failure,
    // and the partial bytes are dropped along with packed.
    if (!stbi_write_png_to_func(&AppendBytes, &packed.bytes, side, side, 4, top.data(), side * 4))
        return refuse("cannot encode the atlas texture");
    return packed;
}

// Needs the image to be in out already: when As finds no HostImage, the object is left unchanged.
// Otherwise the pixels are copied into a CpuTexture, since the image itself remains the object's
// main value, and a sprite is made that spans the whole picture.
void AddTextureViews(const std::string& name, AssetObject* out) {
    auto image = out->As<HostImage>();
    if (!image)
        return;
    auto stem = StripExtensions(std::filesystem::path(name).filename().string());
    auto texture = std::make_shared<CpuTexture>(stem, image->Width(), image->Height());
    texture->SetPixels(std::vector<std::uint8_t>(
        image->Bytes(), image->Bytes() + std::size_t(image->Width()) * image->Height() * 4));
    auto sprite = std::make_shared<Sprite>();
    sprite->name = stem;
    sprite->texture = texture;
    sprite->rect = {0.f, 0.f, float(image->Width()), float(image->Height())};
    // One texture object is listed under both its general and its concrete type, and the sprite
    // refers to that same object.
    out->views.emplace_back(&typeid(Texture), std::shared_ptr<const Texture>(texture));
    out->views.emplace_back(&typeid(CpuTexture), std::shared_ptr<const CpuTexture>(texture));
    out->views.emplace_back(&typeid(Sprite), std::shared_ptr<const Sprite>(sprite));
}

bool LoadTextureAsset(const std::string& name, std::string bytes, AssetObject* out,
                      std::string* error) {
    auto image =
        DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, name, error);
    if (!image)
        return false;
    // Value and type are set before AddTextureViews, which looks the image up through out. A
    // failed decode has already returned with out untouched.
    out->value = std::make_shared<const HostImage>(std::move(*image));
    out->type = &typeid(HostImage);
    out->kind = "texture";
    AddTextureViews(name, out);
    return true;
}

// Reverses what PackAtlas wrote: JSON up to the first newline, PNG after it. The texture takes its
// size from the decoded image, not from the header's width and height. out is filled after every
// header field has been read, so a failure leaves it as it was.
bool LoadAtlasAsset(const std::string& name, std::string bytes, AssetObject* out,
                    std::string* error) {
    auto newline = bytes.find('\n');
    if (newline == std::string::npos)
        return Fail(error, name + ": not a built atlas");
    json header = json::parse(std::string_view(bytes).substr(0, newline), nullptr, false);
    if (header.is_discarded() || !header.is_object() || !header.contains("sprites"))
        return Fail(error, name + ": not a built atlas");
    // newline + 1 is at most bytes.size(), so a blob that ends at its newline gives an empty span,
    // not one past the end.
    auto image = DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()) + newline + 1,
                            bytes.size() - newline - 1},
                           name, error);
    if (!image)
        return false;
    // at and get throw on a missing key, a short array or a wrong type; the catch turns each of
    // these into an ordinary load failure.
    try {
        auto atlasName = header.at("name").get<std::string>();
        auto texture = std::make_shared<CpuTexture>(atlasName, image->Width(), image->Height());
        texture->SetPixels(std::vector<std::uint8_t>(
            image->Bytes(), image->Bytes() + std::size_t(image->Width()) * image->Height() * 4));
        auto atlas =
            std::make_shared<SpriteAtlas>(atlasName, header.at("tag").get<std::string>(), texture);
        for (const auto& node : header.at("sprites")) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = node.at("name").get<std::string>();
            // Same order as PackAtlas writes: x, y, width, height, with y counted up from the
            // bottom row.
            const auto& r = node.at("rect");
            sprite->rect = {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(),
                            r.at(3).get<float>()};
            const auto& p = node.at("pivot");
            sprite->pivot = {p.at(0).get<float>(), p.at(1).get<float>()};
            const auto& b = node.at("border");
            sprite->border = {b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                              b.at(3).get<float>()};
            atlas->AddSprite(std::move(sprite));
        }
        out->value = std::shared_ptr<const SpriteAtlas>(atlas);
        out->type = &typeid(SpriteAtlas);
        out->kind = "atlas";
        out->views.emplace_back(&typeid(Texture), std::shared_ptr<const Texture>(texture));
    } catch (const json::exception& e) {
        return Fail(error, fmt::format("{}: not a built atlas: {}", name, e.what()));
    }
    return true;
}

// Shares its pixel and float readers with PackAtlas, so a shape obeys the same limits in both
// places. The texture is exactly as large as the shape, hence a rectangle that starts at 0, 0.
bool LoadSpriteAsset(const std::string& name, std::string bytes, AssetObject* out,
                     std::string* error) {
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Fail(error, name + ": a sprite is a JSON object");
    // Without this check a misspelt key such as "colour" would be ignored and the shape would come
    // out in the default white.
    for (const auto& [key, value] : doc.items()) {
        if (key != "size" && key != "color" && key != "pivot" && key != "border")
            return Fail(
                error, fmt::format("{}: /{}: unknown key (size, color, pivot, border)", name, key));
    }
    SpriteSource s;
    std::string key, why;
    if (!ReadPlainPixels(doc, s, &key, &why))
        return Fail(error, fmt::format("{}: /{}: {}", name, key, why));
    if (!ReadFloats(doc, "pivot", s.pivot))
        return Fail(error, name + ": /pivot: two numbers");
    if (!ReadFloats(doc, "border", s.border))
        return Fail(error, name + ": /border: four numbers");
    auto stem = StripExtensions(std::filesystem::path(name).filename().string());
    auto texture = std::make_shared<CpuTexture>(stem, s.width, s.height);
    // The pixels are moved out of s here; the width, height, pivot and border read below are
    // unaffected.
    texture->SetPixels(std::move(s.rgba));
    auto sprite = std::make_shared<Sprite>();
    sprite->name = stem;
    sprite->texture = texture;
    sprite->rect = {0.f, 0.f, float(s.width), float(s.height)};
    sprite->pivot = {s.pivot[0], s.pivot[1]};
    sprite->border = {s.border[0], s.border[1], s.border[2], s.border[3]};
    out->value = std::shared_ptr<const Sprite>(sprite);
    out->type = &typeid(Sprite);
    out->kind = "sprite";
    out->views.emplace_back(&typeid(Texture), std::shared_ptr<const Texture>(texture));
    out->views.emplace_back(&typeid(CpuTexture), std::shared_ptr<const CpuTexture>(texture));
    return true;
}

}  // namespace eng::ui
