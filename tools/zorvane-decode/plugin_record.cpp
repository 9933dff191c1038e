/*
 * Prints the picture-information record that a format's plug-in library gives for a file. It loads
 * the library, looks up GetPictureInfo and reads the record, and each failing step writes a
 * message on standard error and returns its own load result code. On success it prints one
 * tab-separated name and value per line.
 */
#include "tools/zorvane-decode/plugin_record.h"

#include "picture/all.h"
#include "picture/prefix_retry.h"
#include "platform/dynlib.h"
#include "plugins/spi.h"

#include <cstdio>
#include <cstring>

namespace decodetool {

int PrintPluginRecord(const picture::PluginFormat& format, const std::string& file) {
    platform::ScopedLibrary library{std::string(format.library)};
    if (!library) {
        std::fprintf(stderr, "%s [%s]\n", picture::PluginMissingText(format).c_str(), file.c_str());
        return picture::kLoadPluginMissing;
    }
    auto getInfo = library.entry<SpiGetPictureInfoFn>("GetPictureInfo");
    if (!getInfo) {
        std::fprintf(stderr, "%s has no GetPictureInfo\n", std::string(format.library).c_str());
        return picture::kLoadPluginIncomplete;
    }
    const picture::InfoRecordRead record = picture::ReadInfoRecord(getInfo, file.c_str());
    if (record.result != 0) {
        std::fprintf(stderr, "%s [%s]\n",
                     std::string(picture::PluginResultText(record.result)).c_str(), file.c_str());
        return record.result;
    }
    const SpiPictureInfo& info = record.info;
    std::string text;
    // The text block is taken up to its first zero byte or its whole size, whichever comes first.
    // The handle is freed even when it cannot be locked.
    if (info.textInfo) {
        if (const void* block = GlobalLock(info.textInfo)) {
            const size_t size = GlobalSize(info.textInfo);
            text.assign(static_cast<const char*>(block),
                        strnlen(static_cast<const char*>(block), size));
            GlobalUnlock(info.textInfo);
        }
        GlobalFree(info.textInfo);
    }
    std::printf("plugin\t%s\noffset\t%d\nleft\t%d\ntop\t%d\nwidth\t%d\nheight\t%d\n"
                "x_density\t%u\ny_density\t%u\nbits_per_pixel\t%d\n",
                std::string(format.library).c_str(), record.offset, info.left, info.top, info.width,
                info.height, info.xDensity, info.yDensity, info.bitsPerPixel);
    // The text line appears only when the record carried some text.
    if (!text.empty()) std::printf("text\t%s\n", text.c_str());
    return 0;
}

} // namespace decodetool
