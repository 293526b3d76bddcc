#pragma once

#include <functional>
#include <string>

namespace GameBase {

enum class MethodType { None = 0, GET = 1, POST = 2 };

using HttpResponseHandler = std::function<void(const std::string&)>;

// What to send and who receives the answer (on the main thread).
struct HttpParam {
    MethodType Type = MethodType::GET;
    std::string Url;
    std::string ContentType;
    std::string FormatParam;  // the body text
    HttpResponseHandler ResponseHandler;
};

}  // namespace GameBase
