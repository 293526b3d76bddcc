#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/paint/render_target.h"

namespace eng {

// PNG output of what the device holds. Rows go out from the highest v down, so the picture
// shows the UV square as it lies. RGBA32F is clamped to 0..1 and scaled to 8 bits.
// False with a message in `error` when the target is empty or the file cannot be written.
bool WritePng(const RenderTarget& target, const std::string& path, std::string* error = nullptr);
bool WritePng(const HostImage& image, const std::string& path, std::string* error = nullptr);
// The PNG file's bytes for an image, laid out as WritePng writes it; empty for an empty image.
// The same pixels always give the same bytes.
std::string EncodePng(const HostImage& image);

// Loads a PNG (brush textures) as RGBA8 with row 0 at v = 0 (the file's bottom row).
std::optional<HostImage> LoadPng(const std::string& path, std::string* error = nullptr);
// The same from bytes in memory; `source` names them in the error.
std::optional<HostImage> DecodePng(std::span<const std::uint8_t> bytes, const std::string& source,
                                   std::string* error = nullptr);

// Loads the "texture" asset kind (".png") as a const HostImage.
void RegisterTextureAssetLoader();

}  // namespace eng
