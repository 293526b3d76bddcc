/*
 * Runs the package code against an HTTP server on the loopback, whose content is a folder the
 * tests fill and damage. The fixture builds twelve small text files into a package and publishes
 * the result twice, once for the main address and once for the fallback. The working order is to
 * initialise a package, ask for the version, fetch the manifest which that version names, and then
 * load or download files. Rules set on the server make single paths fail or answer late, and its
 * request counts show whether an answer came from the network or from the cache.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/assets/assets.h"
#include "engine/assets/sha256.h"
#include "support/loopback_http_server.h"
#include "tests/engine/assets/package_fixture.h"

namespace fs = std::filesystem;

namespace {

// Joins a base and a file name with one slash, so a base must come without a trailing slash. Both
// bases may be equal, and then the fallback address is the main address again.
class Addresses : public eng::RemoteAddresses {
public:
    Addresses(std::string main, std::string fallback)
        : main_(std::move(main)), fallback_(std::move(fallback)) {}
    std::string MainAddress(const std::string& file) const override { return main_ + "/" + file; }
    std::string FallbackAddress(const std::string& file) const override {
        return fallback_ + "/" + file;
    }

private:
    std::string main_, fallback_;
};

// A package served from <scratch>/server/main (and /fallback) by the loopback server.
class RemotePackage : public PackageTest {
protected:
    // The content folder belongs to the base fixture, so it already exists when the server member
    // takes its path.
    RemotePackage() : server(content.Root() / "server") {
        for (int i = 0; i < 12; ++i) {
            // The number and the growing padding give each file its own bytes and size: File0
            // holds 13 + 100 = 113 bytes, File11 holds 14 + 111 = 125. Equal contents would have
            // equal hashes and blur which file a request was for.
            content.Write("Bundles/Files/File" + std::to_string(i) + ".txt",
                          "file number " + std::to_string(i) + std::string(100 + i, 'x'));
        }
        // Publish reads both the build result and the installed files, so the build must come
        // first.
        build = BuildContent();
        Publish("main");
        Publish("fallback");
        server.Start();
    }

    // Lays out a server folder from the installed package: the data files keep their names, while
    // the manifest is renamed to carry its version, which is how clients ask for it. Existing
    // files are overwritten.
    void Publish(const std::string& folder) {
        auto dir = content.Root() / "server" / folder;
        auto installed = content.Root() / "data/ReadOnly/Packages/DefaultPackage";
        fs::create_directories(dir);
        fs::copy(installed / "files", dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can request it. The tests below rely on the same thing when
        // they write a file in one statement.
        std::ofstream(dir / "DefaultPackage.version") << build.manifest.Version() << "\n";
        fs::copy_file(installed / "manifest.json",
                      dir / ("DefaultPackage_" + build.manifest.Version() + ".json"),
                      fs::copy_options::overwrite_existing);
    }

    std::string Url(const std::string& folder) { return server.BaseUrl() + "/" + folder; }

    // Creates and initialises the package on the current engine, so after a Rebuild it must be
    // called again. It uses EXPECT because the fatal ASSERT macros cannot be used in a function
    // that returns a value; a failed initialisation is recorded and the package is still returned.
    eng::Package& Init(eng::PlayMode mode, const std::string& main = "main",
                       const std::string& fallback = "fallback") {
        auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        eng::PackageParameters params;
        params.mode = mode;
        params.remote = std::make_shared<Addresses>(Url(main), Url(fallback));
        auto op = package.InitializeAsync(params);
        EXPECT_TRUE(StepUntilDone(op));
        EXPECT_TRUE(op->Succeeded()) << op->Error();
        return package;
    }

    // Version then manifest, as the patch flow does.
    void UpdateToServerVersion(eng::Package& package) {
        // The version has to arrive first because the manifest request is made from it. A failed
        // ASSERT leaves only this helper, and the calling test runs on.
        auto version = package.RequestPackageVersionAsync(true, 3);
        ASSERT_TRUE(StepUntilDone(version));
        ASSERT_TRUE(version->Succeeded()) << version->Error();
        auto manifest = package.UpdatePackageManifestAsync(version->Version(), 3);
        ASSERT_TRUE(StepUntilDone(manifest));
        ASSERT_TRUE(manifest->Succeeded()) << manifest->Error();
    }

    // Turns an address into the name used on the server and in the cache. The lookup result is
    // dereferenced at once, so the address must be in the manifest.
    std::string FileOf(const std::string& address) { return build.manifest.Find(address)->file; }
    fs::path CacheFiles() { return dataDir() / "Packages/DefaultPackage/files"; }

    ferrowick::test::LoopbackHttpServer server;
    eng::PackageBuild build;
};

// Host runs first on an empty data folder and Web second on what Host left there. The version is
// asked for in both runs, but the manifest file may be requested only once over the two.
TEST_F(RemotePackage, VersionAndManifestComeFromTheServerAndTheCache) {
    bool firstRun = true;
    for (auto mode : {eng::PlayMode::Host, eng::PlayMode::Web}) {
        SCOPED_TRACE(eng::PlayModeName(mode));
        Rebuild(DefaultOptions());
        Point();
        auto& package = Init(mode);
        // The same data folder: the second run starts from the first run's manifest.
        EXPECT_EQ(package.ActiveManifest() == nullptr, firstRun);
        firstRun = false;
        UpdateToServerVersion(package);
        ASSERT_NE(package.ActiveManifest(), nullptr);
        EXPECT_EQ(package.ActiveManifest()->Version(), build.manifest.Version());
        EXPECT_TRUE(fs::is_directory(dataDir() / "Packages/DefaultPackage"));
    }
    bool sawTime = false;
    for (const auto& r : server.Requests()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the time value after it is left open.
        sawTime |= r.rfind("/main/DefaultPackage.version?t=", 0) == 0;
    }
    EXPECT_TRUE(sawTime);
    // The second run took the manifest from the cache.
    EXPECT_EQ(server.RequestCount("/main/DefaultPackage_" + build.manifest.Version() + ".json"), 1);
}

// The second run never calls UpdateToServerVersion, so its active manifest has to come from what
// the first run stored.
TEST_F(RemotePackage, AnEarlierRunsManifestIsActiveAtInitialisation) {
    UpdateToServerVersion(Init(eng::PlayMode::Host));
    Rebuild(DefaultOptions());
    Point();
    auto& package = Init(eng::PlayMode::Host);
    ASSERT_NE(package.ActiveManifest(), nullptr);
    EXPECT_EQ(package.ActiveManifest()->Version(), build.manifest.Version());
}

TEST_F(RemotePackage, FallbackAnswersWhenTheMainAddressFails) {
    // Nothing is published under nowhere, so the version and the manifest must come through the
    // fallback as well, before the asset is tried.
    auto& package = Init(eng::PlayMode::Host, "nowhere", "fallback");
    UpdateToServerVersion(package);
    auto h = package.LoadAssetAsync<eng::TextAsset>("File3");
    ASSERT_TRUE(StepUntilDone(h));
    ASSERT_TRUE(h->Succeeded()) << h->LastError();
    EXPECT_EQ(server.RequestCount("/nowhere/" + FileOf("File3")), 1);
    EXPECT_EQ(server.RequestCount("/fallback/" + FileOf("File3")), 1);
}

// The request count is taken after both loads, so one request in total means the second load was
// served from the stored file.
TEST_F(RemotePackage, OnDemandFetchIsReusedWithoutASecondRequest) {
    auto& package = Init(eng::PlayMode::Web);
    UpdateToServerVersion(package);
    auto first = package.LoadAssetAsync<eng::TextAsset>("File1");
    ASSERT_TRUE(StepUntilDone(first));
    ASSERT_TRUE(first->Succeeded()) << first->LastError();
    EXPECT_EQ(first->GetAsset<eng::TextAsset>()->Text().substr(0, 13), "file number 1");
    first->Release();
    auto second = package.LoadAssetAsync<eng::TextAsset>("File1");
    ASSERT_TRUE(StepUntilDone(second));
    EXPECT_TRUE(second->Succeeded());
    EXPECT_EQ(server.RequestCount("/main/" + FileOf("File1")), 1);
    EXPECT_TRUE(fs::exists(CacheFiles() / FileOf("File1")));
}

TEST_F(RemotePackage, DamagedCacheFileIsFetchedAgainNotUsed) {
    auto& package = Init(eng::PlayMode::Host);
    UpdateToServerVersion(package);
    // Nothing has been downloaded yet, and an output stream does not create missing folders, so
    // without this the damaged file might silently not be written.
    fs::create_directories(CacheFiles());
    // The name is the one the manifest expects, but the content is 8 bytes instead of 13 + 102 =
    // 115, so a check for existence alone would accept it.
    std::ofstream(CacheFiles() / FileOf("File2")) << "tampered";
    auto h = package.LoadAssetAsync<eng::TextAsset>("File2");
    ASSERT_TRUE(StepUntilDone(h));
    ASSERT_TRUE(h->Succeeded()) << h->LastError();
    EXPECT_EQ(h->GetAsset<eng::TextAsset>()->Text().substr(0, 13), "file number 2");
}

TEST_F(RemotePackage, FileFailingTwiceArrivesWithThreeRetries) {
    // Both addresses are main, so each retry lands on the path that has the rule and is counted
    // there.
    auto& package = Init(eng::PlayMode::Host, "main", "main");
    UpdateToServerVersion(package);
    server.SetRule("/main/" + FileOf("File5"), {0, 2, -1, -1, 0});
    auto d = package.CreateResourceDownloader(10, 3, 3);
    // Loading the manifest stores no data files, so all twelve are still to be fetched.
    EXPECT_EQ(d->TotalDownloadCount(), 12);
    d->BeginDownload();
    ASSERT_TRUE(StepUntilDone(d));
    EXPECT_TRUE(d->Succeeded()) << d->Error();
    // Two failures and one success make three requests, within the four that one try and three
    // retries allow.
    EXPECT_EQ(server.RequestCount("/main/" + FileOf("File5")), 3);
    EXPECT_EQ(d->CurrentDownloadCount(), 12);
}

// One kind of failed transfer: a label for the trace, the server rule that causes it, and the text
// to look for in the reported error.
struct BrokenFile {
    const char* what;
    ferrowick::test::LoopbackHttpServer::Rule rule;
    const char* error;
};

TEST_F(RemotePackage, BrokenTransfersFailCleanlyAndLeaveNothingInTheCache) {
    const BrokenFile cases[] = {
        {"flipped byte", {0, 0, -1, 5, 0}, "hash mismatch"},
        {"truncated body", {0, 0, 20, -1, 0}, ""},
        {"not found", {404, 0, -1, -1, 0}, "HTTP 404"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case breaks a file of its own: File0, File1, then File2.
        auto address = "File" + std::to_string(n++);
        Rebuild(DefaultOptions());
        Point();
        auto& package = Init(eng::PlayMode::Host, "main", "main");
        UpdateToServerVersion(package);
        auto path = "/main/" + FileOf(address);
        server.SetRule(path, c.rule);
        // The server and its counts live through all cases, so only the difference belongs to this
        // download.
        int before = server.RequestCount(path);
        auto d = package.CreateResourceDownloader(10, 1, 3);
        std::vector<std::pair<std::string, std::string>> errors;
        std::vector<int> progress;
        // The callbacks write to locals by reference, so the downloader must not be stepped after
        // those locals are gone.
        d->SetErrorCallback(
            [&](const std::string& f, const std::string& e) { errors.emplace_back(f, e); });
        d->SetProgressCallback([&](int total, int current, std::int64_t, std::int64_t) {
            EXPECT_EQ(total, d->TotalDownloadCount());
            progress.push_back(current);
        });
        d->BeginDownload();
        ASSERT_TRUE(StepUntilDone(d));
        EXPECT_EQ(d->Status(), eng::OperationStatus::Failed);
        // Two requests fail but only one error arrives, because a file is reported once its
        // retries are used up.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, FileOf(address));
        EXPECT_NE(errors[0].second.find(c.error), std::string::npos) << errors[0].second;
        EXPECT_FALSE(fs::exists(CacheFiles() / FileOf(address)));
        // The unfinished transfer under the .part name must be gone too, not only the final file.
        EXPECT_FALSE(fs::exists(CacheFiles() / (FileOf(address) + ".part")));
        EXPECT_EQ(server.RequestCount(path) - before, 2);  // one try and one retry
        // Progress is reported for files that arrive, and one failure does not stop the rest: of
        // twelve files, eleven report.
        EXPECT_EQ(progress.size(), static_cast<std::size_t>(d->TotalDownloadCount() - 1));
        // Both resets are needed. A rule left on File0 would add a second error to the next case,
        // and a kept cache would already hold File1, so its broken transfer would never be
        // requested.
        server.SetRule(path, {});
        fs::remove_all(CacheFiles());
    }
}

TEST_F(RemotePackage, NeverMoreThanTheParallelLimitOpenAtOnce) {
    auto& package = Init(eng::PlayMode::Host);
    UpdateToServerVersion(package);
    for (int i = 0; i < 12; ++i) {
        // The delay keeps transfers open long enough to overlap. With twelve files and a limit of
        // ten, two have to wait.
        server.SetRule("/main/" + FileOf("File" + std::to_string(i)), {0, 0, -1, -1, 0.3});
    }
    auto d = package.CreateResourceDownloader(10, 0, 3);
    std::int64_t lastBytes = 0;
    d->SetProgressCallback([&](int, int, std::int64_t total, std::int64_t current) {
        EXPECT_EQ(total, d->TotalDownloadBytes());
        // Current bytes must grow with each report and end exactly at the total, so no file is
        // counted twice or left out.
        EXPECT_GT(current, lastBytes);
        lastBytes = current;
    });
    d->BeginDownload();
    ASSERT_TRUE(StepUntilDone(d, 2000));
    EXPECT_TRUE(d->Succeeded()) << d->Error();
    // Equality checks both sides: the limit is not exceeded, and it is really reached.
    EXPECT_EQ(server.PeakOpen(), 10);
    EXPECT_EQ(lastBytes, d->TotalDownloadBytes());
    for (const auto& asset : build.manifest.Assets()) {
        EXPECT_EQ(eng::Sha256OfFile(CacheFiles() / asset.file), asset.sha256);
    }
}

TEST_F(RemotePackage, CachedManifestOfAnotherVersionIsNotUsed) {
    auto& package = Init(eng::PlayMode::Host);
    auto cacheDir = dataDir() / "Packages/DefaultPackage";
    // A cached file named for a version it does not hold.
    auto other = eng::OrderedJson::parse(*eng::ReadFileBytes(
        content.Root() / "data/ReadOnly/Packages/DefaultPackage/manifest.json"));
    // Only the version inside is changed. The file is written after Init and before the update,
    // under the name the update will look for, and the single server request shows it was passed
    // over.
    other["version"] = "otherversion";
    std::ofstream(cacheDir / ("DefaultPackage_" + build.manifest.Version() + ".json"))
        << other.dump();
    UpdateToServerVersion(package);
    EXPECT_EQ(package.ActiveManifest()->Version(), build.manifest.Version());
    EXPECT_EQ(server.RequestCount("/main/DefaultPackage_" + build.manifest.Version() + ".json"), 1);
}

TEST_F(RemotePackage, ServedManifestOfAnotherVersionIsRefusedAndThePreviousStays) {
    auto& package = Init(eng::PlayMode::Host);
    UpdateToServerVersion(package);
    auto other = eng::OrderedJson::parse(*eng::ReadFileBytes(
        content.Root() / "data/ReadOnly/Packages/DefaultPackage/manifest.json"));
    // The content is the unchanged manifest, which still states the built version while its name
    // says v2. It goes into both folders so that the fallback gives the same answer and not a
    // missing file.
    std::ofstream(content.Root() / "server/main/DefaultPackage_v2.json") << other.dump();
    std::ofstream(content.Root() / "server/fallback/DefaultPackage_v2.json") << other.dump();
    auto op = package.UpdatePackageManifestAsync("v2", 3);
    ASSERT_TRUE(StepUntilDone(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find("/version"), std::string::npos) << op->Error();
    EXPECT_EQ(package.ActiveManifest()->Version(), build.manifest.Version());
}

TEST_F(RemotePackage, SlowServerFailsTheRequestAfterItsTimeout) {
    auto& package = Init(eng::PlayMode::Host, "main", "main");
    server.SetRule("/main/DefaultPackage.version", {0, 0, -1, -1, 10});
    auto version = package.RequestPackageVersionAsync(false, 1);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntilDone(version, 5000));
    EXPECT_FALSE(version->Succeeded());
    // The reply is held for ten seconds, so ending in under six shows that the request gave up and
    // did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(RemotePackage, MalformedVersionTextIsRefused) {
    auto& package = Init(eng::PlayMode::Host, "main", "main");
    // The version becomes part of the manifest's file name, so text with slashes in it would name
    // another path. It has to be refused here, before a manifest is requested.
    std::ofstream(content.Root() / "server/main/DefaultPackage.version") << "1.0/../x";
    auto version = package.RequestPackageVersionAsync(false, 3);
    ASSERT_TRUE(StepUntilDone(version));
    EXPECT_FALSE(version->Succeeded());
    EXPECT_NE(version->Error().find("malformed version"), std::string::npos) << version->Error();
}

TEST_F(RemotePackage, ClearCacheRemovesOnlyUnreferencedFilesAndLeftovers) {
    auto& package = Init(eng::PlayMode::Host);
    UpdateToServerVersion(package);
    auto d = package.CreateResourceDownloader(10, 0, 3);
    d->BeginDownload();
    ASSERT_TRUE(StepUntilDone(d));
    // The first name is not listed in the manifest. The second is a leftover beside File0, which
    // is listed, so the .part file must go while File0 stays.
    std::ofstream(CacheFiles() / (std::string(64, 'e') + ".txt")) << "old";
    std::ofstream(CacheFiles() / (FileOf("File0") + ".part")) << "half";
    auto op = package.ClearUnusedCacheFilesAsync();
    ASSERT_TRUE(StepUntilDone(op));
    EXPECT_TRUE(op->Succeeded());
    std::set<std::string> expected, left;
    for (const auto& asset : build.manifest.Assets()) {
        expected.insert(asset.file);
    }
    for (const auto& e : fs::directory_iterator(CacheFiles())) {
        left.insert(e.path().filename().string());
    }
    // Comparing whole sets catches both a leftover that was kept and a listed file that was
    // removed, whatever order the folder is read in.
    EXPECT_EQ(left, expected);
}

}  // namespace
