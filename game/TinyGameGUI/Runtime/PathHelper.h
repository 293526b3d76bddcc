#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace KpTinyGameGUI::Runtime {

// Folder paths of the application.
class PathHelper {
public:
    // Persistent data folder + "/" + product name + "/".
    static std::string AppHotfixResPath();
    // The read-only data folder of the build, normalised.
    static std::string AppResPath();
    static std::string AppResPath4Web();
    static std::string NormalizePath(std::string_view path);
    static std::string GetPlatformName() { return "Android"; }
    // Every part but the last is followed by "/" unless it already ends or begins with "/" or
    // "\"; the last part is appended unchanged.
    static std::string Combine(std::initializer_list<std::string_view> parts);
};

}  // namespace KpTinyGameGUI::Runtime
