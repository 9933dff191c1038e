// Some pictures carry a 128-byte prefix before their data (a header a saving program put first).
// A plug-in call that fails at offset 0 is made once more at offset 128; the browser's load and
// the decode tool's record printing both read pictures this way.
#pragma once

#include "plugins/spi.h"

#include <cstdint>

namespace picture {

// Where the picture data starts in a file with the prefix.
inline constexpr int32_t kPrefixedDataOffset = 128;

struct InfoRecordRead {
    int32_t result = 0; // the last call's result code
    int32_t offset = 0; // where the record was read: 0, or kPrefixedDataOffset
    SpiPictureInfo info{};
};

// GetPictureInfo on the file at offset 0, and at the prefix's end after any failure there. The
// record's text handle belongs to the caller.
InfoRecordRead ReadInfoRecord(SpiGetPictureInfoFn getPictureInfo, const char* fileName);

struct PictureRead {
    int32_t result = 0; // the last call's result code
    int32_t offset = 0; // where the picture was decoded: 0, or kPrefixedDataOffset
    HGLOBAL32 info = 0; // the delivered handles on success, for the caller to free
    HGLOBAL32 bits = 0;
};

// GetPicture on the file at offset 0, and at the prefix's end only when the plug-in did not know
// the data at 0: any other failure means it knew the format there and the picture is broken.
PictureRead DecodePicture(SpiGetPictureFn getPicture, const char* fileName);

} // namespace picture
