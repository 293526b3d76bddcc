#include <cstdio>

#include "engine/core/version.h"

int main() {
    std::printf("ferrowick %s\n", eng::kAppVersion);
    return 0;
}
