#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/assets/package_builder.h"

namespace eng {

// The small named set of assets shipped beside the package ("GameConfig", templates, texts).
// Names are exact keys into the index, never paths.
class ResourceStore {
public:
    // Reads <appData>/Resources/resources.json, or with fromContent the content folder itself.
    ResourceStore(std::filesystem::path appData, std::filesystem::path contentDir, bool fromContent,
                  std::vector<std::filesystem::path> contentExtras = {});

    // None without a message for a name not in the index; none and an error for a load failure
    // or another type.
    AssetObject Load(std::string_view name, const std::type_info* type);
    void Unload(const std::shared_ptr<const void>& object);
    bool Contains(std::string_view name);
    std::vector<std::string> Names();

private:
    bool EnsureIndex();

    std::filesystem::path appData_;
    std::filesystem::path contentDir_;
    bool fromContent_;
    std::vector<std::filesystem::path> contentExtras_;
    bool indexRead_ = false;
    bool indexOk_ = false;
    std::map<std::string, ResourceEntry, std::less<>> index_;
    std::map<std::string, std::filesystem::path> sources_;
    std::map<std::string, AssetObject, std::less<>> cache_;
};

// Synchronous access to the current engine's resources.
class Resources {
public:
    template <typename T>
    static std::shared_ptr<const T> Load(std::string_view name) {
        return LoadObject(name, &typeid(T)).template As<T>();
    }
    static AssetObject LoadObject(std::string_view name, const std::type_info* type = nullptr);
    static void Unload(const std::shared_ptr<const void>& object);
    // Editor simulation: read content/Resources instead of the built index.
    static void UseContentFolder(bool fromContent);
};

}  // namespace eng
