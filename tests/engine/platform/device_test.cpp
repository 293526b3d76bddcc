/*
 * Drives eng::DeviceServices against the real file system, environment and threads instead of
 * mocks. The fixture gives a test its own temporary folder, and a test puts the files, variables
 * or settings it needs in place before it builds a service, because construction is the moment the
 * data folder is made and the main thread is noted. Persistence is checked by building a second
 * service over the same folder. The tests without the fixture cover the parsing of the operating
 * system name and of platform setting names, which need no folder.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

class DeviceServicesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the test name keeps tests within
        // one process apart.
        root_ = fs::temp_directory_path() /
                ("ferrowick-device-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // A reused process id could find a folder left by a run that was killed before TearDown,
        // so the folder is emptied first.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Only names the folder. Creating it is left to the service, except where a test must place a
    // file there beforehand.
    eng::DeviceConfig ConfigIn(const std::string& sub) {
        eng::DeviceConfig config;
        config.dataDir = (root_ / sub).string();
        return config;
    }

    fs::path root_;
};

TEST_F(DeviceServicesTest, DataFolderComesFromTheSettingThenXdgThenHome) {
    struct Case {
        const char* what;
        // An empty string means the setting is not given, so the environment decides.
        std::string dataDir;
        // No value means the variable is unset, which differs from being set to a relative path.
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::string r = root_.generic_string();
    // HOME points inside the test folder, so the fallback cases create their folders there and not
    // in the real home.
    setenv("HOME", (r + "/home").c_str(), 1);
    // The rows go down in priority. The first also shows that a trailing slash is dropped:
    // "/given/" is reported as "/given". The setting is used as it stands, while the XDG and home
    // folders get "ferrowick" appended.
    const Case cases[] = {
        {"setting wins", r + "/given/", r + "/xdg", r + "/given"},
        {"xdg", "", r + "/xdg", r + "/xdg/ferrowick"},
        {"relative xdg is ignored", "", "relative/xdg", r + "/home/.local/share/ferrowick"},
        {"home", "", std::nullopt, r + "/home/.local/share/ferrowick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        eng::DeviceConfig config;
        config.dataDir = c.dataDir;
        // Built after the variables are set, since the folder is chosen and created during
        // construction.
        eng::DeviceServices device(config);
        EXPECT_EQ(device.PersistentDataPath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));  // created at start
    }
}

TEST_F(DeviceServicesTest, RelativeDataDirBecomesAnAbsoluteSlashPath) {
    const auto previous = fs::current_path();
    fs::current_path(root_);
    eng::DeviceConfig config;
    // "rel" is never created, so the ".." has to be collapsed without that folder existing.
    config.dataDir = "./rel/../data";
    eng::DeviceServices device(config);
    // The working directory is restored before the path is asked for. A path resolved at the time
    // of the call would then start from the wrong folder, so this pins resolution to construction.
    fs::current_path(previous);
    EXPECT_EQ(device.PersistentDataPath(), root_.generic_string() + "/data");
}

TEST_F(DeviceServicesTest, AnUnusableDataFolderIsAClearError) {
    // A folder cannot be created beneath a regular file, whatever the user's permissions, so this
    // fails even when the tests run as root.
    std::ofstream(root_ / "plain-file") << "x";
    eng::DeviceConfig config;
    config.dataDir = (root_ / "plain-file" / "data").string();
    // The static check reports a problem by returning a value; the constructor turns the same
    // condition into an exception.
    EXPECT_FALSE(eng::DeviceServices::PrepareDataFolder(config.dataDir) == std::nullopt);
    try {
        eng::DeviceServices device(config);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // The message has to contain the configured path, so that a user can tell which setting to
        // correct.
        EXPECT_NE(std::string(e.what()).find(config.dataDir), std::string::npos) << e.what();
    }
}

TEST_F(DeviceServicesTest, OtherFoldersAndFixedTexts) {
    auto config = ConfigIn("data");
    config.platform = eng::PlatformProfile::Browser;
    config.screenWidth = 800;
    config.screenHeight = 600;
    eng::DeviceServices device(config);
    // On Linux this link names the running binary, so the expected folders do not depend on the
    // directory the tests are started from.
    const std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().generic_string();
    EXPECT_EQ(device.ApplicationDataPath(), exeFolder + "/data");
    EXPECT_EQ(device.ReadOnlyDataPath(), exeFolder + "/data/ReadOnly");
    EXPECT_EQ(device.ProductName(), "Ferrowick");
    EXPECT_EQ(device.Platform(), eng::PlatformProfile::Browser);
    // The Browser profile does not change this answer: the profile and the desktop flag are
    // separate settings.
    EXPECT_TRUE(device.IsLinuxDesktopBuild());
    EXPECT_EQ(device.AppVersion(), "0.1.0");
    EXPECT_EQ(device.ScreenWidth(), 800);
    EXPECT_EQ(device.ScreenHeight(), 600);
    EXPECT_FALSE(device.DeviceModel().empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(device.OperatingSystem().rfind("Linux ", 0), 0u) << device.OperatingSystem();

    config.readonlyDataDir = (root_ / "ro").string();
    EXPECT_EQ(eng::DeviceServices(config).ReadOnlyDataPath(), root_.generic_string() + "/ro");
    // Tests of what a phone does turn the desktop off.
    config.linuxDesktop = false;
    EXPECT_FALSE(eng::DeviceServices(config).IsLinuxDesktopBuild());
}

TEST_F(DeviceServicesTest, TheDeviceIdIsMadeOnceAndKeptInTheDataFolder) {
    const auto config = ConfigIn("data");
    std::string first;
    {
        // The inner scope destroys this service before the next one starts, so the second can know
        // the id only from the data folder.
        eng::DeviceServices device(config);
        first = device.DeviceUniqueIdentifier();
        EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
        EXPECT_EQ(device.DeviceUniqueIdentifier(), first);
    }
    eng::DeviceServices second(config);
    EXPECT_EQ(second.DeviceUniqueIdentifier(), first);

    // The id belongs to the folder and not to the machine: another data folder gets a different
    // one.
    eng::DeviceServices elsewhere(ConfigIn("other"));
    EXPECT_NE(elsewhere.DeviceUniqueIdentifier(), first);
}

TEST_F(DeviceServicesTest, AMalformedDeviceIdFileIsReplaced) {
    const auto config = ConfigIn("data");
    // No service exists yet to make the folder, and the bad file must be there before the id is
    // first asked for.
    fs::create_directories(root_ / "data");
    std::ofstream(root_ / "data" / "device-id") << "not-an-id";
    eng::DeviceServices device(config);
    const std::string id = device.DeviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    // A fresh service returns the same id, which shows that the replacement was written to disk
    // and not just held in memory.
    EXPECT_EQ(eng::DeviceServices(config).DeviceUniqueIdentifier(), id);
}

TEST_F(DeviceServicesTest, OpenUrlAcceptsOnlyWebAddressesAndRecordsThem) {
    eng::DeviceServices device(ConfigIn("data"));
    // Covers other schemes, a web scheme with an empty host, a space or line break inside the
    // address, a missing scheme and empty text.
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "http://",
        "https:///x",
        "https://exa mple.com",
        "https://example.com/\n--help",
        "example.com",
        "",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(device.OpenUrl(url)) << url;
    }
    EXPECT_TRUE(device.OpenedUrls().empty());
    EXPECT_TRUE(device.OpenUrl("https://example.com/privacy?lang=zh"));
    // The scheme is matched without regard to case, but the address is recorded as it was given.
    EXPECT_TRUE(device.OpenUrl("HTTP://example.com"));
    EXPECT_EQ(device.OpenedUrls(), (std::vector<std::string>{"https://example.com/privacy?lang=zh",
                                                             "HTTP://example.com"}));
}

TEST_F(DeviceServicesTest, OpenUrlOpensExistingLocalPagesAndTellsTheObserver) {
    eng::DeviceServices device(ConfigIn("data"));
    std::vector<std::string> observed;
    device.SetUrlOpenedObserver([&observed](const std::string& url) { observed.push_back(url); });
    const fs::path page = root_ / "policy" / "index.html";
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    std::ofstream(root_ / "policy" / "notes.txt") << "text";
    // In order: a page that does not exist, a file that is not HTML, a folder, a path that is not
    // absolute, and a good page followed by a line break.
    const std::string refused[] = {
        "file://" + (root_ / "policy" / "missing.html").string(),
        "file://" + (root_ / "policy" / "notes.txt").string(),
        "file://" + (root_ / "policy").string(),
        "file://relative/index.html",
        "file://" + page.string() + "\n",
    };
    for (const std::string& url : refused) {
        EXPECT_FALSE(device.OpenUrl(url)) << url;
    }
    // The page path is absolute and starts with a slash, so the address has three slashes after
    // the colon.
    const std::string local = "file://" + page.string();
    EXPECT_TRUE(device.OpenUrl(local));
    EXPECT_TRUE(device.OpenUrl("https://example.com/privacy"));
    // Refused addresses never reach the observer, and the accepted ones arrive in the order they
    // were opened.
    EXPECT_EQ(observed, (std::vector<std::string>{local, "https://example.com/privacy"}));
    EXPECT_EQ(device.OpenedUrls(), observed);
}

TEST_F(DeviceServicesTest, SystemLanguageIsTheFirstSetVariableUnlessOverridden) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // The columns stand in order of priority. LANGUAGE may hold a list, of which the first entry
    // counts: "zh_CN:en" gives "zh_CN". An empty variable is passed over like an unset one, a
    // suffix such as ".UTF-8" is kept, and "C" is the answer when nothing is set.
    const Case cases[] = {
        {"zh_CN:en", "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", "zh_CN"},
        {nullptr, "fr_FR.UTF-8", "it_IT", "de_DE.UTF-8", "fr_FR.UTF-8"},
        {"", "", "it_IT", "de_DE.UTF-8", "it_IT"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, "C"},
    };
    auto put = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    // One service is used for every row, so the language has to be read from the environment on
    // each call and not remembered from construction.
    eng::DeviceServices device(ConfigIn("data"));
    for (const auto& c : cases) {
        put("LANGUAGE", c.language);
        put("LC_ALL", c.lcAll);
        put("LC_MESSAGES", c.lcMessages);
        put("LANG", c.lang);
        EXPECT_EQ(device.SystemLanguage(), c.expected);
    }
    auto config = ConfigIn("data");
    config.language = "ja_JP";
    EXPECT_EQ(eng::DeviceServices(config).SystemLanguage(), "ja_JP");
}

TEST(DeviceTexts, PrettyNameIsReadFromOsRelease) {
    // The NAME line comes first, so a search for "NAME=" alone would pick the wrong value.
    EXPECT_EQ(eng::device_detail::PrettyNameFromOsRelease(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(eng::device_detail::PrettyNameFromOsRelease("PRETTY_NAME=Plain\n"), "Plain");
    // Single quotes are stripped too, backslash escapes are undone, and the last line needs no
    // line break.
    EXPECT_EQ(eng::device_detail::PrettyNameFromOsRelease("PRETTY_NAME='Say \\\"hi\\\"'"),
              "Say \"hi\"");
    EXPECT_EQ(eng::device_detail::PrettyNameFromOsRelease("NAME=x\n"), "");
}

TEST(DeviceTexts, PlatformSettingNamesRoundTrip) {
    const eng::PlatformProfile all[] = {
        eng::PlatformProfile::Android,   eng::PlatformProfile::IPhone,
        eng::PlatformProfile::Browser,   eng::PlatformProfile::WindowsEditor,
        eng::PlatformProfile::MacEditor, eng::PlatformProfile::WindowsPlayer,
    };
    for (auto p : all) {
        EXPECT_EQ(eng::ParsePlatformProfile(eng::PlatformSettingName(p)), p);
    }
    EXPECT_EQ(eng::PlatformProfileName(eng::PlatformProfile::Android), "Android");
    EXPECT_EQ(eng::ParsePlatformProfile("pc"), std::nullopt);
    // The setting name and the display name are different texts, and the parser does not accept
    // the display name.
    EXPECT_EQ(eng::ParsePlatformProfile("Android"), std::nullopt);
}

TEST_F(DeviceServicesTest, MainThreadIsTheConstructingThread) {
    eng::DeviceServices device(ConfigIn("data"));
    EXPECT_TRUE(device.IsMainThread());
    // Starts as true so that the check fails if the worker never stores its answer. The join makes
    // reading it afterwards free of a race.
    bool onWorker = true;
    std::thread([&] { onWorker = device.IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

}  // namespace
