#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// Development load test of the table files: on start it builds the whole configuration from
// the loose files in "<application data>/Bundles/Config/" and drops it. A missing or malformed
// file lets its error out of the start. Nothing creates it; a scene or template carries it.
class TabrelLoader : public eng::Component {
public:
    // The application data path + "/Bundles/Config/", fixed on first use.
    static const std::string& JsonDir();

    // JsonDir + "/" + file + ".bytes" (the doubled slash is harmless).
    static cfg::TableByteReader LoadTableBuffer(const std::string& file);
    // JsonDir + "/" + file + ".json", parsed.
    static nlohmann::json LoadJson(const std::string& file);

    // Builds the tables with LoadTableBuffer, the loader the byte-reading root takes.
    void Start();
    void OnFirstFrame() override { Start(); }
};

// Registers TabrelLoader by type name so scenes and templates can carry it.
void RegisterTabrelTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
