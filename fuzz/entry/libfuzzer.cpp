// The libFuzzer entry of one target; the build names it with ROVENA_FUZZ_ENTRY.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ROVENA_FUZZ_ENTRY(data, size);
}
