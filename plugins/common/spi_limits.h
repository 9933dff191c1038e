// Limits every plug-in applies before it allocates, so that a hostile header cannot exhaust
// memory or time. A picture beyond them is reported as SPI_NO_MEMORY.
#pragma once

#include <cstdint>

namespace spi {

// The largest picture a format is accepted with. Retro formats get what their machines and files
// ever held, with room to spare: their codings let a few bytes claim any size, so a looser limit
// would let a tiny file take seconds and hundreds of megabytes.
struct PictureLimit {
    int64_t side;    // pixels per side
    uint64_t pixels; // pixels in all
};

// Photographs and scans (JPEG, TIFF, GIF), whose pictures really are this large.
inline constexpr PictureLimit kPhotoLimit{65535, uint64_t(256) << 20};
// X68000 PIC: the X68000 showed at most 1024 x 1024, FM TOWNS and PC-88VA less; the generic
// header of later PC converters still held screen-sized pictures. 2048 x 2048.
inline constexpr PictureLimit kPicLimit{4096, uint64_t(4) << 20};
// PIC2: full-colour pictures of mid-1990s PCs and workstations, scans included. 4096 x 2048.
inline constexpr PictureLimit kPic2Limit{4096, uint64_t(8) << 20};
// MAG: PC-98 640 x 400 and X68000 screens; readers of the time stopped near 2000 pixels wide.
inline constexpr PictureLimit kMagLimit{4096, uint64_t(4) << 20};
// Pi: PC-98 pictures and game art; the format's own loaders took at most 4000 pixels wide.
inline constexpr PictureLimit kPiLimit{4096, uint64_t(4) << 20};
// XLD4 pictures are always one PC-98 screen, 640 x 400; the decoder never sizes from the file.

inline constexpr uint64_t kMaxBitmapBytes = uint64_t(1) << 30; // 1 GiB of pixel rows
inline constexpr uint64_t kMaxInputBytes = uint64_t(1) << 30;  // files are read whole
inline constexpr uint32_t kSniffBytes = 2048;                  // what IsSupported may look at

} // namespace spi
