// Any bytes driving the table reader's primitive reads.
#include "fuzz/table_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    table_fuzz::Primitives(data, size);
    return 0;
}
