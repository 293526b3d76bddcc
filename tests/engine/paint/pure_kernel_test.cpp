// Kernels that write a whole target from their numbers run when the target is next touched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/paint/compute.h"
#include "engine/paint/paint_device.h"
#include "engine/paint/png_io.h"

namespace eng {
namespace {

// Create gives the target its storage up front, so a test can dispatch into it or read its bytes
// at once.
TargetPtr MakeTarget(int w, int h) {
    auto t = RenderTarget::Make({w, h, TargetFormat::Rgba8, TargetFilter::Point, false, "t"});
    t->Create();
    return t;
}

// Two triangles share the diagonal from vertex 1 to vertex 2 and tile the unit square without
// overlap. The mesh draw case relies on that: CountShader adds 1 per cover, so a texel covered
// twice would show.
std::shared_ptr<Mesh> Quad() {
    auto m = std::make_shared<Mesh>("quad");
    m->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    m->SetUv0({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->AddSubMesh({0, 2, 1, 1, 2, 3});
    return m;
}

// Adds 1 to the red byte of every texel it covers.
class CountShader : public FragmentShader {
public:
    CountShader() : FragmentShader("Count") {}
    // Spans are half open, i0 included and i1 not. A texel takes four bytes with red first, so in
    // a target 4 wide, row 1 and i = 2 give byte (1 * 4 + 2) * 4 = 24. The bytes are 8 bits wide,
    // and adding 1 to 255 leaves 0.
    std::uint64_t Shade(const Material&, RenderTarget& t,
                        const std::vector<PaintSpan>& spans) const override {
        for (const auto& s : spans)
            for (int i = s.i0; i < s.i1; ++i)
                ++t.Bytes()[(static_cast<std::size_t>(s.row) * t.Width() + i) * 4];
        return 0;
    }
};

// A program whose "Solid" kernel writes the colour "_C" into every texel of "Result".
struct SolidProgram {
    int result = PropertyId("Result");
    int colour = PropertyId("_C");
    ProgramPtr program = std::make_shared<ComputeProgram>("Solid");
    // Holds -1 until the constructor registers the kernel.
    int kernel = -1;
    // Counts executions of the kernel body, not calls to Dispatch; the gap between the two is what
    // these tests measure.
    int runs = 0;
    // One entry per execution, in order: true when the kernel was handed the bindings of its
    // previous run.
    std::vector<bool> incremental;

    SolidProgram() {
        // The lambda captures this, so a SolidProgram must stay where it was built: a copy would
        // share the program, but its kernel would still count into the original object.
        kernel = program->AddPureKernel("CSMain", result,
                                        [this](RenderTarget& out, const KernelBindings& b,
                                               const KernelBindings* previous, int, int, int) {
                                            ++runs;
                                            incremental.push_back(previous != nullptr);
                                            // The colour is taken from the bindings passed to the
                                            // run, which may come long after the dispatch that set
                                            // it.
                                            const glm::vec4 c = b.Vector(colour);
                                            const float rgba[4] = {c.x, c.y, c.z, c.w};
                                            out.Fill(rgba);
                                        });
    }
    void Bind(const TargetPtr& t) { program->SetTexture(kernel, result, t); }
    // The colour is set before the dispatch so that the pending run carries it. The ASSERT leaves
    // only this helper when it fails; the calling test goes on.
    void Dispatch(glm::vec4 c) {
        program->SetVector(kernel, colour, c);
        ASSERT_TRUE(program->Dispatch(kernel, 1, 1, 1));
    }
};

// Neither colour has any green, so the green that the access cases write cannot be mistaken for
// the kernel's output.
constexpr glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
constexpr glm::vec4 kBlue{0.f, 0.f, 1.f, 1.f};

// One way of reaching a target that has a dispatch pending. A null touch selects the read-back
// branch of the loop, which needs extra ticks before there is data to compare.
struct AccessCase {
    const char* name;
    // Touches the target and returns the red, green and blue bytes of texel (0, 0) as the path
    // saw or left them.
    std::function<std::vector<int>(PaintDevice&, const TargetPtr&)> touch;
    // Compared with the whole vector that touch returns: three colour bytes in most cases, a
    // single flag for the dirty rectangle.
    std::vector<int> expected;
};

// Needs at least three readable bytes at p; alpha is left out. Widening to int makes a failed
// comparison print as numbers.
std::vector<int> Rgb(const std::uint8_t* p) {
    return {p[0], p[1], p[2]};
}

TEST(PureKernel, EveryAccessPathSeesAPendingDispatch) {
    // The png case captures this path by reference, so it has to outlive the table of cases. The
    // directory is removed at the end of the test.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("pure_kernel_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::vector<AccessCase> cases = {
        {"writable bytes",
         [](PaintDevice&, const TargetPtr& t) { return Rgb(t->Bytes()); },
         {255, 0, 0}},
        {"read-only bytes",
         [](PaintDevice&, const TargetPtr& t) { return Rgb(std::as_const(*t).Bytes()); },
         {255, 0, 0}},
        {"texel read",
         [](PaintDevice&, const TargetPtr& t) {
             // ReadTexel answers floats, so ToByte brings them back to the byte scale of the other
             // cases: 1.0 becomes 255.
             float c[4];
             t->ReadTexel(0, 0, c);
             return std::vector<int>{ToByte(c[0]), ToByte(c[1]), ToByte(c[2])};
         },
         {255, 0, 0}},
        {"texel write elsewhere",
         [](PaintDevice&, const TargetPtr& t) {
             // The write goes to (1, 1), so the red expected at (0, 0) can only come from the
             // kernel.
             const float g[4] = {0, 1, 0, 1};
             t->WriteTexel(1, 1, g);
             return Rgb(std::as_const(*t).Bytes());
         },
         {255, 0, 0}},
        {"texel write over it",
         [](PaintDevice&, const TargetPtr& t) {
             // The order shows in the result: a kernel that ran after this write would paint the
             // texel red again.
             const float g[4] = {0, 1, 0, 1};
             t->WriteTexel(0, 0, g);
             return Rgb(std::as_const(*t).Bytes());
         },
         {0, 255, 0}},
        {"fill",
         [](PaintDevice&, const TargetPtr& t) {
             // Green has to win here as well. The fill covers everything the kernel wrote, yet the
             // loop still expects one run: the pending work is carried out, not dropped.
             const float g[4] = {0, 1, 0, 1};
             t->Fill(g);
             return Rgb(std::as_const(*t).Bytes());
         },
         {0, 255, 0}},
        {"host image copy",
         [](PaintDevice&, const TargetPtr& t) {
             // Copies the 2 x 2 corner at the origin, so reading only part of the 4 x 4 target
             // must also run the kernel.
             HostImage img(2, 2);
             img.ReadPixels(*t, {0, 0, 2, 2}, 0, 0);
             return Rgb(img.Bytes());
         },
         {255, 0, 0}},
        {"read-back",
         // Checked below: the data arrives at a later tick.
         nullptr,
         {255, 0, 0}},
        {"blit source",
         [](PaintDevice& dev, const TargetPtr& t) {
             // The copy has no pending work of its own, so the red in it must have come through
             // the blit.
             auto copy = MakeTarget(t->Width(), t->Height());
             dev.Blit(*t, *copy);
             return Rgb(copy->Bytes());
         },
         {255, 0, 0}},
        {"blit destination",
         [](PaintDevice& dev, const TargetPtr& t) {
             // The reverse direction: the pending target is overwritten, and its kernel must run
             // before the blit or red would replace the green.
             auto src = MakeTarget(t->Width(), t->Height());
             const float g[4] = {0, 1, 0, 1};
             src->Fill(g);
             dev.Blit(*src, *t);
             return Rgb(std::as_const(*t).Bytes());
         },
         {0, 255, 0}},
        {"mesh draw onto it",
         [](PaintDevice& dev, const TargetPtr& t) {
             // The list only records; the draw happens in Execute. The final red byte tells the
             // possible orders apart: 0 means kernel then draw, 255 would mean the kernel ran
             // last, and 1 would mean the draw found an empty target.
             DrawList list;
             list.SetTarget(t);
             list.DrawMesh(Quad(), glm::mat4(1.f),
                           std::make_shared<Material>(std::make_shared<CountShader>()));
             dev.Execute(list);
             return Rgb(std::as_const(*t).Bytes());
         },
         // 255 + 1 wraps: the draw ran on the kernel's texels, once.
         {0, 0, 0}},
        {"png",
         [&dir](PaintDevice&, const TargetPtr& t) {
             // If the file cannot be loaded, the empty vector differs from the expected one, so
             // the case fails instead of dereferencing null.
             const std::string path = (dir / "t.png").string();
             EXPECT_TRUE(WritePng(*t, path));
             auto img = LoadPng(path);
             return img ? Rgb(img->Bytes()) : std::vector<int>{};
         },
         {255, 0, 0}},
        {"dirty rectangle",
         [](PaintDevice&, const TargetPtr& t) {
             // The kernel's fill touches all 4 x 4 texels, so the rectangle must span the whole
             // target. Asking for it has to run the kernel first, as until then nothing has been
             // written.
             auto r = t->TakeDirtyRect();
             const bool whole = r && *r == TexelRect{0, 0, t->Width(), t->Height()};
             return std::vector<int>{whole ? 1 : 0};
         },
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDevice dev;
        auto t = MakeTarget(4, 4);
        // Takes and discards the rectangle left by creation, so the dirty rectangle case sees only
        // what the kernel changed.
        t->TakeDirtyRect();
        SolidProgram solid;
        solid.Bind(t);
        solid.Dispatch(kRed);
        EXPECT_EQ(solid.runs, 0) << "nothing read yet";
        EXPECT_TRUE(t->HasPending());
        if (!c.touch) {
            // The kernel runs when the request is made, before any tick; only the delivery of the
            // data waits for the next frame.
            auto req = dev.RequestReadback(*t);
            EXPECT_EQ(solid.runs, 1);
            dev.AdvanceFrame();
            dev.Tick();
            ASSERT_TRUE(req->Done());
            EXPECT_EQ(Rgb(req->Data().data()), c.expected);
            continue;
        }
        EXPECT_EQ(c.touch(dev, t), c.expected);
        // Exactly one run, also for the paths that overwrite the result and for those that reach
        // the target more than once.
        EXPECT_EQ(solid.runs, 1);
        EXPECT_FALSE(t->HasPending());
    }
    std::filesystem::remove_all(dir);
}

TEST(PureKernel, ManyDispatchesAndOneReadRunTheLastOnly) {
    auto t = MakeTarget(4, 4);
    SolidProgram solid;
    solid.Bind(t);
    // Even k dispatches blue and odd k red, so the last one, k = 4, is blue. Each dispatch
    // replaces the pending one from the same kernel, and four of the five never run.
    for (int k = 0; k < 5; ++k)
        solid.Dispatch(k % 2 ? kRed : kBlue);
    EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(solid.runs, 1);
}

TEST(PureKernel, AReadBetweenTwoDispatchesSeesTheFirst) {
    auto t = MakeTarget(4, 4);
    SolidProgram solid;
    solid.Bind(t);
    solid.Dispatch(kRed);
    EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{255, 0, 0}));
    solid.Dispatch(kBlue);
    EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(solid.runs, 2);
}

TEST(PureKernel, OtherWorkAfterAPendingDispatchFindsItsResultUnderneath) {
    // Another pure kernel, an eager kernel, a list's clear and a draw each run the pending
    // work before their own.
    {
        auto t = MakeTarget(4, 4);
        SolidProgram first, second;
        first.Bind(t);
        second.Bind(t);
        first.Dispatch(kRed);
        // The second program's dispatch makes the first one run at once, and its own work then
        // waits for the read below.
        second.Dispatch(kBlue);
        EXPECT_EQ(first.runs, 1) << "another source runs what is pending first";
        EXPECT_EQ(second.runs, 0);
        EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{0, 0, 255}));
    }
    {
        auto t = MakeTarget(4, 4);
        SolidProgram solid;
        solid.Bind(t);
        auto eager = std::make_shared<ComputeProgram>("Eager");
        // A kernel added with AddKernel runs inside Dispatch. Its call to Bytes brings in the
        // pending red first, so green goes from 0 to 7 while red stays 255; in the other order the
        // fill would wipe the 7.
        const int k = eager->AddKernel("CSMain", [](const KernelBindings& b, int, int, int) {
            b.Texture(PropertyId("Result"))->Bytes()[1] += 7;
        });
        eager->SetTexture(k, PropertyId("Result"), t);
        solid.Dispatch(kRed);
        eager->Dispatch(k, 1, 1, 1);
        EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{255, 7, 0}));
    }
    {
        PaintDevice dev;
        auto t = MakeTarget(4, 4);
        SolidProgram solid;
        solid.Bind(t);
        solid.Dispatch(kRed);
        DrawList list;
        list.SetTarget(t);
        list.Clear({0.f, 0.f, 0.f, 0.f});
        dev.Execute(list);
        EXPECT_EQ(solid.runs, 1);
        EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{0, 0, 0}))
            << "the clear comes after the kernel";
    }
}

TEST(PureKernel, ReleasingOrDestroyingTheTargetDropsPendingWork) {
    auto t = MakeTarget(4, 4);
    SolidProgram solid;
    solid.Bind(t);
    solid.Dispatch(kRed);
    // Release discards the pending dispatch without running it, so the storage created next reads
    // as zero, not red.
    t->Release();
    EXPECT_FALSE(t->HasPending());
    t->Create();
    EXPECT_EQ(Rgb(std::as_const(*t).Bytes()), (std::vector<int>{0, 0, 0}));
    solid.Dispatch(kRed);
    // This drops the test's share. The program's binding does not keep the target alive, so the
    // pending run goes with it.
    t.reset();
    EXPECT_EQ(solid.runs, 0);
    solid.Dispatch(kBlue);  // its output is gone: nothing to do, nothing run
    EXPECT_EQ(solid.runs, 0);
}

TEST(PureKernel, ThePreviousBindingsComeOnlyWhenItsOwnRunWasTheLastChange) {
    auto t = MakeTarget(4, 4);
    SolidProgram solid;
    solid.Bind(t);
    // The flush makes each dispatch run on its own; without it the next one would replace it and
    // leave no entry in incremental.
    auto run = [&](glm::vec4 c) {
        solid.Dispatch(c);
        t->Flush();
    };
    run(kRed);
    run(kBlue);
    // The const overload is used on purpose, as the writable one hands out a pointer through which
    // texels could change.
    std::as_const(*t).Bytes();  // reads change nothing
    run(kRed);
    const float g[4] = {0, 1, 0, 1};
    t->WriteTexel(0, 0, g);
    run(kBlue);
    t->Release();
    t->Create();
    run(kRed);
    auto other = MakeTarget(4, 4);
    // The kernel has run before, but never into this target, so it gets no previous bindings.
    solid.Bind(other);
    solid.Dispatch(kRed);
    other->Flush();
    // In order: first run, false; straight after its own run, true; after a mere read, true; after
    // WriteTexel, false; after Release and Create, false; into another target, false.
    EXPECT_EQ(solid.incremental, (std::vector<bool>{false, true, true, false, false, false}));
}

TEST(Material, RenderQueueDefaultsTo2000AndCopiesCarryIt) {
    Material m(nullptr);
    EXPECT_EQ(m.RenderQueue(), 2000);
    m.SetRenderQueue(3000);
    // Copied after the change, so 3000 shows that the copy takes the current value and not the
    // default.
    Material copy(m);
    EXPECT_EQ(copy.RenderQueue(), 3000);
}

TEST(RenderTarget, WrapAndDepthAreRecorded) {
    // The braces stop before wrap and depth, so both keep the defaults checked next. They are then
    // changed before Make, which takes the description.
    TargetDesc d{8, 8, TargetFormat::Rgba8, TargetFilter::Bilinear, false, "d"};
    EXPECT_EQ(d.wrap, TargetWrap::Clamp);
    EXPECT_EQ(d.depth, TargetDepth::None);
    d.wrap = TargetWrap::Repeat;
    d.depth = TargetDepth::Depth24;
    auto t = RenderTarget::Make(d);
    ASSERT_TRUE(t->Create());
    EXPECT_EQ(t->Desc().wrap, TargetWrap::Repeat);
    EXPECT_EQ(t->Desc().depth, TargetDepth::Depth24);
}

}  // namespace
}  // namespace eng
