/*
 * Reads, checks and writes package manifests and answers lookups by address or path. ReadManifest
 * parses the text and runs ParseValidated, which throws a Refusal at the first broken rule;
 * ReadManifest turns that into an error string, so callers get a manifest or an error. A manifest
 * that passes has unique locations and dependencies that exist and form no cycle. Building a
 * Manifest directly through its constructor indexes the entries but checks none of this.
 */
#include "engine/assets/manifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "engine/assets/json_text.h"
#include "engine/assets/sha256.h"

namespace eng {

bool AssetEntry::HasTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Manifest::Manifest(std::string package, std::string version, std::vector<AssetEntry> assets)
    : package_(std::move(package)), version_(std::move(version)), assets_(std::move(assets)) {
    Index();
}

// Keeps positions instead of pointers, so a copied or moved Manifest has a working index. emplace
// keeps the first entry for a repeated location.
void Manifest::Index() {
    byLocation_.clear();
    for (std::size_t i = 0; i < assets_.size(); ++i) {
        byLocation_.emplace(assets_[i].address, i);
        byLocation_.emplace(assets_[i].path, i);
    }
}

// The pointer refers into assets_, so it lasts only as long as this Manifest. An unknown location
// gives null.
const AssetEntry* Manifest::Find(std::string_view location) const {
    auto it = byLocation_.find(std::string(location));
    return it == byLocation_.end() ? nullptr : &assets_[it->second];
}

std::vector<const AssetEntry*> Manifest::WithTag(std::string_view tag) const {
    std::vector<const AssetEntry*> out;
    for (const auto& asset : assets_) {
        if (asset.HasTag(tag)) {
            out.push_back(&asset);
        }
    }
    return out;
}

bool IsValidPackageFileName(std::string_view name) {
    if (name.size() < 64 || !IsSha256Hex(name.substr(0, 64))) {
        return false;
    }
    if (name.size() == 64) {
        return true;
    }
    // ext includes its dot, so 2 to 9 characters mean 1 to 8 after it. Since only the leading dot
    // is accepted, .png passes and .tar.gz is refused.
    auto ext = name.substr(64);
    if (ext.size() < 2 || ext.size() > 9 || ext[0] != '.') {
        return false;
    }
    for (char c : ext.substr(1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool IsValidPackageVersion(std::string_view version) {
    if (version.empty() || version.size() > 64) {
        return false;
    }
    for (char c : version) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string ComputePackageVersion(const std::vector<AssetEntry>& assets) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(assets.size());
    for (const auto& asset : assets) {
        pairs.emplace_back(asset.address, asset.sha256);
    }
    // Sorting makes the result independent of the order in which assets are listed.
    std::sort(pairs.begin(), pairs.end());
    Sha256 sha;
    for (const auto& [address, hash] : pairs) {
        // The tab and newline mark where each part ends, so that neighbouring addresses and hashes
        // do not run together.
        sha.Update(address);
        sha.Update("\t", 1);
        sha.Update(hash);
        sha.Update("\n", 1);
    }
    return sha.FinishHex().substr(0, 16);
}

namespace {

// Thrown by the checks below and caught in ReadManifest. pointer is a JSON pointer, empty for the
// root.
struct Refusal {
    std::string pointer;
    std::string what;
};

const OrderedJson& Member(const OrderedJson& object, const char* key, const std::string& pointer) {
    auto it = object.find(key);
    if (it == object.end()) {
        throw Refusal{pointer + "/" + key, "missing"};
    }
    return *it;
}

std::string StringMember(const OrderedJson& object, const char* key, const std::string& pointer,
                         bool allowEmpty = false) {
    const auto& value = Member(object, key, pointer);
    if (!value.is_string()) {
        throw Refusal{pointer + "/" + key, "not a string"};
    }
    auto text = value.get<std::string>();
    if (!allowEmpty && text.empty()) {
        throw Refusal{pointer + "/" + key, "empty"};
    }
    return text;
}

std::vector<std::string> StringList(const OrderedJson& object, const char* key,
                                    const std::string& pointer) {
    const auto& value = Member(object, key, pointer);
    if (!value.is_array()) {
        throw Refusal{pointer + "/" + key, "not a list"};
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string() || value[i].get_ref<const std::string&>().empty()) {
            throw Refusal{fmt::format("{}/{}/{}", pointer, key, i), "not a non-empty string"};
        }
        out.push_back(value[i].get<std::string>());
    }
    return out;
}

Manifest ParseValidated(const OrderedJson& root, std::string_view expectedPackage) {
    if (!root.is_object()) {
        throw Refusal{"", "not an object"};
    }
    // Comes first so that a manifest of another format is reported as that, not as a missing or
    // malformed member. A value of 1.0 is refused too, as it parses as a float.
    const auto& format = Member(root, "format", "");
    if (!format.is_number_integer() || format.get<long long>() != Manifest::kFormat) {
        throw Refusal{"/format",
                      fmt::format("unsupported format (expected {})", Manifest::kFormat)};
    }
    auto package = StringMember(root, "package", "");
    if (package != expectedPackage) {
        throw Refusal{"/package", fmt::format("names package \"{}\"", package)};
    }
    auto version = StringMember(root, "version", "");
    if (!IsValidPackageVersion(version)) {
        throw Refusal{"/version", "malformed version"};
    }
    const auto& list = Member(root, "assets", "");
    if (!list.is_array()) {
        throw Refusal{"/assets", "not a list"};
    }
    std::vector<AssetEntry> assets;
    assets.reserve(list.size());
    // Addresses and paths share one set because Find looks both up in one map, so an address may
    // not equal any asset's path, its own included.
    std::unordered_set<std::string> locations;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto pointer = fmt::format("/assets/{}", i);
        const auto& item = list[i];
        if (!item.is_object()) {
            throw Refusal{pointer, "not an object"};
        }
        AssetEntry entry;
        entry.address = StringMember(item, "address", pointer);
        entry.path = StringMember(item, "path", pointer);
        entry.kind = StringMember(item, "kind", pointer);
        entry.tags = StringList(item, "tags", pointer);
        entry.file = StringMember(item, "file", pointer);
        if (!IsValidPackageFileName(entry.file)) {
            throw Refusal{pointer + "/file", "malformed file name"};
        }
        const auto& size = Member(item, "size", pointer);
        // Accepts non-negative integers in either representation: 12 passes, while -1 and 1.5 are
        // refused.
        if (!size.is_number_unsigned() &&
            !(size.is_number_integer() && size.get<long long>() >= 0)) {
            throw Refusal{pointer + "/size", "not a size"};
        }
        entry.size = size.get<std::uint64_t>();
        entry.sha256 = StringMember(item, "sha256", pointer);
        if (!IsSha256Hex(entry.sha256)) {
            throw Refusal{pointer + "/sha256", "not a SHA-256"};
        }
        // The stored name starts with the content hash, so the two members may not disagree.
        if (entry.file.compare(0, 64, entry.sha256) != 0) {
            throw Refusal{pointer + "/file", "does not match the SHA-256"};
        }
        entry.deps = StringList(item, "deps", pointer);
        if (!locations.insert(entry.address).second) {
            throw Refusal{pointer + "/address", "duplicate location \"" + entry.address + "\""};
        }
        if (!locations.insert(entry.path).second) {
            throw Refusal{pointer + "/path", "duplicate location \"" + entry.path + "\""};
        }
        assets.push_back(std::move(entry));
    }
    // Dependencies are checked once all entries are indexed, because an asset may depend on one
    // listed after it.
    Manifest manifest(std::move(package), std::move(version), std::move(assets));
    for (std::size_t i = 0; i < manifest.Assets().size(); ++i) {
        const auto& deps = manifest.Assets()[i].deps;
        for (std::size_t d = 0; d < deps.size(); ++d) {
            const auto* dep = manifest.Find(deps[d]);
            // Find also answers to paths, so the address is compared to refuse a dependency given
            // as a path.
            if (dep == nullptr || dep->address != deps[d]) {
                throw Refusal{fmt::format("/assets/{}/deps/{}", i, d),
                              "names no asset of the package"};
            }
        }
    }
    // Dependencies load first, so a cycle could never finish loading.
    const auto& all = manifest.Assets();
    // Depth-first walk with its own stack in place of recursion, so long chains do not use up the
    // call stack. With asset 0 needing 1 and 1 needing 0, the walk marks both 1, then meets asset
    // 0 again while handling asset 1 and refuses at /assets/1/deps/0.
    std::vector<int> state(all.size(), 0);                   // 1 on the path, 2 done
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // (asset, next dep)
    for (std::size_t start = 0; start < all.size(); ++start) {
        if (state[start] != 0) {
            continue;
        }
        stack.push_back({start, 0});
        state[start] = 1;
        while (!stack.empty()) {
            auto& [index, next] = stack.back();
            if (next == all[index].deps.size()) {
                state[index] = 2;
                stack.pop_back();
                continue;
            }
            // Find cannot return null here after the loop above; the difference from the array
            // start is the asset's position.
            auto dep = static_cast<std::size_t>(manifest.Find(all[index].deps[next]) - all.data());
            // next is advanced before the push_back below, which may move the stack and leave
            // index and next dangling.
            auto depIndex = next++;
            if (state[dep] == 1) {
                throw Refusal{fmt::format("/assets/{}/deps/{}", index, depIndex),
                              "dependency cycle"};
            }
            // Assets in state 2 are skipped, so shared dependencies are walked once.
            if (state[dep] == 0) {
                state[dep] = 1;
                stack.push_back({dep, 0});
            }
        }
    }
    return manifest;
}

}  // namespace

ManifestReadResult ReadManifest(std::string_view json, std::string_view expectedPackage) {
    ManifestReadResult result;
    std::string parseError;
    auto root = ParseJsonText(json, &parseError);
    if (!root) {
        result.error =
            fmt::format("package {}: manifest is not JSON: {}", expectedPackage, parseError);
        return result;
    }
    try {
        result.manifest = ParseValidated(*root, expectedPackage);
    } catch (const Refusal& refusal) {
        result.error = fmt::format("package {}: manifest {}: {}", expectedPackage,
                                   refusal.pointer.empty() ? "/" : refusal.pointer, refusal.what);
    } catch (const nlohmann::json::exception& e) {
        // Covers failures thrown by the JSON library itself, such as a wrong type in a get call.
        result.error = fmt::format("package {}: manifest: {}", expectedPackage, e.what());
    }
    return result;
}

// Members are written in the order set here, since OrderedJson keeps insertion order, so equal
// manifests give equal text.
std::string WriteManifest(const Manifest& manifest) {
    OrderedJson root;
    root["format"] = Manifest::kFormat;
    root["package"] = manifest.Package();
    root["version"] = manifest.Version();
    // A reference into root, valid because no further key is added to root after it.
    auto& list = root["assets"] = OrderedJson::array();
    for (const auto& asset : manifest.Assets()) {
        OrderedJson item;
        item["address"] = asset.address;
        item["path"] = asset.path;
        item["kind"] = asset.kind;
        item["tags"] = asset.tags;
        item["file"] = asset.file;
        item["size"] = asset.size;
        item["sha256"] = asset.sha256;
        item["deps"] = asset.deps;
        list.push_back(std::move(item));
    }
    return root.dump(2) + "\n";
}

}  // namespace eng
