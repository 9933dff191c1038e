// Fuzz target: the plug-in's entry points on arbitrary bytes in memory, the preview included.
#include "fuzz/plugin_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spi::fuzz::CallEntryPoints(data, size, GetPictureInfo, {GetPicture, GetPreview});
    return 0;
}
