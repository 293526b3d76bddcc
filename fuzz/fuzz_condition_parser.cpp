// Any bytes as a bot condition column (one string per line), parsed and evaluated.
#include "fuzz/condition_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    condition_fuzz::Column(data, size);
    return 0;
}
