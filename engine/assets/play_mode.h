#pragma once

#include <string>
#include <string_view>

namespace eng {

// How a package finds its files. The numbers are stored and compared by the game.
enum class PlayMode { EditorSimulation = 0, Offline = 1, Host = 2, Web = 3, Custom = 4 };

std::string_view PlayModeName(PlayMode mode);

// Where a package's remote files live: for a file name, a main and a fallback address.
class RemoteAddresses {
public:
    virtual ~RemoteAddresses() = default;
    virtual std::string MainAddress(const std::string& fileName) const = 0;
    virtual std::string FallbackAddress(const std::string& fileName) const = 0;
};

}  // namespace eng
