#pragma once

#include <cstdint>
#include <string>

namespace eng {

// What a navigation query or build reports, mapped from the library's status word so that
// callers never see it.
enum class NavError {
    None,
    Failed,           // failed without a reason
    WrongData,        // mesh data of another format or version
    OutOfMemory,      // an allocation failed
    InvalidArgument,  // a polygon reference, a position or a size the query refuses
    BufferTooSmall,   // the result was cut at the buffer's size
    OutOfNodes,       // the search ran out of nodes before the end
};

struct NavStatus {
    NavError error = NavError::None;
    // The result stops short of what was asked (the path did not reach the end, or was cut).
    bool partial = false;

    bool Ok() const { return error == NavError::None; }
    // "out of memory", "partial"...: for log lines.
    std::string Text() const;
};

// Maps the library's status word (success or failure with its detail bits).
NavStatus NavStatusFrom(std::uint32_t libraryStatus);

}  // namespace eng
