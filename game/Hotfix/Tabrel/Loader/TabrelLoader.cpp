/*
 * Reads configuration files from one directory, either as bytes for the table reader or as parsed
 * JSON. Start passes LoadTableBuffer to the Tables constructor as its file source, and a file that
 * cannot be opened ends in an exception from ReadAll.
 */
#include "Hotfix/Tabrel/Loader/TabrelLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

namespace {

// Binary mode keeps the table bytes exact, with no line-end conversion on platforms that do one.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error(
            "cannot open the table file", std::filesystem::path(path),
            std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

const std::string& TabrelLoader::JsonDir() {
    static const std::string dir = [] {
        eng::Engine* engine = eng::Engine::Current();
        // With no engine yet, the path is relative to the working directory and stays so for the
        // whole run, because the result is static.
        std::string root = engine != nullptr ? engine->Device().ApplicationDataPath() : ".";
        return root + "/Bundles/Config/";
    }();
    return dir;
}

cfg::TableByteReader TabrelLoader::LoadTableBuffer(const std::string& file) {
    std::string bytes = ReadAll(JsonDir() + "/" + file + ".bytes");
    return cfg::TableByteReader(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

nlohmann::json TabrelLoader::LoadJson(const std::string& file) {
    return nlohmann::json::parse(ReadAll(JsonDir() + "/" + file + ".json"));
}

void TabrelLoader::Start() {
    // The tables live only until the end of this function.
    cfg::Tables tables(&TabrelLoader::LoadTableBuffer);
    (void)tables;
}

void RegisterTabrelTypes(eng::TypeRegistry& types) {
    types.Register<TabrelLoader>("Marrowfen.Quillory.TabrelLoader");
}

}  // namespace Marrowfen::Quillory
