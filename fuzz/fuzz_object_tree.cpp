// Any bytes as a scene or template file: the structure check answers "" or an error, never
// crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/package_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)eng::CheckObjectTreeText(text, true);
    (void)eng::CheckObjectTreeText(text, false);
    return 0;
}
