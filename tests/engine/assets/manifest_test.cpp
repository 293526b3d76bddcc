/*
 * Checks the package manifest's reader, writer, file-name rule and version, and the SHA-256 they
 * rest on. GoodManifest supplies a small valid document; one test reads it, writes it and reads it
 * again, and another changes it in one place at a time and expects an error that names the package
 * and that place. The version test rebuilds the digest by hand from the entries.
 */
#include "engine/assets/manifest.h"

#include <gtest/gtest.h>

#include "engine/assets/json_text.h"
#include "engine/assets/sha256.h"

namespace {

// Gives a string as long as a SHA-256 in hex. Characters such as 'a' or '1' make it well formed,
// while 'g' keeps the length right and the digits wrong.
std::string Hash(char c) {
    return std::string(64, c);
}

// Two entries, with A depending on B, so the refusal cases can create duplicates, cycles and
// mismatched names by changing one value. Each file name begins with the entry's own hash; A adds
// an extension and B has none.
eng::OrderedJson GoodManifest() {
    return eng::OrderedJson::parse(R"({"format": 1, "package": "DefaultPackage",
      "version": "0123456789abcdef", "assets": [
        {"address": "A", "path": "Assets/Bundles/A.txt", "kind": "text", "tags": ["T"],
         "file": ")" + Hash('a') + R"(.txt", "size": 3, "sha256": ")" +
                                   Hash('a') + R"(",
         "deps": ["B"]},
        {"address": "B", "path": "Assets/Bundles/B.txt", "kind": "text", "tags": [],
         "file": ")" + Hash('b') + R"(", "size": 0, "sha256": ")" +
                                   Hash('b') + R"(",
         "deps": []}]})");
}

TEST(Manifest, ReadsAndWritesTheSameEntries) {
    auto read = eng::ReadManifest(GoodManifest().dump(), "DefaultPackage");
    ASSERT_TRUE(read.manifest) << read.error;
    const auto& m = *read.manifest;
    EXPECT_EQ(m.Version(), "0123456789abcdef");
    ASSERT_EQ(m.Assets().size(), 2u);
    // The address and the path must lead to the same entry; the comparison is between pointers,
    // not contents.
    EXPECT_EQ(m.Find("A"), m.Find("Assets/Bundles/A.txt"));
    EXPECT_EQ(m.Find("a"), nullptr);  // no case folding
    EXPECT_EQ(m.Find("A.txt"), nullptr);
    EXPECT_EQ(m.WithTag("T").size(), 1u);
    // The entries are compared rather than the text, so the writer is free to format differently
    // from the input.
    auto again = eng::ReadManifest(eng::WriteManifest(m), "DefaultPackage");
    ASSERT_TRUE(again.manifest) << again.error;
    EXPECT_EQ(again.manifest->Assets(), m.Assets());
}

// One change to the good manifest. With remove set, the field at the pointer is erased and value
// is not used.
struct BadManifest {
    const char* what;
    const char* pointer;  // JSON pointer of the change; the refusal names it
    eng::OrderedJson value;
    bool remove = false;
};

TEST(Manifest, RefusesBadManifestsNamingPackageAndPointer) {
    // The address cases make B collide with A's address and then with A's path, since a lookup
    // accepts either. The last case makes B depend on A, which closes the circle A, B, A.
    const std::vector<BadManifest> cases = {
        {"missing field", "/assets/0/sha256", nullptr, true},
        {"63-digit hash", "/assets/0/sha256", std::string(63, 'a')},
        {"upper-case hash", "/assets/0/sha256", std::string(64, 'A')},
        {"file name with a slash", "/assets/0/file", "../" + Hash('a')},
        {"file name with dots", "/assets/1/file", Hash('b') + "/../x"},
        {"file name of another hash", "/assets/1/file", Hash('c')},
        {"duplicate address", "/assets/1/address", "A"},
        {"address equal to another's path", "/assets/1/address", "Assets/Bundles/A.txt"},
        {"wrong format number", "/format", 2},
        {"other package", "/package", "OtherPackage"},
        {"bad version", "/version", "1 0"},
        {"negative size", "/assets/0/size", -1},
        {"tags not a list", "/assets/0/tags", "T"},
        {"dependency on a missing address", "/assets/0/deps/0", "Nowhere"},
        {"dependency cycle", "/assets/1/deps", eng::OrderedJson::array({"A"})},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        auto json = GoodManifest();
        eng::OrderedJson::json_pointer pointer(bad.pointer);
        if (bad.remove) {
            // erase takes a key, so the pointer is split into the parent object and its last part.
            // This works for fields of an object, not for elements of an array.
            json[pointer.parent_pointer()].erase(pointer.back());
        } else {
            json[pointer] = bad.value;
        }
        auto read = eng::ReadManifest(json.dump(), "DefaultPackage");
        EXPECT_FALSE(read.manifest);
        EXPECT_NE(read.error.find("DefaultPackage"), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(bad.pointer), std::string::npos) << read.error;
    }
}

TEST(Manifest, RefusesTextThatIsNotJson) {
    // Covers text that does not parse, JSON whose top level is not an object, and an object that
    // has a format and nothing else.
    for (const char* text : {"", "{", "[1, 2]", "null", "{\"format\": 1}"}) {
        SCOPED_TRACE(text);
        auto read = eng::ReadManifest(text, "DefaultPackage");
        EXPECT_FALSE(read.manifest);
        EXPECT_NE(read.error.find("package DefaultPackage"), std::string::npos) << read.error;
    }
}

TEST(Manifest, FileNamesFollowTheHashPattern) {
    struct Case {
        std::string name;
        bool ok;
    };
    // A valid name is 64 lower-case hex digits, alone or followed by a dot and an extension. Eight
    // letters after the dot pass and nine do not; an empty extension, capitals or a second dot are
    // refused too.
    const std::vector<Case> cases = {
        {Hash('0'), true},
        {Hash('f') + ".json", true},
        {Hash('1') + ".abcdefgh", true},
        {Hash('1') + ".abcdefghi", false},
        {Hash('1') + ".", false},
        {Hash('1') + ".JSON", false},
        {Hash('g'), false},
        {"x" + Hash('1'), false},
        {Hash('1') + ".a.b", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::IsValidPackageFileName(c.name), c.ok) << c.name;
    }
}

TEST(Manifest, VersionIsSixteenHexDigitsOfTheSortedPairs) {
    std::vector<eng::AssetEntry> a(2), b(2);
    // b holds the same two entries in the opposite order, so equal versions show that the order of
    // the list has no effect.
    a[0].address = b[1].address = "A";
    a[1].address = b[0].address = "B";
    a[0].sha256 = b[1].sha256 = Hash('1');
    a[1].sha256 = b[0].sha256 = Hash('2');
    EXPECT_EQ(eng::ComputePackageVersion(a), eng::ComputePackageVersion(b));
    // The digest covers address, tab, hash and newline for each entry in address order, and the
    // first 16 of its 64 hex digits are the version. A change to this layout would give unchanged
    // content a new version.
    EXPECT_EQ(eng::ComputePackageVersion(a),
              eng::Sha256Hex("A\t" + Hash('1') + "\nB\t" + Hash('2') + "\n").substr(0, 16));
}

TEST(Sha256, MatchesKnownDigests) {
    EXPECT_EQ(eng::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    eng::Sha256 sha;
    // Fed in two pieces, the input must give the digest of "abc", so state has to carry over
    // between updates.
    sha.Update("ab");
    sha.Update("c");
    EXPECT_EQ(sha.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
