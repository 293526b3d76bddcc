#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/paint/render_target.h"

namespace {

// The count follows the objects, not their storage: a released target still counts until its
// last share goes, and a weak reference holds nothing.
TEST(RenderTargetCount, FollowsTheLastShareOfEachTarget) {
    const std::size_t before = eng::RenderTarget::LiveCount();
    eng::TargetDesc desc;
    desc.width = desc.height = 8;
    std::vector<eng::TargetPtr> targets;
    for (int i = 0; i < 3; ++i)
        targets.push_back(eng::RenderTarget::Make(desc));
    ASSERT_TRUE(targets[0]->Create());
    EXPECT_EQ(eng::RenderTarget::LiveCount(), before + 3);

    targets[0]->Release();
    EXPECT_EQ(eng::RenderTarget::LiveCount(), before + 3);
    eng::TargetPtr kept = targets[1];
    const eng::TargetRef weak = targets[2];
    targets.clear();
    EXPECT_EQ(eng::RenderTarget::LiveCount(), before + 1);
    EXPECT_TRUE(weak.expired());
    kept.reset();
    EXPECT_EQ(eng::RenderTarget::LiveCount(), before);
}

}  // namespace
