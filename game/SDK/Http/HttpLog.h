#pragma once

#include <string>

namespace GameBase {

// frame count + " Time.time=" + game time, the start of the queue's send and receive lines.
std::string HttpLogPrefix();
// The frame count alone.
std::string HttpFramePrefix();

}  // namespace GameBase
