// Any bytes as one of the thirty table files (the first byte picks which).
#include "fuzz/table_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    table_fuzz::TableFile(data, size);
    return 0;
}
