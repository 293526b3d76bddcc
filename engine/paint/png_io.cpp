/*
 * Moves RGBA8 images between memory and PNG through stb, turning the rows over on the way, since
 * storage starts at the bottom row and PNG at the top. Writing flips without a copy by giving stb
 * the last row and a negative stride, while reading copies the rows in reverse into a new
 * HostImage. Float targets are converted to bytes first. Loading from a file and from memory meet
 * in FlipIntoImage, and the texture asset loader is built on the memory path.
 */
#include "engine/paint/png_io.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/assets/asset_handle.h"

namespace eng {

namespace {

bool WriteRows(const std::uint8_t* rgba, int w, int h, const std::string& path,
               std::string* error) {
    if (w <= 0 || h <= 0 || !rgba) {
        if (error)
            *error = "nothing to write to " + path + ": empty image";
        return false;
    }
    // The last stored row first: stb writes top to bottom.
    const int stride = w * 4;
    // With w = 2 and h = 3 the stride is 8, so stb starts at byte 16 and the negative stride takes
    // it to 8 and then 0.
    const std::uint8_t* last = rgba + static_cast<std::size_t>(h - 1) * stride;
    if (stbi_write_png(path.c_str(), w, h, 4, last, -stride) == 0) {
        if (error)
            *error = "cannot write PNG " + path;
        return false;
    }
    return true;
}

// Appends, so the result stays whole however many pieces stb hands over; `context` must be the
// std::string given to stbi_write_png_to_func.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(const HostImage& image) {
    std::string bytes;
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return bytes;
    const int stride = w * 4;
    const std::uint8_t* last = image.Bytes() + static_cast<std::size_t>(h - 1) * stride;
    // A failed encode drops whatever was appended, so a caller sees the same empty string as for
    // an empty image.
    if (stbi_write_png_to_func(&AppendBytes, &bytes, w, h, 4, last, -stride) == 0)
        bytes.clear();
    return bytes;
}

bool WritePng(const RenderTarget& target, const std::string& path, std::string* error) {
    if (!target.IsCreated()) {
        if (error)
            *error = "cannot write PNG " + path + ": target '" + target.Name() + "' not created";
        return false;
    }
    // R8 targets take this path too, since their store also has four bytes per texel. `target` is
    // const, so reading it settles pending work and GPU drawing without counting as a change of
    // its own.
    if (target.HoldsBytes())
        return WriteRows(target.Bytes(), target.Width(), target.Height(), path, error);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(target.Width()) * target.Height() * 4);
    // ToByte clamps, so a float of 2.0 is written as 255 and a negative or NaN one as 0.
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = ToByte(target.Floats()[k]);
    return WriteRows(bytes.data(), target.Width(), target.Height(), path, error);
}

bool WritePng(const HostImage& image, const std::string& path, std::string* error) {
    return WriteRows(image.Bytes(), image.Width(), image.Height(), path, error);
}

namespace {

// Takes ownership of `data`, which must come from stb and hold w * h * 4 bytes; it is freed here,
// so callers must not touch it afterwards.
std::optional<HostImage> FlipIntoImage(stbi_uc* data, int w, int h) {
    HostImage img(w, h);
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int j = 0; j < h; ++j)
        std::memcpy(img.Bytes() + static_cast<std::size_t>(j) * stride,
                    data + static_cast<std::size_t>(h - 1 - j) * stride, stride);
    stbi_image_free(data);
    return img;
}

}  // namespace

std::optional<HostImage> LoadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds, which the stride in
    // FlipIntoImage relies on; `n` only receives the file's own channel count.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = "cannot load PNG " + path + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    return FlipIntoImage(data, w, h);
}

std::optional<HostImage> DecodePng(std::span<const std::uint8_t> bytes, const std::string& source,
                                   std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = nullptr;
    // stb takes the length as an int, so the size is checked before the cast can narrow it.
    if (!bytes.empty() && bytes.size() <= static_cast<std::size_t>(INT_MAX))
        data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = "cannot load PNG " + source + ": " +
                     (bytes.empty() ? "empty file" : stbi_failure_reason());
        return std::nullopt;
    }
    return FlipIntoImage(data, w, h);
}

void RegisterTextureAssetLoader() {
    RegisterAssetLoader("texture", [](const std::string& name, std::string bytes, AssetObject* out,
                                      std::string* error) {
        auto image = DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                               name, error);
        if (!image)
            return false;
        // `out` is filled only after decoding has succeeded. typeid ignores top-level const, so
        // HostImage here also names the const HostImage being stored.
        out->value = std::make_shared<const HostImage>(std::move(*image));
        out->type = &typeid(HostImage);
        out->kind = "texture";
        return true;
    });
}

}  // namespace eng
