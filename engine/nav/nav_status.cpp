/*
 * Translates Detour's status word, which packs success, failure and detail bits into one integer,
 * into a single error and a partial flag, and turns these into text for messages.
 */
#include "engine/nav/nav_status.h"

#include <recastnavigation/DetourStatus.h>

#include <type_traits>

namespace eng {

// The header takes a plain 32-bit integer in place of Detour's type, so the two must stay
// identical.
static_assert(std::is_same_v<dtStatus, std::uint32_t>, "the status word is 32 bits");

NavStatus NavStatusFrom(std::uint32_t status) {
    NavStatus out;
    // A truncated result on success is still a success, flagged partial.
    out.partial = dtStatusDetail(status, DT_PARTIAL_RESULT) ||
                  dtStatusDetail(status, DT_BUFFER_TOO_SMALL) ||
                  dtStatusDetail(status, DT_OUT_OF_NODES);
    // A word with neither the success nor the failure bit, such as 0, falls through and ends as
    // Failed.
    if (!dtStatusFailed(status) && dtStatusSucceed(status))
        return out;
    // Several detail bits can be set at once and the first match wins: out of memory together with
    // out of nodes gives OutOfMemory, with `partial` still true.
    if (dtStatusDetail(status, DT_WRONG_MAGIC) || dtStatusDetail(status, DT_WRONG_VERSION))
        out.error = NavError::WrongData;
    else if (dtStatusDetail(status, DT_OUT_OF_MEMORY))
        out.error = NavError::OutOfMemory;
    else if (dtStatusDetail(status, DT_INVALID_PARAM))
        out.error = NavError::InvalidArgument;
    else if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL))
        out.error = NavError::BufferTooSmall;
    else if (dtStatusDetail(status, DT_OUT_OF_NODES))
        out.error = NavError::OutOfNodes;
    else
        out.error = NavError::Failed;
    return out;
}

std::string NavStatus::Text() const {
    std::string text;
    switch (error) {
        case NavError::None:
            text = "ok";
            break;
        case NavError::Failed:
            text = "failed";
            break;
        case NavError::WrongData:
            text = "mesh data of another format";
            break;
        case NavError::OutOfMemory:
            text = "out of memory";
            break;
        case NavError::InvalidArgument:
            text = "invalid argument";
            break;
        case NavError::BufferTooSmall:
            text = "result buffer too small";
            break;
        case NavError::OutOfNodes:
            text = "search ran out of nodes";
            break;
    }
    // A success that was cut short reads "ok (partial)".
    if (partial)
        text += " (partial)";
    return text;
}

}  // namespace eng
