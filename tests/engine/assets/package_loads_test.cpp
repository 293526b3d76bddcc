/*
 * Exercises loading from a built package, frame by frame. The fixture registers a test type,
 * writes a small content folder and builds it; most tests then open the package offline, request
 * assets and step the engine until the handles finish. Results arrive only through stepping, so a
 * handle must be waited on before its asset or error is read. The later tests cover failed
 * initialisation, cancelled waits and the separate Resources lookup by name.
 */
#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

// The defaults matter to the tests: Tune.asset.json leaves out speed, and the loaded value must
// still be 2.
struct Tuning {
    int count = 1;
    float speed = 2.f;
    std::string label = "default";
};

// The base class has already pointed the asset system at the scratch folders when this constructor
// runs. Content is written first and built last, so each test starts with a package on disk but
// none opened. A test that writes more content has to call BuildContent again.
class PackageLoads : public PackageTest {
protected:
    PackageLoads() {
        // The name registered here is the one the JSON files give as "type", and the field names
        // are the keys allowed under "fields".
        engine()
            .Types()
            .Register<Tuning>("Test.Tuning")
            .Field("count", &Tuning::count, eng::FieldKind::Int)
            .Field("speed", &Tuning::speed, eng::FieldKind::Float)
            .Field("label", &Tuning::label, eng::FieldKind::String);
        content.Write(
            "package.json",
            R"({"name": "DefaultPackage", "collectors": [{"folder": "UI", "tags": ["UIAtlas"]}]})");
        content.Write("Bundles/UI/Hello.txt", "hello");
        content.Write("Bundles/Data/Tune.asset.json",
                      R"({"type": "Test.Tuning", "fields": {"count": 7, "label": "seven"}})");
        // The build accepts this file although "many" is not an integer, since no data check is
        // given for the type. The mistake surfaces only when the asset is loaded.
        content.Write("Bundles/Data/Bad.asset.json",
                      R"({"type": "Test.Tuning", "fields": {"count": "many"}})");
        BuildContent();
    }
};

// Asks for one asset by address, by path and by the info found through its tag. Equal pointers at
// the end show that the three handles share a single loaded object rather than equal copies.
TEST_F(PackageLoads, AddressPathTagAndInfoReachTheSameAsset) {
    auto& package = InitOffline();
    auto infos = package.GetAssetInfos("UIAtlas");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].address, "Hello");
    EXPECT_EQ(infos[0].path, "Assets/Bundles/UI/Hello.txt");
    EXPECT_EQ(infos[0].kind, "text");
    std::vector<std::shared_ptr<eng::AssetHandle>> handles = {
        package.LoadAssetAsync<eng::TextAsset>("Hello"),
        package.LoadAssetAsync("Assets/Bundles/UI/Hello.txt"),
        package.LoadAssetAsync(infos[0]),
    };
    for (auto& h : handles) {
        ASSERT_TRUE(StepUntilDone(h));
        ASSERT_TRUE(h->Succeeded()) << h->LastError();
    }
    auto text = handles[0]->GetAsset<eng::TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_EQ(handles[1]->GetAsset<eng::TextAsset>(), text);
    EXPECT_EQ(handles[2]->GetAsset<eng::TextAsset>(), text);
    EXPECT_EQ(handles[0]->GetAsset<Tuning>(), nullptr);  // another type gives none
}

// The locations miss in different ways: wrong case, an added extension, a path without "Assets/"
// and a step to the parent folder. Lookup is exact, so none of them may fall back to Hello.
TEST_F(PackageLoads, UnknownLocationFailsWithItsTextAndOneErrorLine) {
    auto& package = InitOffline();
    // Counted after initialisation, so earlier errors don't matter. The final + 4 is one line for
    // each location.
    int before = logs().Count(eng::LogType::Error);
    for (const char* location : {"hello", "Hello.txt", "Bundles/UI/Hello.txt", "../Hello"}) {
        SCOPED_TRACE(location);
        auto h = package.LoadAssetAsync(location);
        // Even a hopeless request is not finished on return, so callers can treat failure like any
        // other completion.
        EXPECT_FALSE(h->IsDone());
        ASSERT_TRUE(StepUntilDone(h));
        EXPECT_EQ(h->Status(), eng::OperationStatus::Failed);
        EXPECT_EQ(h->LastError(), std::string("location not found: ") + location);
        EXPECT_EQ(h->GetAssetObject().value, nullptr);
    }
    EXPECT_EQ(logs().Count(eng::LogType::Error), before + 4);
}

TEST_F(PackageLoads, DataAssetIsBuiltThroughItsFieldTable) {
    auto& package = InitOffline();
    auto good = package.LoadAssetAsync<Tuning>("Tune");
    auto bad = package.LoadAssetAsync<Tuning>("Bad");
    // The asset itself is fine, but asking for it as another type makes the load fail instead of
    // succeeding with null.
    auto wrong = package.LoadAssetAsync<eng::TextAsset>("Tune");
    ASSERT_TRUE(StepUntilDone(good) && StepUntilDone(bad) && StepUntilDone(wrong));
    ASSERT_TRUE(good->Succeeded()) << good->LastError();
    auto tune = good->GetAsset<Tuning>();
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->count, 7);
    EXPECT_FLOAT_EQ(tune->speed, 2.f);  // missing field keeps its default
    EXPECT_EQ(tune->label, "seven");
    EXPECT_FALSE(bad->Succeeded());
    EXPECT_NE(bad->LastError().find("\"count\""), std::string::npos) << bad->LastError();
    EXPECT_FALSE(wrong->Succeeded());
    EXPECT_EQ(wrong->GetAsset<Tuning>(), nullptr);
}

// With three load frames, three steps must each raise the progress while the handle stays
// unfinished and below 1. Completion has to follow within the next three steps, and only then may
// the callback run.
TEST_F(PackageLoads, HeldLoadsRaiseProgressOverTheFramesBeforeCompleting) {
    auto& package = InitOffline();
    eng::Engine::Current()->Assets().SetLoadFrames(3);
    auto h = package.LoadAssetAsync("Hello");
    EXPECT_FALSE(h->IsDone());
    EXPECT_EQ(h->Progress(), 0.f);
    std::vector<float> seen;
    bool called = false;
    h->OnCompleted([&](eng::AsyncOperation&) { called = true; });
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_FALSE(h->IsDone());
        seen.push_back(h->Progress());
    }
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
    EXPECT_LT(seen[2], 1.f);
    EXPECT_FALSE(called);
    ASSERT_TRUE(StepUntilDone(h, 3));
    EXPECT_TRUE(h->Succeeded());
    EXPECT_TRUE(called);
    EXPECT_EQ(h->Progress(), 1.f);
    bool late = false;
    h->OnCompleted([&](eng::AsyncOperation&) { late = true; });
    EXPECT_TRUE(late);  // at once when already done
}

// Two handles count as one loaded asset. It stays loaded until the last valid handle is released,
// so releasing a twice must not use up b's share. The pointer taken from a keeps the object itself
// alive after the package has dropped it.
TEST_F(PackageLoads, HandlesShareOneAssetThatOutlivesItsLastHandleInHolders) {
    auto& package = InitOffline();
    auto a = package.LoadAssetAsync("Hello");
    auto b = package.LoadAssetAsync("Hello");
    ASSERT_TRUE(StepUntilDone(a) && StepUntilDone(b));
    EXPECT_EQ(package.LoadedCount(), 1u);
    auto held = a->GetAsset<eng::TextAsset>();
    a->Release();
    a->Release();  // a second release does nothing
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetAsset<eng::TextAsset>(), nullptr);
    EXPECT_TRUE(package.IsLoaded("Hello"));
    b->Release();
    EXPECT_FALSE(package.IsLoaded("Hello"));
    EXPECT_EQ(held->Text(), "hello");  // read under AddressSanitizer
    auto again = package.LoadAssetAsync("Hello");
    ASSERT_TRUE(StepUntilDone(again));
    // Comparing addresses is reliable because held still owns the old object, so the new one
    // cannot be placed at the same address.
    EXPECT_NE(again->GetAsset<eng::TextAsset>(), held);  // loaded afresh
}

TEST_F(PackageLoads, OfflineRefusesAFileOfTheWrongSize) {
    // Built again only to learn the stored file's name, which comes from its hash.
    auto build = BuildContent();
    const auto* hello = build.manifest.Find("Hello");
    // Replaces the 5 bytes of "hello" with 17, while the manifest keeps the old size.
    // Initialisation still succeeds; the mismatch is found when the asset is loaded.
    std::ofstream(content.Root() / "data/ReadOnly/Packages/DefaultPackage/files" / hello->file)
        << "hello, but longer";
    auto& package = InitOffline();
    auto h = package.LoadAssetAsync("Hello");
    ASSERT_TRUE(StepUntilDone(h));
    EXPECT_FALSE(h->Succeeded());
    EXPECT_NE(h->LastError().find("size mismatch"), std::string::npos) << h->LastError();
}

// Simulation mode must give the same asset list and version as a real build of the same content,
// so that code tested in one mode sees the same data in the other.
TEST_F(PackageLoads, EditorSimulationManifestEqualsTheBuiltOne) {
    auto built = BuildContent();
    auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
    auto op = package.InitializeAsync({eng::PlayMode::EditorSimulation, nullptr, {}, {}, {}, {}});
    ASSERT_TRUE(StepUntilDone(op));
    ASSERT_TRUE(op->Succeeded()) << op->Error();
    EXPECT_EQ(package.ActiveManifest()->Assets(), built.manifest.Assets());
    EXPECT_EQ(package.ActiveManifest()->Version(), built.manifest.Version());
    auto h = package.LoadAssetAsync<eng::TextAsset>("Hello");
    ASSERT_TRUE(StepUntilDone(h));
    EXPECT_EQ(h->GetAsset<eng::TextAsset>()->Text(), "hello");
}

// One way for initialisation to fail, with a fragment its error must contain.
struct InitCase {
    const char* what;
    eng::PlayMode mode;
    bool removeManifest;
    const char* error;
};

TEST_F(PackageLoads, InitialisationFailuresNameTheirCause) {
    const InitCase cases[] = {
        {"custom mode", eng::PlayMode::Custom, false, "play mode Custom is not supported"},
        {"missing manifest", eng::PlayMode::Offline, true, "missing manifest"},
        {"host without services", eng::PlayMode::Host, false, "needs remote services"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeManifest) {
            std::filesystem::remove(content.Root() /
                                    "data/ReadOnly/Packages/DefaultPackage/manifest.json");
        }
        // A new name per case (P0, P1, P2) gives each one a package that has not been initialised
        // before.
        auto& package = eng::Engine::Current()->Assets().CreatePackage("P" + std::to_string(n++));
        auto op = package.InitializeAsync({c.mode, nullptr, {}, {}, {}, {}});
        ASSERT_TRUE(StepUntilDone(op));
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->Error().find(c.error), std::string::npos) << op->Error();
        EXPECT_FALSE(package.IsInitialized());
    }
}

// Walks one package object through failure, retry and a refused repeat. The manifest is saved,
// deleted and put back, so the retry differs from the first attempt only in the file being there.
TEST_F(PackageLoads, FailedInitialisationCanBeRetriedButASucceededOneCannot) {
    auto manifest = content.Root() / "data/ReadOnly/Packages/DefaultPackage/manifest.json";
    auto saved = *eng::ReadFileBytes(manifest);
    std::filesystem::remove(manifest);
    auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
    auto first = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
    ASSERT_TRUE(StepUntilDone(first));
    EXPECT_FALSE(first->Succeeded());
    EXPECT_NE(first->Error().find("manifest.json"), std::string::npos);
    // A package that failed to open still hands out a handle; the failure is reported through it
    // after stepping.
    auto load = package.LoadAssetAsync("Hello");
    ASSERT_TRUE(StepUntilDone(load));
    EXPECT_FALSE(load->Succeeded());  // nothing loads from a failed package

    eng::WriteFileAtomically(manifest, saved);
    auto retry = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
    ASSERT_TRUE(StepUntilDone(retry));
    EXPECT_TRUE(retry->Succeeded()) << retry->Error();
    auto third = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
    ASSERT_TRUE(StepUntilDone(third));
    EXPECT_FALSE(third->Succeeded());
    EXPECT_NE(third->Error().find("already initialised"), std::string::npos);
    // The refused third call must not undo the successful second one.
    EXPECT_TRUE(package.IsInitialized());
}

// Without remote services, the version request answers from the installed manifest. Updating to
// that same version succeeds, another version is refused by name, and there is nothing to
// download.
TEST_F(PackageLoads, OfflineVersionAndManifestRequestsAnswerTheInstalledVersion) {
    auto& package = InitOffline();
    auto version = package.RequestPackageVersionAsync(true, 60);
    ASSERT_TRUE(StepUntilDone(version));
    EXPECT_EQ(version->Version(), package.ActiveManifest()->Version());
    auto same = package.UpdatePackageManifestAsync(version->Version(), 60);
    auto other = package.UpdatePackageManifestAsync("0000000000000000", 60);
    ASSERT_TRUE(StepUntilDone(same) && StepUntilDone(other));
    EXPECT_TRUE(same->Succeeded());
    EXPECT_EQ(other->Error(), "package DefaultPackage: version 0000000000000000 is not installed");
    auto downloader = package.CreateResourceDownloader(10, 3, 60);
    EXPECT_EQ(downloader->TotalDownloadCount(), 0);
}

TEST_F(PackageLoads, ManifestProblemsFailInitialisationNamingThePointer) {
    auto manifest = content.Root() / "data/ReadOnly/Packages/DefaultPackage/manifest.json";
    auto json = eng::OrderedJson::parse(*eng::ReadFileBytes(manifest));
    // A SHA-256 in hex has 64 digits, so 63 valid ones are wrong by length alone. The rest of the
    // manifest is kept, which lets the error be pinned to this one pointer.
    json["assets"][0]["sha256"] = std::string(63, 'a');
    eng::WriteFileAtomically(manifest, json.dump());
    auto& package = eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
    auto op = package.InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
    ASSERT_TRUE(StepUntilDone(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find("/assets/0/sha256"), std::string::npos) << op->Error();
    EXPECT_NE(op->Error().find("DefaultPackage"), std::string::npos) << op->Error();
}

// Waits for an operation and notes how the wait ended; the text stays empty while it is still
// waiting. The operation and token are taken by value so the coroutine holds its own copies across
// suspension. The outcome is a plain pointer, so its string must live until the coroutine ends.
eng::Task<> AwaitAndRecord(std::shared_ptr<eng::AsyncOperation> op, eng::CancellationToken token,
                           std::string* outcome) {
    try {
        co_await eng::AwaitOperation(op, token);
        *outcome = "done";
    } catch (const eng::OperationCanceled&) {
        *outcome = "canceled";
    }
}

// Loads are held for 5 frames and the cancel takes effect by the third, so the second wait ends
// while its load is still running. That load must finish on its own afterwards.
TEST_F(PackageLoads, TasksAwaitLoadsAndCancellingEndsTheWaitNotTheLoad) {
    auto& package = InitOffline();
    eng::Engine::Current()->Assets().SetLoadFrames(5);
    auto waited = package.LoadAssetAsync("Hello");
    auto abandoned = package.LoadAssetAsync("Tune");
    std::string first, second;
    eng::CancellationSource source;
    AwaitAndRecord(waited, {}, &first).Forget();
    AwaitAndRecord(abandoned, source.Token(), &second).Forget();
    Step(2);
    source.Cancel();
    // Gives the cancelled coroutine a frame to resume and record its outcome before the check.
    Step();
    EXPECT_EQ(second, "canceled");
    EXPECT_FALSE(abandoned->IsDone());
    ASSERT_TRUE(StepUntilDone(waited));
    Step();
    EXPECT_EQ(first, "done");
    ASSERT_TRUE(StepUntilDone(abandoned));
    EXPECT_TRUE(abandoned->Succeeded());  // the load itself went on
}

// No package is initialised here, since Resources works without one. The files are written after
// the constructor's build, hence the second BuildContent.
TEST_F(PackageLoads, ResourcesLoadByExactNameOnly) {
    content.Write("Resources/Broken.asset.json",
                  R"({"type": "Test.Tuning", "fields": {"speeed": 1}})");
    content.Write("Resources/Tune.asset.json",
                  R"({"type": "Test.Tuning", "fields": {"count": 3}})");
    BuildContent();
    auto tune = eng::Resources::Load<Tuning>("Tune");
    ASSERT_NE(tune, nullptr);
    // The count tells the two Tune assets apart: 3 comes from Resources, 7 would be the one in
    // Bundles.
    EXPECT_EQ(tune->count, 3);
    EXPECT_EQ(eng::Resources::Load<Tuning>("Tune"), tune);
    int errors = logs().Count(eng::LogType::Error);
    EXPECT_EQ(eng::Resources::Load<Tuning>("Missing"), nullptr);
    EXPECT_EQ(eng::Resources::Load<Tuning>("../Tune"), nullptr);
    // Case has to match as well, whatever the file system under it would accept.
    EXPECT_EQ(eng::Resources::Load<Tuning>("tune"), nullptr);
    EXPECT_EQ(logs().Count(eng::LogType::Error), errors);  // missing names log nothing
    EXPECT_EQ(eng::Resources::Load<Tuning>("Broken"), nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "\"speeed\""));
    EXPECT_EQ(eng::Resources::Load<eng::TextAsset>("Tune"), nullptr);
    // The two new lines are the unknown field in Broken and the request for Tune as a TextAsset. A
    // missing name is a quiet null, but a file that exists and can't be given as asked is an
    // error.
    EXPECT_EQ(logs().Count(eng::LogType::Error), errors + 2);
    eng::Resources::Unload(tune);
    // After Unload the name is loaded again into a new object. tune still holds the old one, so
    // the addresses must differ.
    EXPECT_NE(eng::Resources::Load<Tuning>("Tune"), tune);
}

}  // namespace
