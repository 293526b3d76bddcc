/*
 * Registers classes and enumerations under dotted full names and looks them up by full name, short
 * name or C++ type. The short name is the part after the last dot. Registration returns an object
 * on which fields and a base are chained, and a base must be registered before it is named. Every
 * test builds its own registry, so names do not carry over.
 */
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/type_registry.h"

namespace {

struct Animal {
    virtual ~Animal() = default;
    int legs = 4;
    std::string name;
};
struct Dog : Animal {};
// A second class that can share the short name Dog with the first.
struct OtherDog : Animal {};
enum class Camp { None = 0, Red = 1, Blue = 2 };

TEST(TypeRegistry, LooksUpByFullNameShortNameAndType) {
    eng::TypeRegistry types;
    types.Register<Animal>("Zoo.Animal")
        .Field("legs", &Animal::legs, eng::FieldKind::Int)
        .Field("name", &Animal::name, eng::FieldKind::String);
    types.Register<Dog>("Zoo.Pets.Dog").Base<Animal>();
    const eng::TypeInfo* animal = types.ByFullName("Zoo.Animal");
    const eng::TypeInfo* dog = types.Of<Dog>();
    ASSERT_NE(animal, nullptr);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->shortName, "Dog");
    EXPECT_EQ(types.ByShortName("Dog"), dog);
    EXPECT_EQ(types.ByShortName("dog"), nullptr) << "short names are case-sensitive";
    EXPECT_EQ(types.Find("Zoo.Pets.Dog"), dog);
    EXPECT_TRUE(dog->IsA(*animal));
    EXPECT_FALSE(animal->IsA(*dog));

    // Fields reach into an instance.
    Dog rex;
    // The field belongs to Animal, so access is given the address of the Animal part of rex. The
    // caller casts the result to the field's type.
    const eng::FieldInfo* legs = animal->Field("legs");
    ASSERT_NE(legs, nullptr);
    *static_cast<int*>(legs->access(static_cast<Animal*>(&rex))) = 3;
    EXPECT_EQ(rex.legs, 3);
    auto made = dog->create();
    ASSERT_NE(made, nullptr);
}

TEST(TypeRegistry, AnAmbiguousShortNameFindsNothing) {
    eng::TypeRegistry types;
    types.Register<Dog>("Zoo.A.Dog");
    types.Register<OtherDog>("Zoo.B.Dog");
    EXPECT_EQ(types.ByShortName("Dog"), nullptr);
    // Both entries stay listed. Only the lookup that has to pick one gives none, and the full name
    // still works.
    EXPECT_EQ(types.AllByShortName("Dog").size(), 2u);
    EXPECT_EQ(types.Find("Dog"), nullptr);
    EXPECT_NE(types.Find("Zoo.B.Dog"), nullptr);
}

TEST(TypeRegistry, ANameRegisteredTwiceThrowsNamingBoth) {
    eng::TypeRegistry types;
    types.Register<Dog>("Zoo.Dog");
    // Caught by hand because the message is checked as well as the type.
    try {
        types.Register<OtherDog>("Zoo.Dog");
        FAIL() << "expected ArgumentError";
    } catch (const eng::ArgumentError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("OtherDog"), std::string::npos) << text;
        EXPECT_NE(text.find("Dog and"), std::string::npos) << text;
    }
    EXPECT_THROW(types.Register<Dog>("Zoo.Dog2"), eng::ArgumentError) << "one name per type";
    // Animal was never registered in this registry, so the refusal comes from Base and not from
    // the new name.
    EXPECT_THROW(types.Register<OtherDog>("Zoo.X").Base<Animal>(), eng::ArgumentError)
        << "an unregistered base is refused";
}

TEST(TypeRegistry, EnumerationsKeepTheirMemberNames) {
    eng::TypeRegistry types;
    auto& camp = types.RegisterEnum<Camp>("Game.Camp", {{"None", 0}, {"Red", 1}, {"Blue", 2}});
    EXPECT_TRUE(camp.isEnum);
    ASSERT_NE(camp.Member("Blue"), nullptr);
    EXPECT_EQ(camp.Member("Blue")->value, 2);
    // Members can be looked up by name or by value, and a value without a member gives null.
    EXPECT_EQ(camp.Member(1)->name, "Red");
    EXPECT_EQ(camp.Member(7), nullptr);
    EXPECT_EQ(types.Of<Camp>(), &camp);
}

}  // namespace
