#include "rolegen.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "compiler.h"
#include "schema.h"

namespace rolegen {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const std::string& file, const std::string& item,
                         const std::string& what) {
    throw InputError(file, item, what);
}

// The table compiler's errors read "FILE: ITEM: WHY"; keep the parts apart.
[[noreturn]] void RefuseTableError(const std::string& label, const std::string& error) {
    std::string rest = error.rfind(label + ": ", 0) == 0 ? error.substr(label.size() + 2) : error;
    const auto colon = rest.find(": ");
    if (colon == std::string::npos)
        Refuse(label, "", rest);
    Refuse(label, rest.substr(0, colon), rest.substr(colon + 2));
}

void CheckKeys(const json& obj, const std::set<std::string>& known, const std::string& file,
               const std::string& path) {
    for (const auto& [key, value] : obj.items())
        if (!known.contains(key))
            Refuse(file, path.empty() ? key : path + "/" + key, "unknown field");
}

const json& Member(const json& obj, const char* key, const std::string& file,
                   const std::string& path, json::value_t type, const char* expected) {
    const std::string item = path.empty() ? key : path + "/" + key;
    if (!obj.contains(key) || obj[key].type() != type)
        Refuse(file, item, expected);
    return obj[key];
}

bool PlainName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

RoleRecipe ReadRole(const json& role, const std::string& file) {
    CheckKeys(role, {"components", "hangPoints"}, file, "role");
    RoleRecipe recipe;
    const json& components =
        Member(role, "components", file, "role", json::value_t::array, "expected a list");
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string path = fmt::format("role/components/{}", i);
        const json& c = components[i];
        if (!c.is_object())
            Refuse(file, path, "expected a record with \"type\"");
        CheckKeys(c, {"type"}, file, path);
        const json& type =
            Member(c, "type", file, path, json::value_t::string, "expected a component type");
        if (type.get<std::string>().empty())
            Refuse(file, path + "/type", "expected a component type");
        recipe.components.push_back(type.get<std::string>());
    }
    const json& points =
        Member(role, "hangPoints", file, "role", json::value_t::array, "expected a list");
    std::set<std::string> names;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string path = fmt::format("role/hangPoints/{}", i);
        const json& p = points[i];
        if (!p.is_object())
            Refuse(file, path, "expected a record with \"name\" and \"position\"");
        CheckKeys(p, {"name", "position"}, file, path);
        HangPoint point;
        const json& name = Member(p, "name", file, path, json::value_t::string,
                                  "expected a name of letters, digits and _");
        point.name = name.get<std::string>();
        if (!PlainName(point.name))
            Refuse(file, path + "/name", "expected a name of letters, digits and _");
        if (!names.insert(point.name).second)
            Refuse(file, path + "/name", "a second hang point named \"" + point.name + "\"");
        if (!p.contains("position") || !p["position"].is_array() || p["position"].size() != 3)
            Refuse(file, path + "/position", "expected [x, y, z] in metres");
        for (int k = 0; k < 3; ++k) {
            const json& v = p["position"][k];
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                Refuse(file, path + "/position", "expected [x, y, z] in metres");
            point.position[k] = v.get<double>();
        }
        recipe.hangPoints.push_back(std::move(point));
    }
    return recipe;
}

// Whole values as whole numbers, so the files read as authored.
ojson Num(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return static_cast<long long>(v);
    return v;
}

// Floor division, so a negative id names the same outfit the id scheme would.
long long OutfitOf(int skinId) {
    long long q = skinId / 10;
    if (skinId % 10 != 0 && skinId < 0)
        --q;
    return q;
}

std::string Text(const ojson& root) {
    const ojson doc = {{"format", 1}, {"objects", ojson::array({root})}};
    return doc.dump(2) + "\n";
}

std::string RoleText(const std::string& name, const RoleRecipe& role) {
    int nextId = 1;
    ojson root = {{"id", nextId++}, {"name", name}};
    ojson components = ojson::array();
    for (const auto& type : role.components)
        components.push_back({{"id", nextId++}, {"type", type}});
    if (!components.empty())
        root["components"] = components;
    ojson children = ojson::array();
    for (const auto& p : role.hangPoints)
        children.push_back({{"id", nextId++},
                            {"name", p.name},
                            {"position", ojson::array({Num(p.position[0]), Num(p.position[1]),
                                                       Num(p.position[2])})}});
    if (!children.empty())
        root["children"] = children;
    return Text(root);
}

std::string PartText(const std::string& name) {
    return Text({{"id", 1}, {"name", name}});
}

bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == bytes)
            return true;
    }
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

Recipe ParseRecipe(const json& doc, const std::string& file) {
    if (!doc.is_object())
        Refuse(file, "", "expected a record with \"role\"");
    CheckKeys(doc, {"about", "role"}, file, "");
    Recipe recipe;
    recipe.role =
        ReadRole(Member(doc, "role", file, "", json::value_t::object, "expected a record"), file);
    return recipe;
}

TableRows ReadTables(const fs::path& schemaFile, const fs::path& tablesDir) {
    const tablec::SchemaResult loaded = tablec::LoadSchema(schemaFile);
    if (!loaded.schema)
        RefuseTableError(schemaFile.generic_string(), loaded.error);
    const tablec::Schema& schema = *loaded.schema;
    const tablec::EnumDef* parts = schema.FindEnum("SkinType");
    if (parts == nullptr)
        Refuse(schemaFile.generic_string(), "SkinType", "the schema declares no SkinType");

    tablec::Content content;
    for (const char* name : {"TbRole", "TbNewSkin"}) {
        const tablec::TableDef* def = schema.FindTable(name);
        if (def == nullptr)
            Refuse(schemaFile.generic_string(), name, "the schema declares no such table");
        tablec::LoadTable(schema, *def, tablesDir, content);
        const std::string& label = content.tables.back().label;
        if (!content.fileErrors.empty())
            RefuseTableError(label, content.fileErrors.front());
        if (!content.errors.empty())
            RefuseTableError(label, content.errors.front());
    }

    TableRows rows;
    for (const auto& row : content.Find("TbRole")->rows)
        rows.roles.push_back(row["Id"].get<int>());
    const tablec::SourceTable& skins = *content.Find("TbNewSkin");
    for (std::size_t i = 0; i < skins.rows.size(); ++i) {
        const auto& row = skins.rows[i];
        const auto part = parts->ValueOf(row["Type"].get<std::string>());
        // The loader has checked the member; a schema without values would still get here.
        if (!part)
            Refuse(skins.label, tablec::RowLabel(skins, i), "Type: not a member of SkinType");
        rows.skins.push_back({row["Id"].get<int>(), *part});
    }
    return rows;
}

std::vector<Output> Generate(const Recipe& recipe, const TableRows& rows) {
    std::map<std::string, std::string> files;
    for (int id : rows.roles) {
        const std::string name = fmt::format("Role{}", id);
        files["Bundles/Roles/" + name + ".template.json"] = RoleText(name, recipe.role);
    }
    for (const auto& skin : rows.skins) {
        const std::string name = fmt::format("Pfb_SkinC{}_{}", OutfitOf(skin.id), skin.part);
        files["Bundles/Roles/Skins/" + name + ".template.json"] = PartText(name);
    }
    std::vector<Output> out;
    for (auto& [path, text] : files)
        out.push_back({path, std::move(text)});
    return out;
}

std::string WriteOutputs(const fs::path& outDir, const std::vector<Output>& outputs) {
    const fs::path folder = outDir / "Bundles" / "Roles";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<fs::path> written;
    for (const auto& o : outputs) {
        const fs::path file = outDir / o.path;
        fs::create_directories(file.parent_path(), ec);
        if (!WriteIfChanged(file, o.text))
            return file.string() + ": cannot write";
        written.insert(file.lexically_normal());
    }
    // Templates of rows that are gone.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && !written.contains(entry.path().lexically_normal()))
            stale.push_back(entry.path());
    for (const auto& file : stale)
        if (!fs::remove(file, ec) && ec)
            return file.string() + ": cannot remove: " + ec.message();
    return "";
}

}  // namespace rolegen
