/*
 * Pins down what makes two delegates equal: object and method for members, the function itself for
 * free functions, and a caller-supplied key address for lambdas. Calls and names are checked
 * beside it, to show that the identity travels with a working target.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/delegate.h"

namespace {

struct Target {
    int hits = 0;
    void Hit(int n) { hits += n; }
    void Other(int n) { hits -= n; }
    int Twice(int n) const { return 2 * n; }
};

int g_calls = 0;
void FreeHit(int n) {
    g_calls += n;
}
void OtherFree(int) {}

TEST(Delegate, MemberDelegatesAreEqualForTheSameTargetAndMethod) {
    Target t1;
    Target t2;
    eng::Delegate<void(int)> a = ENG_METHOD(&t1, &Target::Hit);
    eng::Delegate<void(int)> same = ENG_METHOD(&t1, &Target::Hit);
    // Both targets have the same type and contents here, so the address alone tells these
    // delegates apart.
    eng::Delegate<void(int)> otherTarget = ENG_METHOD(&t2, &Target::Hit);
    eng::Delegate<void(int)> otherMethod = ENG_METHOD(&t1, &Target::Other);
    EXPECT_EQ(a, same);
    EXPECT_FALSE(a == otherTarget);
    EXPECT_FALSE(a == otherMethod);
    a(3);
    EXPECT_EQ(t1.hits, 3);
    EXPECT_EQ(a.Name(), "Hit");
    EXPECT_EQ(a.Target(), &t1);
}

TEST(Delegate, FreeFunctionsAndExplicitKeysCarryTheirIdentity) {
    eng::Delegate<void(int)> f = ENG_FUNC(FreeHit);
    eng::Delegate<void(int)> g = ENG_FUNC(FreeHit);
    eng::Delegate<void(int)> h = ENG_FUNC(OtherFree);
    EXPECT_EQ(f, g);
    EXPECT_FALSE(f == h);
    EXPECT_EQ(f.Name(), "FreeHit");
    f(2);
    EXPECT_EQ(g_calls, 2);

    // The keys serve by address alone. Both hold 0, so comparing their values would wrongly make
    // k1 equal k2; the lambdas themselves take no part in the comparison.
    int key1 = 0;
    int key2 = 0;
    eng::Delegate<void(int)> k1(&key1, "lambda", [](int) {});
    eng::Delegate<void(int)> k1again(&key1, "other name", [](int) {});
    eng::Delegate<void(int)> k2(&key2, "lambda", [](int) {});
    EXPECT_EQ(k1, k1again) << "identity is the key, not the name";
    EXPECT_FALSE(k1 == k2);
    EXPECT_FALSE(k1 == f);
}

TEST(Delegate, ConstMethodsReturnValues) {
    Target t;
    eng::Delegate<int(int)> twice = ENG_METHOD(&t, &Target::Twice);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(twice.Name(), "Twice");
}

}  // namespace
