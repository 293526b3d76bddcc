// Drives a SafeRingBuffer with a sequence of operations read from the input and checks every
// result against a plain model: a deque of unread bytes and the frame rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "Hotfix/Network/NetworkErrors.h"
#include "Hotfix/Network/SafeRingBuffer.h"

namespace frame_buffer_fuzz {

using Quillory::Proto::ArgumentNullError;
using Quillory::Proto::ArgumentOutOfRangeError;
using Quillory::Proto::InvalidOperationError;
using Quillory::Proto::ProtocolError;
using Quillory::Proto::SafeRingBuffer;
using Bytes = std::vector<std::uint8_t>;

// Aborts instead of throwing, so the catch blocks below, which expect particular buffer errors,
// cannot swallow a mismatch.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "frame buffer model mismatch: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        Fail(what);
    }
}

// Hands out the fuzz input from front to back. Once the bytes run out, Byte gives 0 without moving
// the cursor and Take gives an empty or shortened chunk, so a step cut off halfway still finishes
// with defined values.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    Bytes Take(std::size_t n) {
        // Clamps to what is left: asking for 80 bytes with 12 remaining yields 12. The inner min
        // keeps the unsigned subtraction from wrapping.
        n = std::min(n, size_ - std::min(at_, size_));
        Bytes out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The reference the buffer is compared with. It keeps only the logical state, with no read or
// write positions, so wrap-around in the buffer has to stay invisible from outside.
struct Model {
    std::int64_t capacity;
    bool autoGrow;
    std::deque<std::uint8_t> unread;

    // One byte of the capacity is never usable, so a capacity of 8 holds at most 7 unread bytes.
    std::int64_t Free() const { return capacity - static_cast<std::int64_t>(unread.size()) - 1; }

    // Whether a write of count bytes fits, growing first when allowed.
    bool Fits(std::int64_t count) {
        if (autoGrow && Free() < count) {
            std::int64_t c = capacity;
            while (c - static_cast<std::int64_t>(unread.size()) - 1 < count) {
                // Takes the larger of doubling and adding the whole count. With capacity 8, 5
                // unread bytes and a write of 10, only 2 are free, so the capacity becomes max(16,
                // 18) = 18, which leaves 12 free.
                c = std::max(2 * c, c + count);
            }
            capacity = c;
        }
        return Free() >= count;
    }
};

// Run calls this after each step, so an operation that was refused or came back empty is also
// checked for leaving the sizes as the model has them.
inline void CheckSizes(const SafeRingBuffer& buffer, const Model& model) {
    Check(buffer.Capacity() == model.capacity, "capacity");
    Check(buffer.UnreadSize() == static_cast<int>(model.unread.size()), "unread size");
    Check(buffer.UnreadSize() + buffer.FreeSize() + 1 == buffer.Capacity(), "size sum");
}

inline void DoWrite(SafeRingBuffer& buffer, Model& model, const Bytes& chunk, int offset,
                    int count) {
    // The sum is made in 64 bits so that it cannot overflow. For a chunk of 10 bytes, offset 4
    // with count 6 is valid and with count 7 is not.
    const bool badArgs =
        offset < 0 || count < 0 ||
        static_cast<std::int64_t>(offset) + count > static_cast<std::int64_t>(chunk.size());
    static const std::uint8_t kDummy = 0;
    // An empty vector may return a null data pointer, and null is expected to raise a different
    // error, which Run checks on its own at the end.
    const std::uint8_t* data = chunk.empty() ? &kDummy : chunk.data();
    if (badArgs) {
        try {
            buffer.Write(data, chunk.size(), offset, count);
            Fail("bad arguments accepted");
        } catch (const ArgumentOutOfRangeError&) {
        }
        return;
    }
    const std::int64_t before = model.capacity;
    // Fits changes the model's capacity when it grows, so it is asked once per write, before the
    // real buffer is touched. It returns false only for a model that may not grow.
    if (!model.Fits(count)) {
        try {
            buffer.Write(data, chunk.size(), offset, count);
            Fail("write past the free space accepted");
        } catch (const InvalidOperationError&) {
        }
        Check(before == model.capacity, "model grew on a failed write");
        return;
    }
    Check(buffer.Write(data, chunk.size(), offset, count) == count, "write result");
    model.unread.insert(model.unread.end(), chunk.begin() + offset, chunk.begin() + offset + count);
}

inline void DoTryRead(SafeRingBuffer& buffer, Model& model) {
    std::optional<Bytes> payload;
    // Fewer than four bytes cannot hold the length prefix; the answer must be false, with no
    // payload set.
    if (model.unread.size() < 4) {
        Check(!buffer.TryReadMessage(payload) && !payload, "short prefix gave a frame");
        return;
    }
    // The prefix is big-endian: bytes 0, 0, 1, 2 mean a length of 258.
    const std::uint32_t raw = (std::uint32_t{model.unread[0]} << 24) |
                              (std::uint32_t{model.unread[1]} << 16) |
                              (std::uint32_t{model.unread[2]} << 8) | model.unread[3];
    // Read as signed, so a prefix with its top bit set turns negative and falls under the
    // bad-length case.
    const auto length = static_cast<std::int32_t>(raw);
    // The model keeps the bad prefix unread, so the sizes must not change, and further tries meet
    // the same error until a read or a clear moves past it.
    if (length < 1 || length > 65535) {
        try {
            buffer.TryReadMessage(payload);
            Fail("bad length accepted");
        } catch (const ProtocolError&) {
        }
        Check(!payload, "payload after bad length");
        return;
    }
    // At least four bytes are present here, so the subtraction cannot wrap. A prefix of 10
    // followed by 9 bytes has to wait, and nothing is consumed.
    if (model.unread.size() - 4 < static_cast<std::size_t>(length)) {
        Check(!buffer.TryReadMessage(payload) && !payload, "partial frame gave a frame");
        return;
    }
    Check(buffer.TryReadMessage(payload) && payload, "complete frame not cut");
    Check(payload->size() == static_cast<std::size_t>(length), "payload length");
    // Drop the prefix first so that the front of the model lines up with the first payload byte.
    for (int i = 0; i < 4; ++i) {
        model.unread.pop_front();
    }
    for (std::uint8_t b : *payload) {
        Check(b == model.unread.front(), "payload bytes");
        model.unread.pop_front();
    }
}

// A read is all or nothing: asking for 10 bytes with 6 unread gives no value and leaves the 6 in
// place. Zero and negative lengths are errors, not empty reads.
inline void DoRead(SafeRingBuffer& buffer, Model& model, int length) {
    if (length <= 0) {
        try {
            buffer.Read(length);
            Fail("non-positive read accepted");
        } catch (const ArgumentOutOfRangeError&) {
        }
        return;
    }
    const auto out = buffer.Read(length);
    if (model.unread.size() < static_cast<std::size_t>(length)) {
        Check(!out, "read past the unread bytes");
        return;
    }
    Check(out && out->size() == static_cast<std::size_t>(length), "read length");
    for (std::uint8_t b : *out) {
        Check(b == model.unread.front(), "read bytes");
        model.unread.pop_front();
    }
}

inline int Run(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    // Capacities run from 8 to 64, small enough for short inputs to fill the buffer and make it
    // wrap or grow.
    const int capacity = 8 + in.Byte() % 57;
    const bool autoGrow = (in.Byte() & 1) != 0;
    SafeRingBuffer buffer(capacity, autoGrow);
    Model model{capacity, autoGrow, {}};
    int steps = 0;
    // The step limit bounds the time a long input can take.
    while (!in.Empty() && steps++ < 4096) {
        switch (in.Byte() % 6) {
            case 0: {  // a chunk of the input
                const Bytes chunk = in.Take(in.Byte() % 80);
                DoWrite(buffer, model, chunk, 0, static_cast<int>(chunk.size()));
                break;
            }
            case 1: {  // a frame prefix for a short payload
                // Lengths run from 0 to 47; 0 is a bad length on purpose. The payload is not
                // written here, so later steps decide whether the frame is completed.
                const std::uint8_t length = in.Byte() % 48;
                DoWrite(buffer, model, Bytes{0, 0, 0, length}, 0, 4);
                break;
            }
            case 2:
                DoTryRead(buffer, model);
                break;
            case 3:
                DoRead(buffer, model, static_cast<int>(in.Byte() % 72) - 4);
                break;
            case 4:
                // The model keeps its capacity, so a buffer that has grown must not shrink when
                // cleared.
                buffer.Clear();
                model.unread.clear();
                break;
            case 5: {  // offsets and counts, valid or not
                const Bytes chunk = in.Take(in.Byte() % 16);
                // Both values run from -2 to 17 against a chunk of at most 15 bytes, which reaches
                // negative arguments as well as ranges past the end.
                const int offset = static_cast<int>(in.Byte() % 20) - 2;
                const int count = static_cast<int>(in.Byte() % 20) - 2;
                DoWrite(buffer, model, chunk, offset, count);
                break;
            }
        }
        CheckSizes(buffer, model);
    }
    try {
        // Null must be refused even when there is nothing to write.
        buffer.Write(nullptr, 0, 0, 0);
        Fail("null data accepted");
    } catch (const ArgumentNullError&) {
    }
    return 0;
}

}  // namespace frame_buffer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return frame_buffer_fuzz::Run(data, size);
}
