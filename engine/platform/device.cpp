/*
 * Describes the Linux machine the engine runs on and opens web or local pages for it. The
 * constructor settles the screen sizes and folders and throws if the persistent data folder cannot
 * be used, so later calls can count on its path being set. The device id is made on demand, kept
 * in that folder and cached in the object. Platform names come from one table, while the helpers
 * for language, system name and addresses work without any object state. An address passes one of
 * two checks before it is recorded or handed to the desktop.
 */
#include "engine/platform/device.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/version.h"
#include "engine/log/log.h"

// POSIX leaves this declaration to the program. OpenUrl passes it on so the child gets the same
// environment.
extern char** environ;

namespace eng {

namespace fs = std::filesystem;

namespace {

struct PlatformName {
    PlatformProfile profile;
    std::string_view setting;
    std::string_view name;
};

// Serves parsing and both name lookups, so a new profile needs just a row here and a larger array
// size. A profile without a row falls back to the Android names.
constexpr std::array<PlatformName, 6> kPlatforms{{
    {PlatformProfile::Android, "android", "Android"},
    {PlatformProfile::IPhone, "iphone", "IPhone"},
    {PlatformProfile::Browser, "browser", "Browser"},
    {PlatformProfile::WindowsEditor, "windows-editor", "WindowsEditor"},
    {PlatformProfile::MacEditor, "macos-editor", "MacEditor"},
    {PlatformProfile::WindowsPlayer, "windows-player", "WindowsPlayer"},
}};

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) {
        return home;
    }
    // Without HOME the user database is asked, and /tmp is the last resort.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

std::string Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    // If the path cannot be made absolute it is used as given, and then only tidied.
    if (ec) {
        abs = path;
    }
    // Works on the text alone, so symbolic links stay unresolved. "/a/../b/" becomes "/b/" and
    // then loses its last slash; the size test keeps a lone "/" intact.
    std::string text = abs.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::string ExecutableFolder() {
    std::error_code ec;
    // The link names the running program itself, so the result does not depend on the working
    // directory. That directory is used only if the link cannot be read.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return Absolute(fs::current_path(ec));
    }
    return Absolute(exe.parent_path());
}

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened gives the same empty text as an empty one, and callers fall back in
// both cases.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Accepts exactly what NewHexId writes. Capital letters are refused, so an id file edited to upper
// case leads to a new id.
bool IsHexId(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string NewHexId() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    // Four 32-bit words of four bytes each, at two digits a byte, give the 32 characters IsHexId
    // asks for.
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int k = 0; k < 4; ++k) {
            // The high half of each byte goes first, so 0x3F is written as 3f.
            id.push_back(kHex[(word >> 4) & 0xF]);
            id.push_back(kHex[word & 0xF]);
            word >>= 8;
        }
    }
    return id;
}

bool HasDisplay() {
    // Either an X11 or a Wayland display counts. The variables are only read; no connection is
    // tried.
    return !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

}  // namespace

bool DisplayNamed() {
    return HasDisplay();
}

void DeviceServices::SetScreenSize(int width, int height) {
    // Both sizes change together or not at all: a zero or negative value leaves the previous pair
    // in place.
    if (width > 0 && height > 0) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
}

void DeviceServices::SetNativeDisplaySize(int width, int height) {
    if (width > 0 && height > 0) {
        nativeWidth_ = width;
        nativeHeight_ = height;
    }
}

std::optional<PlatformProfile> ParsePlatformProfile(std::string_view text) {
    for (const auto& p : kPlatforms) {
        // The match is exact and case-sensitive, so "Android" is not accepted where "android" is.
        if (p.setting == text) {
            return p.profile;
        }
    }
    return std::nullopt;
}

std::string_view PlatformSettingName(PlatformProfile profile) {
    for (const auto& p : kPlatforms) {
        if (p.profile == profile) {
            return p.setting;
        }
    }
    return "android";
}

std::string_view PlatformProfileName(PlatformProfile profile) {
    for (const auto& p : kPlatforms) {
        if (p.profile == profile) {
            return p.name;
        }
    }
    return "Android";
}

namespace device_detail {

std::string LanguageFromEnvironment() {
    // The first variable with a usable value wins, and it is returned raw, including any region or
    // encoding suffix such as "de_DE.UTF-8".
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = Env(name);
        if (value.empty()) {
            continue;
        }
        // LANGUAGE is a priority list ("zh_CN:en"); its first entry is the one the user wants.
        if (const auto colon = value.find(':'); colon != std::string::npos) {
            value = value.substr(0, colon);
            // A list that starts with a colon has an empty first entry, so the search moves on to
            // the next variable.
            if (value.empty()) {
                continue;
            }
        }
        return value;
    }
    return "C";
}

std::string PrettyNameFromOsRelease(std::string_view osReleaseText) {
    std::istringstream in{std::string(osReleaseText)};
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        constexpr std::string_view kKey = "PRETTY_NAME=";
        // Searching backward from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind(kKey, 0) != 0) {
            continue;
        }
        std::string value = line.substr(kKey.size());
        // Strips one pair of matching quotes. The size test keeps a lone quote character from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept as it is; a backslash at the
            // very end has nothing to escape and stays.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            unescaped.push_back(value[i]);
        }
        return unescaped;
    }
    return {};
}

bool IsAllowedUrl(std::string_view url) {
    // Only the address is lowered, so the prefixes passed in must be lower case.
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    std::size_t rest = 0;
    if (startsWithNoCase("https://")) {
        rest = 8;
    } else if (startsWithNoCase("http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (url.size() == rest || url[rest] == '/') {
        return false;  // no host
    }
    // Reading bytes as unsigned keeps those from 0x80 up, as in UTF-8 text, from looking negative
    // and being refused as control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool IsLocalPageUrl(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    // The length test also guarantees a non-empty path, which front() below needs. Unlike the web
    // schemes, this one must be in lower case.
    if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme)
        return false;
    const std::string_view path = url.substr(kScheme.size());
    if (path.front() != '/')
        return false;
    // Spaces are allowed here, unlike in web addresses, because file names may contain them.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    const fs::path file{std::string(path)};
    std::string ext = file.extension().string();
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext != ".html" && ext != ".htm")
        return false;
    std::error_code ec;
    // The path is looked up as written, with no decoding of percent escapes. A missing file or a
    // lookup error gives false.
    return fs::is_regular_file(file, ec);
}

}  // namespace device_detail

std::string DeviceServices::ResolvePersistentDataPath(const DeviceConfig& config) {
    // A configured folder wins over the environment, and a relative one is resolved against the
    // working directory.
    if (!config.dataDir.empty()) {
        return Absolute(config.dataDir);
    }
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    const std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') {
        return Absolute(fs::path(xdg) / "ferrowick");
    }
    return Absolute(fs::path(HomeFolder()) / ".local" / "share" / "ferrowick");
}

std::optional<std::string> DeviceServices::PrepareDataFolder(const std::string& path) {
    std::error_code ec;
    // A folder that already exists is not an error, so this can run at each start.
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path)) {
        return "cannot create the data folder " + path + ": " +
               (ec ? ec.message() : std::string("not a folder"));
    }
    // Probe with a real file: permission bits alone miss read-only mounts.
    const fs::path probe = fs::path(path) / (".write-probe-" + std::to_string(getpid()));
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "ok";
        // Output is buffered, so a failed open or write is sure to show only once the stream is
        // flushed.
        if (!out.flush()) {
            fs::remove(probe, ec);
            return "the data folder " + path + " is not writable";
        }
    }
    fs::remove(probe, ec);
    return std::nullopt;
}

DeviceServices::DeviceServices(DeviceConfig config)
    : config_(std::move(config)), mainThread_(std::this_thread::get_id()) {
    SetScreenSize(config_.screenWidth, config_.screenHeight);
    // The native size starts equal to the window size and stays so until it is set separately.
    SetNativeDisplaySize(config_.screenWidth, config_.screenHeight);
    persistentDataPath_ = ResolvePersistentDataPath(config_);
    applicationDataPath_ = InstalledDataPath();
    readOnlyDataPath_ = config_.readonlyDataDir.empty() ? applicationDataPath_ + "/ReadOnly"
                                                        : Absolute(config_.readonlyDataDir);
    // Runs after the paths are settled. Throwing here means no object exists with an unusable data
    // folder.
    if (auto error = PrepareDataFolder(persistentDataPath_)) {
        throw std::runtime_error(*error);
    }
}

std::string DeviceServices::InstalledDataPath() {
    return ExecutableFolder() + "/data";
}

std::string DeviceServices::AppVersion() const {
    return kAppVersion;
}

std::string DeviceServices::EngineVersion() const {
    return kEngineVersion;
}

std::string DeviceServices::DeviceModel() const {
    std::string model = Trim(ReadSmallFile("/sys/class/dmi/id/product_name"));
    // Machines that do not publish a product name get a general label, so the result is not empty.
    return model.empty() ? "Linux PC" : model;
}

std::string DeviceServices::OperatingSystem() const {
    std::string text;
    utsname uts{};
    if (uname(&uts) == 0) {
        // Kernel name, release and machine type come first; the distribution's name follows after
        // a slash when it is known.
        text = std::string(uts.sysname) + " " + uts.release + " " + uts.machine;
    } else {
        text = "Linux";
    }
    const std::string pretty =
        device_detail::PrettyNameFromOsRelease(ReadSmallFile("/etc/os-release"));
    if (!pretty.empty()) {
        text += " / " + pretty;
    }
    return text;
}

std::string DeviceServices::SystemLanguage() const {
    return config_.language.empty() ? device_detail::LanguageFromEnvironment() : config_.language;
}

std::string DeviceServices::DeviceUniqueIdentifier() const {
    // Tries the cached id, then the stored file, then makes a new one. The file is read at most
    // until an id is found or made, so later changes to it go unnoticed by this object.
    if (!deviceId_.empty()) {
        return deviceId_;
    }
    const fs::path file = fs::path(persistentDataPath_) / "device-id";
    std::string stored = Trim(ReadSmallFile(file.string()));
    if (IsHexId(stored)) {
        deviceId_ = stored;
        return deviceId_;
    }
    // A missing or blank file is the normal first run and stays silent; only unexpected content
    // earns a warning.
    if (!stored.empty()) {
        LogWarning("device id file " + file.generic_string() + " is malformed; making a new id");
    }
    deviceId_ = NewHexId();
    // Write beside and rename, so a crash never leaves half an id behind.
    const fs::path temp = fs::path(persistentDataPath_) / "device-id.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << deviceId_ << '\n';
        // If storing fails, the new id still serves this object from the cache, but a later run
        // will not find it. The enclosing block closes the file before the rename.
        if (!out.flush()) {
            LogError("cannot store the device id in " + file.generic_string());
            return deviceId_;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        LogError("cannot store the device id in " + file.generic_string() + ": " + ec.message());
    }
    return deviceId_;
}

bool DeviceServices::OpenUrl(std::string_view url) {
    if (!device_detail::IsAllowedUrl(url) && !device_detail::IsLocalPageUrl(url)) {
        // Control characters shown as '?', so a hostile address cannot forge log lines.
        std::string shown(url);
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                c = '?';
            }
        }
        LogError("open url refused (only web addresses and local pages are opened): " + shown);
        return false;
    }
    const std::string address(url);
    // Without a screen the address is only recorded, and the call still reports success.
    if (config_.headless || !HasDisplay()) {
        RecordOpened(address);
        return true;
    }
    // An argument vector, never a shell: the address cannot become a command.
    std::string program = "xdg-open";
    // The list must end in a null pointer. The cast is needed because the POSIX signature takes
    // non-const strings, and both strings live past the call.
    std::array<char*, 3> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program. The error number is the return value rather than errno, which
    // is why rc goes to strerror.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        LogError("open url failed, xdg-open could not start: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reap it without blocking the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    RecordOpened(address);
    return true;
}

void DeviceServices::RecordOpened(const std::string& address) {
    LogInfo("open url: " + address);
    openedUrls_.push_back(address);
    // Called last, so the observer finds the address already logged and listed. It runs on the
    // caller's thread, before OpenUrl returns.
    if (urlOpenedObserver_)
        urlOpenedObserver_(address);
}

}  // namespace eng
