/*
 * Checks when colour read-backs are answered: in the frame of the request plus the device's
 * latency, before any asker's frame hook has run. Askers on two objects request a colour in the
 * same frame through the reader beside them and record the frame of the answer, while a shared log
 * tells whether a hook came first. The last test requests a read-back straight from the device,
 * with no component in the world.
 */
#include "Hotfix/GameLogic/Paint/PaintService.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/TextureColorReader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

// Looks up the current engine on every call, so it keeps working after a test rebuilds the engine.
std::int64_t Frame() {
    return eng::Engine::Current()->Clock().FrameCount();
}

// The frame hooks seen so far, shared by every asker.
struct HookLog {
    std::int64_t lastHookFrame = 0;
};

// One callback as it was seen, recorded at the moment it ran.
struct Answer {
    std::int64_t frame;
    // No frame hook of that frame had run yet.
    bool beforeFrameHooks;
};

// In frame `askAt`, asks the reader on its object for a colour and notes when the answer comes.
class Asker : public eng::Component {
public:
    // The log is held by reference and must outlive the component.
    Asker(HookLog& log, std::int64_t askAt) : log_(log), askAt_(askAt) {}
    void OnFrame() override {
        // Written in every frame, before the early return, so frames without a request count as
        // well.
        log_.lastHookFrame = Frame();
        if (Frame() != askAt_)
            return;
        GetObject().GetComponent<TextureColorReader>()->GetColorAtUV(
            {0.5f, 0.5f}, [this](const eng::Color&) {
                // With a request in frame 2 and latency 1, the log still holds 2 when frame 3
                // starts, so 2 < 3 gives true. Had an asker's hook already run in frame 3, the log
                // would hold 3 and this would be false.
                answers.push_back({Frame(), log_.lastHookFrame < Frame()});
            });
    }
    std::vector<Answer> answers;

private:
    HookLog& log_;
    std::int64_t askAt_;
};

using PaintServiceTest = EngineTest;

TEST_F(PaintServiceTest, ReadBacksAskedInOneFrameCompleteAtTheFrameStartOfFramePlusLatency) {
    struct Case {
        int latency;
        bool readerBeforeAsker;  // the order of the two components on each object
    };
    // Both component orders are tried because an answer delivered from a component's own hook
    // would depend on which of the two runs first.
    for (const Case c : {Case{1, true}, Case{1, false}, Case{3, true}, Case{3, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "latency " << c.latency << " reader first " << c.readerBeforeAsker);
        Rebuild(DefaultOptions());
        // Set after Rebuild so that it applies to the device this case uses.
        PaintService::Current().Device().SetReadbackLatency(c.latency);
        auto tex = eng::RenderTarget::Make(
            {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "probed"});
        tex->Create();
        HookLog log;
        constexpr std::int64_t kAskAt = 2;
        std::vector<Asker*> askers;
        for (const char* name : {"first", "second"}) {
            eng::GameObject& o = world().CreateObject(name);
            auto addReader = [&] {
                auto& reader = o.AddComponent<TextureColorReader>();
                reader.colorFetchShader = FindPaintProgram("ColorFetch");
                reader.targetTexture = tex;
            };
            if (c.readerBeforeAsker)
                addReader();
            askers.push_back(&o.AddComponent<Asker>(log, kAskAt));
            if (!c.readerBeforeAsker)
                addReader();
        }
        // Runs past the expected frame, so a late or repeated answer shows up in the checks below.
        Step(static_cast<int>(kAskAt) + c.latency + 2);
        for (Asker* asker : askers) {
            // Asserted rather than expected, since the next lines index the first answer.
            ASSERT_EQ(asker->answers.size(), 1u) << asker->GetObject().Name();
            EXPECT_EQ(asker->answers[0].frame, kAskAt + c.latency) << asker->GetObject().Name();
            EXPECT_TRUE(asker->answers[0].beforeFrameHooks) << asker->GetObject().Name();
        }
        EXPECT_EQ(PaintService::Current().Device().ReadbacksInFlight(), 0u);
    }
}

TEST_F(PaintServiceTest, ReadBacksCompleteWithoutAnyPaintComponent) {
    auto tex = eng::RenderTarget::Make(
        {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "probed"});
    tex->Create();
    // Stays -1 if the callback never runs, which no frame number can be mistaken for.
    std::int64_t answeredIn = -1;
    PaintService::Current().Device().RequestReadback(
        *tex, [&](eng::ReadbackRequest&) { answeredIn = Frame(); });
    Step(3);
    // The request was made before the first step, so the answer belongs to frame 1.
    EXPECT_EQ(answeredIn, 1);
}

}  // namespace
}  // namespace Marrowfen::Quillory
