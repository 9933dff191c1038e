/*
 * Reads a picture through a plug-in at offset 0 first and, only under each function's own retry
 * condition, once more at kPrefixedDataOffset. The returned offset tells the caller where the
 * successful read happened.
 */
#include "picture/prefix_retry.h"

namespace picture {
namespace {

constexpr uint32_t kFlagFileOnDisk = SPI_INPUT_FILE;

} // namespace

InfoRecordRead ReadInfoRecord(SpiGetPictureInfoFn getPictureInfo, const char* fileName) {
    InfoRecordRead read;
    read.result = getPictureInfo(fileName, 0, kFlagFileOnDisk, &read.info);
    if (read.result == 0) return read;
    // Clears whatever the failed first call left in the record, so the retry fills an empty one.
    read.info = SpiPictureInfo{};
    read.result = getPictureInfo(fileName, kPrefixedDataOffset, kFlagFileOnDisk, &read.info);
    if (read.result == 0) read.offset = kPrefixedDataOffset;
    return read;
}

PictureRead DecodePicture(SpiGetPictureFn getPicture, const char* fileName) {
    PictureRead read;
    read.result = getPicture(fileName, 0, kFlagFileOnDisk, &read.info, &read.bits, nullptr, 0);
    if (read.result != SPI_NOT_SUPPORTED) return read;
    // Only an unknown format gets here; both handles are reset so the result never carries handles
    // from the first call.
    read.info = read.bits = 0;
    read.result = getPicture(fileName, kPrefixedDataOffset, kFlagFileOnDisk, &read.info, &read.bits,
                             nullptr, 0);
    if (read.result == 0) read.offset = kPrefixedDataOffset;
    return read;
}

} // namespace picture
