/*
 * Stores values per kernel and runs kernels on the CPU, either at once or deferred. Set fills a
 * kernel's bindings, which persist between dispatches, and Dispatch hands them to the function. A
 * pure kernel instead gets a copy of them, wrapped in a PureWrite that waits on the output target.
 * Its runs share one LastRun, through which each learns whether the texels still hold the previous
 * result.
 */
#include "engine/paint/compute.h"

#include <algorithm>

namespace eng {

// Negative sizes become 0. The count is widened before the multiplication, so 70000 x 70000 gives
// 4900000000 bytes instead of overflowing an int.
DeviceBuffer::DeviceBuffer(int count, int stride)
    : count_(std::max(count, 0)),
      stride_(std::max(stride, 0)),
      bytes_(static_cast<std::size_t>(count_) * stride_, 0) {}

bool DeviceBuffer::SetBytes(std::span<const std::uint8_t> bytes) {
    // Shorter data is accepted and overwrites only the start; the bytes after it keep their
    // values.
    if (released_ || bytes.size() > bytes_.size())
        return false;
    std::memcpy(bytes_.data(), bytes.data(), bytes.size());
    return true;
}

void DeviceBuffer::Release() {
    released_ = true;
    bytes_.clear();
    // clear alone would keep the capacity; this asks for the memory back. Count and Stride still
    // report the old sizes afterwards.
    bytes_.shrink_to_fit();
}

// Replaces the value in place, even with one of another type, so an id occurs at most once.
void KernelBindings::Set(int id, KernelValue v) {
    for (auto& [k, val] : values_) {
        if (k == id) {
            val = std::move(v);
            return;
        }
    }
    values_.emplace_back(id, std::move(v));
}

const KernelValue* KernelBindings::Find(int id) const {
    for (const auto& [k, val] : values_) {
        if (k == id)
            return &val;
    }
    return nullptr;
}

// An int is widened to float here, while Int does not accept a float: a bound 2.5f read through
// Int gives def.
float KernelBindings::Float(int id, float def) const {
    const auto* v = Find(id);
    if (v && std::holds_alternative<float>(*v))
        return std::get<float>(*v);
    if (v && std::holds_alternative<int>(*v))
        return static_cast<float>(std::get<int>(*v));
    return def;
}

int KernelBindings::Int(int id, int def) const {
    const auto* v = Find(id);
    if (v && std::holds_alternative<int>(*v))
        return std::get<int>(*v);
    return def;
}

glm::vec4 KernelBindings::Vector(int id, glm::vec4 def) const {
    const auto* v = Find(id);
    if (v && std::holds_alternative<glm::vec4>(*v))
        return std::get<glm::vec4>(*v);
    return def;
}

// Bindings do not keep a target alive, so this is null once the target is gone; a bound buffer is
// held by its shared pointer.
TargetPtr KernelBindings::Texture(int id) const {
    const auto* v = Find(id);
    if (v && std::holds_alternative<TargetRef>(*v))
        return std::get<TargetRef>(*v).lock();
    return nullptr;
}

BufferPtr KernelBindings::Buffer(int id) const {
    const auto* v = Find(id);
    if (v && std::holds_alternative<BufferPtr>(*v))
        return std::get<BufferPtr>(*v);
    return nullptr;
}

int ComputeProgram::AddKernel(std::string name, KernelFn fn) {
    kernels_.push_back({std::move(name), std::move(fn), {}, nullptr, -1, nullptr});
    return static_cast<int>(kernels_.size()) - 1;
}

// The LastRun is made once per kernel and shared by its dispatches, which lets one run recognise
// the result of the one before.
int ComputeProgram::AddPureKernel(std::string name, int outputId, PureKernelFn fn) {
    Kernel k{std::move(name), nullptr, {}, std::move(fn), outputId, std::make_shared<LastRun>()};
    kernels_.push_back(std::move(k));
    return static_cast<int>(kernels_.size()) - 1;
}

namespace {

// One queued dispatch of a pure writer: the bindings as they were at the dispatch.
class PureWrite final : public PendingWrite {
public:
    PureWrite(PureKernelFn fn, KernelBindings bindings, int gx, int gy, int gz,
              std::shared_ptr<ComputeProgram::LastRun> last)
        : fn_(std::move(fn)),
          bindings_(std::move(bindings)),
          gx_(gx),
          gy_(gy),
          gz_(gz),
          last_(std::move(last)) {}

    // The same address for every dispatch of one kernel, and a different one for each other
    // kernel.
    const void* Source() const override { return last_.get(); }

    void Run(RenderTarget& target) override {
        ComputeProgram::LastRun& last = *last_;
        // A destroyed target locks to null, so a new one at the same address does not match. A
        // changed content version means something else wrote in between, and the old bindings no
        // longer describe the texels.
        const bool incremental = last.valid && last.target.lock().get() == &target &&
                                 last.version == target.ContentVersion() && last.gx == gx_ &&
                                 last.gy == gy_ && last.gz == gz_;
        if (fn_)
            fn_(target, bindings_, incremental ? &last.bindings : nullptr, gx_, gy_, gz_);
        last.target = target.weak_from_this();
        // Read after the kernel has run, so that its own changes count as part of the recorded
        // state. The bindings are moved out next, which makes a PureWrite good for one run.
        last.version = target.ContentVersion();
        last.bindings = std::move(bindings_);
        last.gx = gx_;
        last.gy = gy_;
        last.gz = gz_;
        last.valid = true;
    }

private:
    PureKernelFn fn_;
    KernelBindings bindings_;
    int gx_, gy_, gz_;
    std::shared_ptr<ComputeProgram::LastRun> last_;
};

}  // namespace

// With duplicate names the lowest index wins.
int ComputeProgram::FindKernel(std::string_view name) const {
    for (std::size_t k = 0; k < kernels_.size(); ++k) {
        if (kernels_[k].name == name)
            return static_cast<int>(k);
    }
    return -1;
}

// A bad index is ignored, so the -1 of a failed FindKernel may be passed on.
void ComputeProgram::Set(int kernel, int id, KernelValue v) {
    if (kernel < 0 || kernel >= static_cast<int>(kernels_.size()))
        return;
    kernels_[static_cast<std::size_t>(kernel)].bindings.Set(id, std::move(v));
}

bool ComputeProgram::Dispatch(int kernel, int gx, int gy, int gz) {
    if (kernel < 0 || kernel >= static_cast<int>(kernels_.size()) || gx <= 0 || gy <= 0 || gz <= 0)
        return false;
    auto& k = kernels_[static_cast<std::size_t>(kernel)];
    // The copied bindings shield queued work from later Set calls. The result is true even when
    // there is no created output and nothing is queued.
    if (k.pure) {
        // Nothing to write without a created output, as the kernel would find at once.
        if (TargetPtr out = k.bindings.Texture(k.outputId); out && out->IsCreated())
            out->SetPending(std::make_unique<PureWrite>(k.pure, k.bindings, gx, gy, gz, k.last));
        return true;
    }
    if (k.fn)
        k.fn(k.bindings, gx, gy, gz);
    return true;
}

}  // namespace eng
