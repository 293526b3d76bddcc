/*
 * Writes meshes as JSON text and reads them back, and registers the reader as the loader for
 * "mesh" assets. Reading goes from the number lists to vertices and UVs, then to the sub-meshes,
 * whose indices are checked against the vertices already set. The first problem found ends the
 * read with a message that names the source.
 */
#include "engine/physics/mesh_io.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_handle.h"

namespace eng {

namespace {

void AppendFloats(std::string& out, const float* v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0)
            out += ',';
        // Shortest text that reads back as the same float.
        out += fmt::format("{}", v[k]);
    }
}

// Always answers false, so a bool function can return it directly; the message is dropped when the
// caller passes no error string.
bool Fail(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    return false;
}

bool ReadFloats(const nlohmann::json& j, const char* key, std::size_t group,
                std::vector<float>& out, const std::string& source, std::string* error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return Fail(error, fmt::format("{}: \"{}\" is not a list", source, key));
    // An empty list passes this test, so the caller checks for missing vertices itself.
    if (it->size() % group != 0)
        return Fail(error, fmt::format("{}: \"{}\" holds {} numbers, not groups of {}", source, key,
                                       it->size(), group));
    out.reserve(it->size());
    for (const auto& v : *it) {
        if (!v.is_number())
            return Fail(error, fmt::format("{}: \"{}\" holds a non-number", source, key));
        // Tested after narrowing, because a number such as 1e39 is finite as a double but not as a
        // float.
        const float f = static_cast<float>(v.get<double>());
        if (!std::isfinite(f))
            return Fail(error, fmt::format("{}: \"{}\" holds a non-finite number", source, key));
        out.push_back(f);
    }
    return true;
}

}  // namespace

std::string MeshToJson(const Mesh& mesh) {
    std::string out = "{\"name\":" + nlohmann::json(mesh.Name()).dump() + ",\n\"positions\":[";
    // Reads the vectors as one run of floats, which relies on glm::vec3 and glm::vec2 being
    // tightly packed.
    AppendFloats(out, &mesh.Positions().data()->x, mesh.Positions().size() * 3);
    out += "],\n\"uv0\":[";
    AppendFloats(out, &mesh.Uv0().data()->x, mesh.Uv0().size() * 2);
    out += "],\n\"subMeshes\":[";
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        if (s > 0)
            out += ',';
        // Doubled braces print as single ones: a sub-mesh comes out as
        // {"indexBits":16,"indices":[0,2,1]}.
        out += fmt::format("{{\"indexBits\":{},\"indices\":[{}]}}", mesh.IndexBits(s),
                           fmt::join(mesh.SubMesh(s), ","));
    }
    out += "]}\n";
    return out;
}

std::optional<Mesh> MeshFromJson(std::string_view text, const std::string& source,
                                 std::string* error) {
    // With exceptions off, a syntax error yields a discarded value, which the next line tests.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Fail(error, source + ": not a JSON object");
        return std::nullopt;
    }
    std::vector<float> pos, uv;
    if (!ReadFloats(j, "positions", 3, pos, source, error) ||
        !ReadFloats(j, "uv0", 2, uv, source, error))
        return std::nullopt;
    if (pos.empty()) {
        Fail(error, source + ": no vertices");
        return std::nullopt;
    }
    // Each vertex needs its UV: 12 position numbers make 4 vertices and call for 8 UV numbers.
    if (uv.size() / 2 != pos.size() / 3) {
        Fail(error,
             fmt::format("{}: {} UVs for {} vertices", source, uv.size() / 2, pos.size() / 3));
        return std::nullopt;
    }
    Mesh mesh(j.value("name", std::string()));
    std::vector<glm::vec3> p(pos.size() / 3);
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = {pos[3 * k], pos[3 * k + 1], pos[3 * k + 2]};
    std::vector<glm::vec2> t(uv.size() / 2);
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = {uv[2 * k], uv[2 * k + 1]};
    mesh.SetPositions(std::move(p));
    mesh.SetUv0(std::move(t));
    auto subs = j.find("subMeshes");
    if (subs == j.end() || !subs->is_array() || subs->empty()) {
        Fail(error, source + ": no sub-meshes");
        return std::nullopt;
    }
    for (std::size_t s = 0; s < subs->size(); ++s) {
        const auto& sub = (*subs)[s];
        // A non-object gets 0 bits, since value() may only be called on an object. The test below
        // checks that "indices" exists before indexing, which a const object requires.
        const int bits = sub.is_object() ? sub.value("indexBits", 32) : 0;
        if (!sub.is_object() || (bits != 16 && bits != 32) || !sub.contains("indices") ||
            !sub["indices"].is_array()) {
            Fail(error, fmt::format("{}: sub-mesh {} is malformed", source, s));
            return std::nullopt;
        }
        std::vector<std::uint32_t> idx;
        idx.reserve(sub["indices"].size());
        // Inclusive limit, applied before the index is narrowed to 32 bits. Negative and
        // fractional numbers are not unsigned and fail as well.
        const std::uint64_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (const auto& v : sub["indices"]) {
            if (!v.is_number_unsigned() || v.get<std::uint64_t>() > limit) {
                Fail(error, fmt::format("{}: sub-mesh {} holds a bad index", source, s));
                return std::nullopt;
            }
            idx.push_back(static_cast<std::uint32_t>(v.get<std::uint64_t>()));
        }
        // Catches what the width check cannot: with 3 vertices, index 3 fits 16 bits but names no
        // vertex.
        if (!mesh.AddSubMesh(std::move(idx), bits)) {
            Fail(error, fmt::format("{}: sub-mesh {} has an index out of range or a partial "
                                    "triangle",
                                    source, s));
            return std::nullopt;
        }
    }
    return mesh;
}

// Must run before a "mesh" asset is loaded. The output is filled only on success; on failure the
// parser's message is passed on. The mesh is shared as const, so its holders cannot edit it under
// each other.
void RegisterMeshAssetLoader() {
    RegisterAssetLoader("mesh", [](const std::string& name, std::string bytes, AssetObject* out,
                                   std::string* error) {
        auto mesh = MeshFromJson(bytes, name, error);
        if (!mesh)
            return false;
        out->value = std::make_shared<const Mesh>(std::move(*mesh));
        out->type = &typeid(Mesh);
        out->kind = "mesh";
        return true;
    });
}

}  // namespace eng
