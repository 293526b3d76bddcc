#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/paint/render_target.h"

namespace eng {

// count x stride bytes of device memory.
class DeviceBuffer {
public:
    DeviceBuffer(int count, int stride);
    int Count() const { return count_; }
    int Stride() const { return stride_; }
    bool IsValid() const { return !released_; }
    // Copies as many bytes as fit; false when released or the data is larger than the buffer.
    bool SetBytes(std::span<const std::uint8_t> bytes);
    template <class T>
    bool SetData(std::span<const T> values) {
        return SetBytes(
            {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
    }
    void Release();
    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::size_t ByteSize() const { return bytes_.size(); }
    template <class T>
    T* As() {
        return reinterpret_cast<T*>(bytes_.data());
    }

private:
    int count_;
    int stride_;
    bool released_ = false;
    std::vector<std::uint8_t> bytes_;
};

using BufferPtr = std::shared_ptr<DeviceBuffer>;
using KernelValue = std::variant<float, int, glm::vec4, TargetRef, BufferPtr>;

// The resources bound to one kernel, by property id.
class KernelBindings {
public:
    void Set(int id, KernelValue v);
    float Float(int id, float def = 0.0f) const;
    int Int(int id, int def = 0) const;
    glm::vec4 Vector(int id, glm::vec4 def = glm::vec4(0.0f)) const;
    TargetPtr Texture(int id) const;
    BufferPtr Buffer(int id) const;

private:
    const KernelValue* Find(int id) const;
    std::vector<std::pair<int, KernelValue>> values_;
};

// Runs once per dispatch over every group (gx, gy, gz).
using KernelFn = std::function<void(const KernelBindings&, int gx, int gy, int gz)>;

// A kernel that writes every texel of its output from its bound numbers, vectors and colours
// alone. `previous` holds the bindings of its last execution when that execution was the last
// change to `out` (same target, same group counts), so the kernel may skip groups whose texels
// cannot differ; else null and it must write everything. It marks what it writes dirty.
using PureKernelFn = std::function<void(RenderTarget& out, const KernelBindings& bindings,
                                        const KernelBindings* previous, int gx, int gy, int gz)>;

// A named set of kernels (C++ functions standing in for a compute program).
class ComputeProgram {
public:
    explicit ComputeProgram(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    int AddKernel(std::string name, KernelFn fn);
    // A pure writer of the texture bound at `outputId`: its Dispatch snapshots the bindings and
    // leaves the work pending on that target until the texels are next touched (a later
    // dispatch of the same kernel replaces it). Readers see what running it at once would give.
    int AddPureKernel(std::string name, int outputId, PureKernelFn fn);
    // Index of the kernel, or -1.
    int FindKernel(std::string_view name) const;
    bool HasKernel(std::string_view name) const { return FindKernel(name) >= 0; }

    void SetTexture(int kernel, int id, TargetRef t) { Set(kernel, id, std::move(t)); }
    void SetInt(int kernel, int id, int v) { Set(kernel, id, v); }
    void SetFloat(int kernel, int id, float v) { Set(kernel, id, v); }
    void SetVector(int kernel, int id, glm::vec4 v) { Set(kernel, id, v); }
    void SetBuffer(int kernel, int id, BufferPtr b) { Set(kernel, id, std::move(b)); }
    // Runs the kernel at once (a pure writer: queues it); false for a bad index or
    // non-positive group counts.
    bool Dispatch(int kernel, int gx, int gy, int gz);

    // What a pure writer's last execution left, shared with its queued work.
    struct LastRun {
        TargetRef target;
        std::uint64_t version = 0;
        KernelBindings bindings;
        int gx = 0, gy = 0, gz = 0;
        bool valid = false;
    };

private:
    void Set(int kernel, int id, KernelValue v);
    struct Kernel {
        std::string name;
        KernelFn fn;
        KernelBindings bindings;
        PureKernelFn pure;
        int outputId = -1;
        std::shared_ptr<LastRun> last;
    };
    std::string name_;
    std::vector<Kernel> kernels_;
};

using ProgramPtr = std::shared_ptr<ComputeProgram>;

}  // namespace eng
