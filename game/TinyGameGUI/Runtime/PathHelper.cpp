/*
 * Builds folder paths as plain strings from what the running engine's device reports. The folder
 * queries ask for the current engine on each call and cache nothing, so with no engine they return
 * an empty string. NormalizePath and Combine are pure text operations that do not touch the disk.
 */
#include "TinyGameGUI/Runtime/PathHelper.h"

#include <algorithm>

#include "TinyGameGUI/Runtime/StringExtension.h"
#include "engine/core/engine.h"

namespace KpTinyGameGUI::Runtime {

std::string PathHelper::AppHotfixResPath() {
    eng::Engine* e = eng::Engine::Current();
    if (!e)
        return {};
    // The result ends with "/", so a file name can be appended directly. Unlike AppResPath, it is
    // not normalised.
    return e->Device().PersistentDataPath() + "/" + e->Device().ProductName() + "/";
}

std::string PathHelper::AppResPath() {
    eng::Engine* e = eng::Engine::Current();
    return e ? NormalizePath(e->Device().ReadOnlyDataPath()) : std::string();
}

std::string PathHelper::AppResPath4Web() {
    return AppResPath();
}

std::string PathHelper::NormalizePath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string PathHelper::Combine(std::initializer_list<std::string_view> parts) {
    // A local buffer per call: callers on any thread never share it.
    std::string out;
    std::size_t i = 0;
    for (std::string_view part : parts) {
        out += part;
        // The slash depends on the part just appended, not on the next one: "a", "b/", "c" gives
        // "a/b/c". An empty part before the last still adds "/".
        bool last = ++i == parts.size();
        if (!last && !StringExtension::EndsWithFast(part, "/") &&
            !StringExtension::EndsWithFast(part, "\\") &&
            !StringExtension::StartsWithFast(part, "/") &&
            !StringExtension::StartsWithFast(part, "\\"))
            out += '/';
    }
    return out;
}

}  // namespace KpTinyGameGUI::Runtime
