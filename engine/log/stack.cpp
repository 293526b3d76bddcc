/*
 * Turns the calling thread's stack into text: the return addresses are turned into symbol lines,
 * then each line is cut apart and its function name demangled. A frame that cannot be taken apart
 * keeps its raw text.
 */
#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/log/log.h"

namespace eng {

namespace {

// backtrace_symbols gives "module(mangled+0xoff) [0xaddr]"; keep the module and demangle the
// function part when there is one.
std::string DescribeFrame(const char* symbol) {
    // "game(_Z3runv+0x1f) [0x4010]" becomes "run() (game)"; a frame without a name, such as
    // "game(+0x1f) [0x4010]", comes back unchanged.
    std::string text = symbol;
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    const auto close = text.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) {
        return text;
    }
    const std::string module = text.substr(0, open);
    const auto nameEnd = plus != std::string::npos && plus < close ? plus : close;
    const std::string mangled = text.substr(open + 1, nameEnd - open - 1);
    if (mangled.empty()) {
        return text;
    }
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    // Names that are not C++ mangled, such as main, fail to demangle and are kept as they stand.
    const std::string name = status == 0 && demangled ? demangled.get() : mangled;
    return name + " (" + module + ")";
}

}  // namespace

std::string CaptureStackText(int skipFrames) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // The strings live inside the one malloc'd block, so freeing the array frees them too.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    if (!symbols) {
        return {};
    }
    std::string text;
    // Frame 0 is this function itself.
    for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) {
        text += "  at ";
        text += DescribeFrame(symbols.get()[i]);
        text += '\n';
    }
    return text;
}

}  // namespace eng
