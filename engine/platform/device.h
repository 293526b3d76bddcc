#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {

// The platform the game reports; every "which platform" question reads it.
enum class PlatformProfile { Android, IPhone, Browser, WindowsEditor, MacEditor, WindowsPlayer };

// Setting text ("android", "iphone", "browser", "windows-editor", "macos-editor",
// "windows-player") to profile; nullopt for anything else.
std::optional<PlatformProfile> ParsePlatformProfile(std::string_view text);
std::string_view PlatformSettingName(PlatformProfile profile);
// Member name as printed ("Android", "IPhone", ...).
std::string_view PlatformProfileName(PlatformProfile profile);

// Whether DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayNamed();

#ifdef FERROWICK_DEV_DEFAULT
inline constexpr bool kDevelopmentBuildDefault = true;
#else
inline constexpr bool kDevelopmentBuildDefault = false;
#endif

struct DeviceConfig {
    // Persistent data folder; empty: $XDG_DATA_HOME/ferrowick, else ~/.local/share/ferrowick.
    std::string dataDir;
    // Read-only data folder; empty: <application data folder>/ReadOnly.
    std::string readonlyDataDir;
    PlatformProfile platform = PlatformProfile::Android;
    bool dev = kDevelopmentBuildDefault;
    // Overrides the system language when not empty.
    std::string language;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool headless = true;
    // This build runs on a Linux desktop whatever profile it reports; tests turn it off to see
    // what a phone does.
    bool linuxDesktop = true;
};

// Device and application services. Paths are absolute and use "/".
class DeviceServices {
public:
    // Resolves the folders and creates the persistent data folder; throws std::runtime_error with
    // a clear text when it cannot be created or written.
    explicit DeviceServices(DeviceConfig config);

    // The persistent data folder `config` names, without touching the disk.
    static std::string ResolvePersistentDataPath(const DeviceConfig& config);
    // Creates `path` and checks it can be written; the error text otherwise.
    static std::optional<std::string> PrepareDataFolder(const std::string& path);
    // <executable folder>/data: what the build installs beside the executable, so a copied or
    // moved installation finds its own data. ApplicationDataPath() of every device.
    static std::string InstalledDataPath();

    const DeviceConfig& Config() const { return config_; }
    std::string PersistentDataPath() const { return persistentDataPath_; }
    std::string ApplicationDataPath() const { return applicationDataPath_; }
    std::string ReadOnlyDataPath() const { return readOnlyDataPath_; }
    std::string ProductName() const { return "Ferrowick"; }

    PlatformProfile Platform() const { return config_.platform; }
    // The build runs on a Linux desktop (DeviceConfig::linuxDesktop, true outside tests).
    bool IsLinuxDesktopBuild() const { return config_.linuxDesktop; }
    bool IsDevelopmentBuild() const { return config_.dev; }
    bool IsHeadless() const { return config_.headless; }
    std::string AppVersion() const;
    std::string EngineVersion() const;
    // DMI product name, else "Linux PC".
    std::string DeviceModel() const;
    // uname text plus PRETTY_NAME of /etc/os-release.
    std::string OperatingSystem() const;
    // The language override, else the first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is set.
    std::string SystemLanguage() const;
    // 32 hex digits made on the first run and kept in the data folder.
    std::string DeviceUniqueIdentifier() const;
    // The screen the game draws on, in pixels: --screen-size headless, the window's drawable
    // size windowed (set by the window layer at each frame start). eng::ui::ScreenSize() and
    // the debug GUI read this one value.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    // The display's own resolution; headless it is the screen size.
    int NativeDisplayWidth() const { return nativeWidth_; }
    int NativeDisplayHeight() const { return nativeHeight_; }
    // Sizes of 0 or less are ignored (a minimised window keeps the last size).
    void SetScreenSize(int width, int height);
    void SetNativeDisplaySize(int width, int height);

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
    void SetMainThread(std::thread::id id) { mainThread_ = id; }

    // Only http and https addresses and file:// addresses of an existing local .html or .htm
    // page; headless ones are logged and recorded, with a display xdg-open gets the address as
    // its one argument. Anything else is refused with an error.
    bool OpenUrl(std::string_view url);
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    // Told of every address opened (headless or not), after it is recorded; empty to stop.
    void SetUrlOpenedObserver(std::function<void(const std::string& url)> observer) {
        urlOpenedObserver_ = std::move(observer);
    }

private:
    DeviceConfig config_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int nativeWidth_ = 0;
    int nativeHeight_ = 0;
    std::string persistentDataPath_;
    std::string applicationDataPath_;
    std::string readOnlyDataPath_;
    std::thread::id mainThread_;
    mutable std::string deviceId_;
    std::vector<std::string> openedUrls_;
    std::function<void(const std::string&)> urlOpenedObserver_;

    void RecordOpened(const std::string& address);
};

// Sources of the device texts, exposed so tests can feed them fixed inputs.
namespace device_detail {
std::string LanguageFromEnvironment();
std::string PrettyNameFromOsRelease(std::string_view osReleaseText);
bool IsAllowedUrl(std::string_view url);
// A file:// address of an absolute path, without control characters, naming an existing regular
// file that ends in .html or .htm.
bool IsLocalPageUrl(std::string_view url);
}  // namespace device_detail

}  // namespace eng
