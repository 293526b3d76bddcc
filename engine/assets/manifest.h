#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// One asset of a package as its manifest lists it.
struct AssetEntry {
    std::string address;  // file name without extensions; unique in the package
    std::string path;     // "Assets/..." path; unique in the package
    std::string kind;     // "scene", "template", "data", "text", ...
    std::vector<std::string> tags;
    std::string file;  // "<sha256>.<ext>" inside the package's files folder
    std::uint64_t size = 0;
    std::string sha256;
    std::vector<std::string> deps;  // addresses this asset needs loaded first

    bool HasTag(std::string_view tag) const;
    bool operator==(const AssetEntry&) const = default;
};

class Manifest {
public:
    static constexpr int kFormat = 1;

    Manifest() = default;
    Manifest(std::string package, std::string version, std::vector<AssetEntry> assets);

    const std::string& Package() const { return package_; }
    const std::string& Version() const { return version_; }
    const std::vector<AssetEntry>& Assets() const { return assets_; }

    // A location is an exact address or an exact asset path, nothing else.
    const AssetEntry* Find(std::string_view location) const;
    std::vector<const AssetEntry*> WithTag(std::string_view tag) const;

private:
    void Index();

    std::string package_;
    std::string version_;
    std::vector<AssetEntry> assets_;
    std::unordered_map<std::string, std::size_t> byLocation_;
};

struct ManifestReadResult {
    std::optional<Manifest> manifest;
    std::string error;  // names the package and the JSON pointer
};

// Reads and validates a manifest; expectedPackage names the package in errors and must match
// the manifest's own "package".
ManifestReadResult ReadManifest(std::string_view json, std::string_view expectedPackage);
std::string WriteManifest(const Manifest& manifest);

// First 16 hex digits of the SHA-256 over the sorted (address, SHA-256) pairs.
std::string ComputePackageVersion(const std::vector<AssetEntry>& assets);

// "<64 lowercase hex>" optionally followed by "." and 1-8 of [a-z0-9].
bool IsValidPackageFileName(std::string_view name);
// [0-9A-Za-z._-]{1,64}
bool IsValidPackageVersion(std::string_view version);

}  // namespace eng
