// Fuzz target: the plug-in's entry points on arbitrary bytes in memory.
#include "fuzz/plugin_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spi::fuzz::CallEntryPoints(data, size, GetPictureInfo, {GetPicture});
    return 0;
}
