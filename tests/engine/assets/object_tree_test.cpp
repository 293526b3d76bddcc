/*
 * Checks how live objects are built from JSON templates, how live objects are cloned, and what bad
 * trees report. The fixture registers a Recorder component with reference fields and writes a
 * Panel template that uses the Icon asset and nests the Inner template; most of the work is then
 * done on copies of Panel. At its wake a Recorder logs what its references lead to, so the log
 * shows both the order of the wakes and whether the references were set by then. That log is
 * static and has to be cleared before a test relies on its contents.
 */
#include "engine/assets/object_tree.h"

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/field_io.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

// Records, at its wake, what its references already point at.
class Recorder : public eng::Component {
public:
    eng::Ref<eng::GameObject> target;
    eng::Ref<Recorder> peer;
    eng::AssetObject icon;
    int value = 0;
    std::string label = "none";

    // Static because the engine creates the components, which leaves the test no chance to hand
    // them a log before they wake. It outlives a single test, so the fixture's constructor empties
    // it.
    static std::vector<std::string>& Wakes() {
        static std::vector<std::string> wakes;
        return wakes;
    }
    void OnWake() override {
        auto* t = target.Get();
        auto* p = peer.Get();
        // A reference that leads nowhere is written as "-", as in "Slider target=Item1 peer=-".
        Wakes().push_back(GetObject().Name() + " target=" + (t ? t->Name() : "-") +
                          " peer=" + (p ? p->GetObject().Name() : "-"));
    }
};

class ObjectTrees : public PackageTest {
protected:
    ObjectTrees() {
        Recorder::Wakes().clear();
        auto& types = engine().Types();
        // Registered first because the description of the icon field below points to this type.
        auto& assetType = eng::RegisterAssetObjectType(types);
        // The type is registered before its fields are described, since peer is a reference to a
        // Recorder and needs the type's own info.
        auto& recorder = types.Register<Recorder>("Test.Recorder").Info();
        eng::TypeBuilder<Recorder>(types, recorder)
            .Field("target", &Recorder::target, eng::FieldKind::ObjectRef)
            .Field("peer", &Recorder::peer, eng::FieldKind::ComponentRef, &recorder)
            .Field("icon", &Recorder::icon, eng::FieldKind::Custom, &assetType)
            .Field("value", &Recorder::value, eng::FieldKind::Int)
            .Field("label", &Recorder::label, eng::FieldKind::String);
        content.Write("Bundles/Icon.txt", "icon");
        // Leaf refers to id 1, the root of this template. Ids are local to their template, so this
        // must not be mixed up with id 1 of Panel, which nests it.
        content.Write("Bundles/Inner.template.json", R"({"format": 1, "objects": [
          {"id": 1, "name": "Inner", "children": [
            {"id": 2, "name": "Leaf", "components": [
              {"id": 3, "type": "Test.Recorder", "fields": {"target": {"ref": 1}}}]}]}]})");
        // The references point forward: the root names 5 and 6, and Slider names 9, all further on
        // in the text, so they can be set once those objects exist. The last child nests Inner as
        // id 9, with a name and position of its own in place of the template's.
        content.Write("Bundles/Panel.template.json", R"({"format": 1, "objects": [
          {"id": 1, "name": "UIWindow", "layer": 5, "position": [1, 2, 3], "components": [
             {"id": 2, "type": "Test.Recorder", "fields": {
                "target": {"ref": 5}, "peer": {"ref": 6}, "icon": {"asset": "Icon"}}}],
           "children": [
             {"id": 5, "name": "Slider", "components": [
                {"id": 6, "type": "Test.Recorder", "fields": {"value": 3, "target": {"ref": 9}}}]},
             {"id": 7, "name": "Hidden", "active": false},
             {"template": "Inner", "id": 9, "name": "Item1", "position": [0, 5, 0]}]}]})");
        BuildContent();
    }

    // Sets up the package and steps until Panel is loaded; the caller has to keep the handle for
    // as long as it makes copies from it. EXPECT is used because a fatal ASSERT cannot return from
    // a function that has a result.
    std::shared_ptr<eng::AssetHandle> LoadPanel() {
        auto& package = InitOffline();
        auto handle = package.LoadAssetAsync("Panel");
        EXPECT_TRUE(StepUntilDone(handle));
        EXPECT_TRUE(handle->Succeeded()) << handle->LastError();
        return handle;
    }

    // Looks at direct children and returns the first with the name, or null. A deeper object takes
    // one call per level, as with Leaf, which is reached through Item1.
    static eng::GameObject* Child(eng::GameObject& o, const std::string& name) {
        for (auto* t : o.GetTransform().Children()) {
            if (t->GetObject().Name() == name) {
                return &t->GetObject();
            }
        }
        return nullptr;
    }
};

TEST_F(ObjectTrees, TemplateCopyPointsIntoItselfAndWakesAfterEverythingExists) {
    auto handle = LoadPanel();
    auto& parent = world().CreateObject("Parent");
    auto* a = handle->Instantiate(&parent.GetTransform());
    auto* b = handle->Instantiate(&parent.GetTransform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(&a->GetTransform().Parent()->GetObject(), &parent);
    EXPECT_EQ(a->Layer(), 5);
    EXPECT_EQ(a->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    auto* slider = Child(*a, "Slider");
    auto* hidden = Child(*a, "Hidden");
    auto* item = Child(*a, "Item1");
    ASSERT_TRUE(slider && hidden && item);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_EQ(item->GetTransform().LocalPosition(), glm::vec3(0, 5, 0));
    auto* leaf = Child(*item, "Leaf");
    ASSERT_NE(leaf, nullptr);

    auto* root = a->GetComponent<Recorder>();
    EXPECT_EQ(root->target.Get(), slider);
    EXPECT_EQ(root->peer.Get(), slider->GetComponent<Recorder>());
    EXPECT_EQ(slider->GetComponent<Recorder>()->value, 3);
    EXPECT_EQ(slider->GetComponent<Recorder>()->target.Get(), item);
    EXPECT_EQ(leaf->GetComponent<Recorder>()->target.Get(), item);  // the instance's own root
    // b comes from the same loaded template, yet its reference must lead to its own Slider and not
    // to the one under a.
    EXPECT_EQ(b->GetComponent<Recorder>()->target.Get(), Child(*b, "Slider"));
    EXPECT_EQ(root->label, "none");  // a missing field keeps its default

    // References were set before any wake ran.
    ASSERT_EQ(Recorder::Wakes().size(), 6u);
    // Three recorders in each of two copies make the six wakes. The first copy's come first,
    // parent before child, and already show their references.
    EXPECT_EQ(Recorder::Wakes()[0], "UIWindow target=Slider peer=Slider");
    EXPECT_EQ(Recorder::Wakes()[1], "Slider target=Item1 peer=-");
    EXPECT_EQ(Recorder::Wakes()[2], "Leaf target=Item1 peer=-");

    // Asset references share the loaded asset.
    auto direct =
        eng::Engine::Current()->Assets().GetPackage("DefaultPackage")->LoadAssetAsync("Icon");
    ASSERT_TRUE(StepUntilDone(direct));
    auto icon = direct->GetAsset<eng::TextAsset>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(root->icon.As<eng::TextAsset>(), icon);
    EXPECT_EQ(b->GetComponent<Recorder>()->icon.As<eng::TextAsset>(), icon);
}

TEST_F(ObjectTrees, InstancesKeepTheirTemplateLoadedAfterTheHandleIsReleased) {
    auto handle = LoadPanel();
    auto* copy = handle->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto& package = *eng::Engine::Current()->Assets().GetPackage("DefaultPackage");
    // From here the live copy is what keeps Panel loaded, and Icon along with it.
    handle->Release();
    EXPECT_TRUE(package.IsLoaded("Panel"));
    EXPECT_TRUE(package.IsLoaded("Icon"));
    // Destruction takes effect during the step, and with the last user gone both assets are
    // unloaded.
    eng::Destroy(*copy);
    Step();
    EXPECT_FALSE(package.IsLoaded("Panel"));
    EXPECT_FALSE(package.IsLoaded("Icon"));
}

TEST_F(ObjectTrees, InstantiateOperationCompletesLaterWithAnInactiveRoot) {
    auto handle = LoadPanel();
    // Null asks for no parent, and false for a root that is inactive when the operation completes.
    auto op = handle->InstantiateAsync(nullptr, false);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->Result(), nullptr);
    ASSERT_TRUE(StepUntilDone(op));
    ASSERT_TRUE(op->Succeeded()) << op->Error();
    ASSERT_NE(op->Result(), nullptr);
    EXPECT_EQ(op->Result()->Name(), "UIWindow");
    EXPECT_FALSE(op->Result()->ActiveSelf());
    EXPECT_EQ(op->Progress(), 1.f);
}

TEST_F(ObjectTrees, LiveObjectClonesWithInnerReferencesMovedAndOuterOnesKept) {
    auto handle = LoadPanel();
    auto* original = handle->Instantiate();
    ASSERT_NE(original, nullptr);
    auto& outside = world().CreateObject("Outside");
    auto* slider = Child(*original, "Slider");
    // This pointed at Item1, inside the tree. Aiming it outside gives the clone one reference to
    // keep, beside the root's references, which must move over to the copy.
    slider->GetComponent<Recorder>()->target = &outside;
    slider->GetComponent<Recorder>()->label = "changed at run time";
    // Both active flags are turned away from the template's values, so the checks below can tell a
    // clone of the live object from a fresh copy of the template.
    Child(*original, "Hidden")->SetActive(true);
    Child(*original, "Item1")->SetActive(false);
    // Drops the wakes of the original, so that the first entry read below belongs to the clone.
    Recorder::Wakes().clear();

    auto& parent = world().CreateObject("Parent");
    auto* copy = eng::Instantiate(*original, &parent.GetTransform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(&copy->GetTransform().Parent()->GetObject(), &parent);
    auto* copySlider = Child(*copy, "Slider");
    ASSERT_NE(copySlider, nullptr);
    EXPECT_NE(copySlider, slider);
    auto* root = copy->GetComponent<Recorder>();
    EXPECT_EQ(root->target.Get(), copySlider);  // inside the copy
    EXPECT_EQ(root->peer.Get(), copySlider->GetComponent<Recorder>());
    EXPECT_EQ(copySlider->GetComponent<Recorder>()->target.Get(), &outside);  // kept
    EXPECT_EQ(copySlider->GetComponent<Recorder>()->label, "changed at run time");
    EXPECT_EQ(copySlider->GetComponent<Recorder>()->value, 3);
    EXPECT_TRUE(Child(*copy, "Hidden")->ActiveSelf());
    EXPECT_FALSE(Child(*copy, "Item1")->ActiveSelf());
    EXPECT_EQ(root->icon.As<eng::TextAsset>(),
              original->GetComponent<Recorder>()->icon.As<eng::TextAsset>());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // Wakes saw the finished references (the inactive Item1 does not wake yet).
    ASSERT_FALSE(Recorder::Wakes().empty());
    EXPECT_EQ(Recorder::Wakes()[0], "UIWindow target=Slider peer=Slider");
}

// One fault placed in the Slider's component. Each text in named has to occur somewhere in the
// error; their order is not checked.
struct BadTree {
    const char* what;
    const char* fields;  // the Slider component's fields
    const char* type;
    std::vector<std::string> named;
};

TEST_F(ObjectTrees, BadTreesFailNamingFileObjectComponentAndFieldAndLeaveNothing) {
    // In the tree built below, UIWindow has id 1, Slider 2 and the component 3. So 42 leads
    // nowhere, while 1 does exist but belongs to an object, which a component reference must
    // refuse as well.
    const BadTree cases[] = {
        {"unknown type",
         "{}",
         "Test.Missing",
         {"bad.template.json", "UIWindow/Slider", "Test.Missing"}},
        {"unknown field",
         R"({"valeu": 1})",
         "Test.Recorder",
         {"bad.template.json", "UIWindow/Slider", "Test.Recorder", "\"valeu\"", "unknown field"}},
        {"wrong kind",
         R"({"value": "three"})",
         "Test.Recorder",
         {"UIWindow/Slider", "Test.Recorder", "\"value\"", "expected an int"}},
        {"dangling reference",
         R"({"target": {"ref": 42}})",
         "Test.Recorder",
         {"UIWindow/Slider", "Test.Recorder", "\"target\"", "local id 42"}},
        {"reference of the wrong class",
         R"({"peer": {"ref": 1}})",
         "Test.Recorder",
         {"UIWindow/Slider", "\"peer\"", "no component has local id 1"}},
        {"asset not loaded",
         R"({"icon": {"asset": "Nowhere"}})",
         "Test.Recorder",
         {"UIWindow/Slider", "\"icon\"", "\"Nowhere\""}},
    };
    // Lets pending work settle first, so that the count taken next is a steady base for each case.
    Step();
    auto before = world().ObjectCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are pasted in as raw JSON text, so each case must hold a well-formed object;
        // otherwise parse would throw before the tree is tested.
        auto json =
            eng::OrderedJson::parse(std::string(R"({"objects": [{"id": 1, "name": "UIWindow",
            "children": [{"id": 2, "name": "Slider", "components": [{"id": 3, "type": ")") +
                                    c.type + R"(", "fields": )" + c.fields + "}]}]}]}");
        eng::ObjectTreeAsset tree("bad.template.json", json);
        Recorder::Wakes().clear();
        // The tree is built straight from the parsed JSON with no package loaded, so the name
        // passed to the asset above is the file name the errors can report.
        auto result = eng::BuildObjectTree(tree, nullptr, true, {});
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.roots.empty());
        for (const auto& text : c.named) {
            EXPECT_NE(result.error.find(text), std::string::npos)
                << "\"" << text << "\" not in: " << result.error;
        }
        // Removal may wait for the next step, so the world is stepped before counting. The empty
        // log then shows that no recorder woke in a tree that failed to build.
        Step();
        EXPECT_EQ(world().ObjectCount(), before);
        EXPECT_TRUE(Recorder::Wakes().empty());
    }
}

}  // namespace
