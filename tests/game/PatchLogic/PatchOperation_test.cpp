/*
 * Runs the patch flow of a content package from start to finish against a local HTTP server and
 * checks what it reports. The fixture builds a small package, lays it out under the server's
 * folder and turns the flow's bus messages into strings in one list. Tests start an operation,
 * step the engine until the list is long enough or the flow is done, and compare the list. Where
 * the flow waits after a failure or before a download, a user event sends it on. The last test
 * checks the server addresses without running a flow.
 */
#include "PatchLogic/PatchOperation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PatchLogic/FsmNodes.h"
#include "PatchLogic/PatchEventDefine.h"
#include "PatchLogic/PatchSettings.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/errors.h"
#include "support/loopback_http_server.h"
#include "tests/engine/assets/package_fixture.h"

namespace fs = std::filesystem;

namespace {

// An empty component, there to be the host that a PatchOperation is constructed with.
class Host : public eng::Component {};

// Records every progress message of the flow, in order.
class PatchFlow : public PackageTest {
protected:
    PatchFlow() : server(content.Root() / "server") {
        RegisterPatchEventTypes(engine().Types());
        for (int i = 0; i < 3; ++i) {
            // F0, F1 and F2 hold 50, 51 and 52 bytes of a, b and c, so they differ in both size
            // and content.
            content.Write("Bundles/F" + std::to_string(i) + ".txt", std::string(50 + i, 'a' + i));
        }
        // Has to come after the writes above and before the copies below, which take their files
        // from the built package.
        build = BuildContent();
        // The phone profile's address: <host>/CDN/Android/v1.0.
        auto served = content.Root() / "server/CDN/Android/v1.0";
        auto installed = content.Root() / "data/ReadOnly/Packages/DefaultPackage";
        fs::create_directories(served);
        fs::copy(installed / "files", served,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The temporary stream closes at the end of this statement, so the version file is
        // complete before the server starts.
        std::ofstream(served / "DefaultPackage.version") << build.manifest.Version();
        // The manifest is served under a name that holds its version: for version X, manifest.json
        // becomes DefaultPackage_X.json.
        fs::copy_file(installed / "manifest.json",
                      served / ("DefaultPackage_" + build.manifest.Version() + ".json"));
        server.Start();
        // The settings are shared by the whole process. This copy has to be taken before the
        // address changes, and the destructor puts it back so that later tests don't get this
        // server's address.
        saved = PatchSettings::Current();
        PatchSettings::Current().HostAddress = server.BaseUrl();
        Listen();
    }
    ~PatchFlow() override { PatchSettings::Current() = saved; }

    // Adds a bus listener for messages of type T that appends their description to seen. Callers
    // name T explicitly, because it can't be deduced from a lambda that still has to convert to
    // std::function. The listener keeps its own copy of describe but refers to the fixture through
    // this.
    template <typename T>
    void Record(std::function<std::string(const T&)> describe) {
        engine().Bus().Add<T>(eng::Delegate<void(const T&)>(
            this, typeid(T).name(), [this, describe](const T& m) { seen.push_back(describe(m)); }));
    }

    // Listeners belong to the bus of the current engine, so a test that rebuilds the engine has to
    // call this again.
    void Listen() {
        using namespace PatchEventDefine;
        Record<PatchStepsChange>([](const PatchStepsChange& m) { return m.Tips; });
        Record<InitializeFailed>(
            [](const InitializeFailed&) { return std::string("InitializeFailed"); });
        Record<PackageVersionRequestFailed>(
            [](const PackageVersionRequestFailed&) { return std::string("VersionFailed"); });
        Record<PackageManifestUpdateFailed>(
            [](const PackageManifestUpdateFailed&) { return std::string("ManifestFailed"); });
        // Count and byte total become one string: 3 files with 153 bytes give "Found 3 153".
        Record<FoundUpdateFiles>([](const FoundUpdateFiles& m) {
            return "Found " + std::to_string(m.TotalCount) + " " + std::to_string(m.TotalSizeBytes);
        });
        // Files first, then bytes, each as current/total: "Download 1/3 50/153" after one file of
        // 50 bytes out of three.
        Record<DownloadUpdate>([](const DownloadUpdate& m) {
            return "Download " + std::to_string(m.CurrentDownloadCount) + "/" +
                   std::to_string(m.TotalDownloadCount) + " " +
                   std::to_string(m.CurrentDownloadSizeBytes) + "/" +
                   std::to_string(m.TotalDownloadSizeBytes);
        });
        Record<WebFileDownloadFailed>(
            [](const WebFileDownloadFailed& m) { return "FileFailed " + m.FileName; });
    }

    // Starts a flow on a new host object and returns it while it is still running. The caller has
    // to step the engine to move it on.
    std::shared_ptr<PatchOperation> Start(eng::PlayMode mode) {
        auto& object = world().CreateObject("PatchHost");
        auto& host = object.AddComponent<Host>();
        auto op = std::make_shared<PatchOperation>("DefaultPackage", mode, host);
        eng::Engine::Current()->Assets().StartOperation(op);
        return op;
    }

    // Steps until the flow is done or has sent `count` messages.
    void StepUntil(const std::shared_ptr<PatchOperation>& op, std::size_t count) {
        // The count covers everything in seen, including messages from before this call. A flow
        // that waits for an answer runs into the limit of 600 rounds, at least 1.2 seconds with
        // the sleeps, and the function then returns without failing. The sleep gives HTTP requests
        // real time to finish. A count of 100 is more than these flows send, so it means "until
        // done".
        for (int i = 0; i < 600 && !op->IsDone() && seen.size() < count; ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The path as the server sees it, which is the folder filled in the constructor without its
    // leading "server" part.
    std::string ServedPath(const std::string& file) { return "/CDN/Android/v1.0/" + file; }
    // Sums the sizes in the manifest, the figure that the download messages have to reach.
    std::int64_t PackageBytes() const {
        std::int64_t total = 0;
        for (const auto& a : build.manifest.Assets()) {
            total += static_cast<std::int64_t>(a.size);
        }
        return total;
    }

    ferrowick::test::LoopbackHttpServer server;
    eng::PackageBuild build;
    PatchSettings saved;
    std::vector<std::string> seen;
};

// The tips in the order of the states: initialise, request the version, update the manifest, start
// the game. A host run without failures must send the same four.
const std::vector<std::string> kOfflineTips = {"初始化资源包！", "请求资源版本 !", "更新资源清单！",
                                               "开始游戏！"};

TEST_F(PatchFlow, OfflinePathSendsTheTipsOfItsFourStatesAndFinishes) {
    auto op = Start(eng::PlayMode::Offline);
    StepUntil(op, 100);
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->Steps(), PatchOperation::ESteps::Done);
    EXPECT_EQ(seen, kOfflineTips);
    EXPECT_TRUE(logs().Contains(
        eng::LogType::Log,
        "FsmInitializePackage.InitPackage-----playMode=Offline--packageName=DefaultPackage"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log,
                                "Request package version : " + build.manifest.Version()));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Package DefaultPackage patch done !"));
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 0);
}

TEST_F(PatchFlow, EachStateLogsItsEntryAndItsExitUnderItsOwnName) {
    auto op = Start(eng::PlayMode::Offline);
    StepUntil(op, 100);
    ASSERT_TRUE(op->Succeeded());
    std::vector<std::string> changes;
    for (const auto& m : logs().messages) {
        if (m.text.ends_with(" OnEnter") || m.text.ends_with(" OnExit")) {
            changes.push_back(m.text);
        }
    }
    // The start state has an entry but no exit, because the flow ends while it is still the
    // current one.
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "FsmInitializePackage OnEnter", "FsmInitializePackage OnExit",
                           "FsmRequestPackageVersion OnEnter", "FsmRequestPackageVersion OnExit",
                           "FsmUpdatePackageManifest OnEnter", "FsmUpdatePackageManifest OnExit",
                           "FsmStartGame OnEnter"}));
}

TEST_F(PatchFlow, HostRunAgainstTheServerEndsInTheFinish) {
    auto op = Start(eng::PlayMode::Host);
    StepUntil(op, 100);
    ASSERT_TRUE(op->Succeeded()) << op->Error();
    EXPECT_EQ(seen, kOfflineTips);
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Package DefaultPackage patch done !"));
    // With main and fallback at the same address, a second request would land here as well. A
    // count of 1 shows that the fallback was not used.
    EXPECT_EQ(
        server.RequestCount(ServedPath("DefaultPackage_" + build.manifest.Version() + ".json")), 1);
}

// One step that can fail: the served file whose requests break, the message recorded for it, the
// user event that answers it, and the tip that shows the same step running again.
struct RetryCase {
    const char* what;
    std::string failingFile;
    const char* failure;
    void (*answer)();
    const char* retriedTip;
};

TEST_F(PatchFlow, FailedStepWaitsForItsAnswerAndThenRunsAgain) {
    const RetryCase cases[] = {
        {"version", "DefaultPackage.version", "VersionFailed",
         &UserEventDefine::UserTryRequestPackageVersion::SendEventMessage, "请求资源版本 !"},
        {"manifest", "DefaultPackage_" + build.manifest.Version() + ".json", "ManifestFailed",
         &UserEventDefine::UserTryUpdatePackageManifest::SendEventMessage, "更新资源清单！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new engine, so the event types and the listeners have to be registered
        // again before the flow starts.
        Rebuild(DefaultOptions());
        RegisterPatchEventTypes(engine().Types());
        Point();
        // Removes the package data under the data folder, so the second case can't build on what
        // the first one stored.
        fs::remove_all(dataDir() / "Packages");
        seen.clear();
        Listen();
        // Main and fallback are the same address: one failed step is two failed requests.
        server.SetRule(ServedPath(c.failingFile), {0, 2, -1, -1, 0});
        auto op = Start(eng::PlayMode::Host);
        StepUntil(op, 100);
        // Twenty more steps show that the flow stays where it failed until somebody answers.
        Step(20);
        ASSERT_FALSE(op->IsDone());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.failure);
        EXPECT_GE(logs().Count(eng::LogType::Warning), 1);
        // Taken before the answer is sent, so that everything the answer sets off lands in the
        // part checked below.
        auto failedAt = seen.size();
        c.answer();
        StepUntil(op, 100);
        ASSERT_TRUE(op->Succeeded()) << op->Error();
        std::vector<std::string> after(seen.begin() + static_cast<long>(failedAt), seen.end());
        ASSERT_FALSE(after.empty());
        // The flow repeats the failed step and does not start over: a failed manifest resumes with
        // the manifest tip, not with the first one.
        EXPECT_EQ(after.front(), c.retriedTip);
        EXPECT_EQ(after.back(), "开始游戏！");
    }
}

TEST_F(PatchFlow, DownloaderWithNothingToFetchGoesStraightToTheFinish) {
    server.SetRule(ServedPath("DefaultPackage.version"), {404, 0, -1, -1, 0});
    auto op = Start(eng::PlayMode::Host);
    // Three messages lead up to the wait: the initialise tip, the version tip and the failure.
    StepUntil(op, 3);
    ASSERT_EQ(seen.back(), "VersionFailed");
    UserEventDefine::UserTryDownloadWebFiles::SendEventMessage();
    StepUntil(op, 100);
    ASSERT_TRUE(op->Succeeded());
    EXPECT_EQ(seen.back(), "开始游戏！");
    // The downloader tip stands right before the start tip, so no found, download or cache message
    // came between them.
    EXPECT_EQ(seen[seen.size() - 2], "创建资源下载器！");
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Not found any download files !"));
}

TEST_F(PatchFlow, DownloadStatesReportCountsAndBytesThenFinish) {
    // A first run makes the server's manifest active without fetching any file.
    auto first = Start(eng::PlayMode::Host);
    StepUntil(first, 100);
    ASSERT_TRUE(first->Succeeded());
    seen.clear();
    // The package is initialised already, so a second flow stops at its first state.
    auto second = Start(eng::PlayMode::Host);
    StepUntil(second, 2);
    ASSERT_EQ(seen, (std::vector<std::string>{"初始化资源包！", "InitializeFailed"}));
    UserEventDefine::UserTryDownloadWebFiles::SendEventMessage();
    // The list was cleared after the first flow, so 4 means the two messages above, the downloader
    // tip and the "Found" line.
    StepUntil(second, 4);
    auto total = build.manifest.Assets().size();
    ASSERT_EQ(seen.back(), "Found " + std::to_string(total) + " " + std::to_string(PackageBytes()));
    UserEventDefine::UserBeginDownloadWebFiles::SendEventMessage();
    StepUntil(second, 100);
    ASSERT_TRUE(second->Succeeded()) << second->Error();
    std::vector<std::string> downloads;
    for (const auto& s : seen) {
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        if (s.rfind("Download ", 0) == 0) {
            downloads.push_back(s);
        }
    }
    // One progress message for each file in the manifest, the last of them with both counters at
    // their totals.
    ASSERT_EQ(downloads.size(), total);
    EXPECT_EQ(downloads.back(), "Download " + std::to_string(total) + "/" + std::to_string(total) +
                                    " " + std::to_string(PackageBytes()) + "/" +
                                    std::to_string(PackageBytes()));
    std::vector<std::string> tail(seen.end() - 4, seen.end());
    EXPECT_EQ(tail[0], downloads.back());
    EXPECT_EQ(tail[1], "资源文件下载完毕！");
    EXPECT_EQ(tail[2], "清理未使用的缓存文件！");
    EXPECT_EQ(tail[3], "开始游戏！");
}

TEST_F(PatchFlow, AnswersAfterTheFinishDoNothing) {
    auto op = Start(eng::PlayMode::Offline);
    StepUntil(op, 100);
    ASSERT_TRUE(op->Succeeded());
    auto count = seen.size();
    // The flow is done but the events can still be sent. None of them may restart a state, which
    // would add a tip to seen.
    UserEventDefine::UserTryInitialize::SendEventMessage();
    UserEventDefine::UserTryRequestPackageVersion::SendEventMessage();
    UserEventDefine::UserTryDownloadWebFiles::SendEventMessage();
    Step(5);
    EXPECT_EQ(seen.size(), count);
}

TEST_F(PatchFlow, UnknownMessageRaisesNotImplementedWithItsTypeName) {
    auto op = Start(eng::PlayMode::Offline);
    PatchEventDefine::PatchStepsChange message;
    try {
        // Calls the handler directly, since this is a message that the flow sends and not one that
        // it answers. The error names the type with a dot where C++ has "::".
        op->OnHandleEventMessage(message);
        FAIL() << "no error";
    } catch (const eng::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "PatchEventDefine.PatchStepsChange");
    }
}

TEST_F(PatchFlow, CustomPlayModeFailsToInitialise) {
    auto op = Start(eng::PlayMode::Custom);
    StepUntil(op, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"初始化资源包！", "InitializeFailed"}));
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "play mode Custom is not supported"));
    // A failed initialisation does not end the operation, which stays open for a user's answer.
    EXPECT_FALSE(op->IsDone());
}

// The URL function takes no arguments, so the platform can reach it only through the engine built
// for each case. The two addresses differ, which shows the setting a result came from: Android and
// IPhone use HostAddress with a folder of their own, the other platforms listed use
// ServerBaseAddress.
TEST(PatchAddresses, HostServerUrlFollowsThePlatformProfile) {
    struct Case {
        eng::PlatformProfile platform;
        std::string url;
    };
    const Case cases[] = {
        {eng::PlatformProfile::Android, "http://h:1/CDN/Android/v1.0"},
        {eng::PlatformProfile::IPhone, "http://h:1/CDN/IPhone/v1.0"},
        {eng::PlatformProfile::Browser, "http://b:2/Packages/DefaultPackage"},
        {eng::PlatformProfile::WindowsEditor, "http://b:2/Packages/DefaultPackage"},
        {eng::PlatformProfile::MacEditor, "http://b:2/Packages/DefaultPackage"},
        {eng::PlatformProfile::WindowsPlayer, "http://b:2/Packages/DefaultPackage"},
    };
    auto saved = PatchSettings::Current();
    PatchSettings::Current().HostAddress = "http://h:1";
    PatchSettings::Current().ServerBaseAddress = "http://b:2";
    for (const auto& c : cases) {
        eng::EngineOptions options;
        options.memoryPreferences = true;
        options.console = false;
        options.device.headless = true;
        options.device.dataDir = (fs::temp_directory_path() / "ferrowick-patch-url").string();
        options.device.platform = c.platform;
        eng::Engine engine(options);
        // EXPECT and not ASSERT, so that a wrong URL doesn't leave the test before the shared
        // settings are restored.
        EXPECT_EQ(FsmInitializePackage::GetHostServerURL(), c.url);
    }
    PatchSettings::Current() = saved;
    // The first address is the main one and the second the fallback. The file name is joined to
    // either with a slash.
    RemoteServices remote("http://a", "http://b");
    EXPECT_EQ(remote.MainAddress("x.version"), "http://a/x.version");
    EXPECT_EQ(remote.FallbackAddress("x.version"), "http://b/x.version");
}

}  // namespace
