// Every default and limit of the converter, with its unit.
#pragma once

#include <cstdint>

namespace decodetool {

// PNG compression: zlib level, zlib strategy and row filters for each kind of picture, chosen with
// bench_png_settings (CPU ms and bytes of writing 1600 x 1200 bench pictures):
// - 2 to 16 colours: run-length matching and no filter, 8.0 ms and 266 KB for the 16-colour MAG,
//   both better than level 1 (10.9 ms, 283 KB); level 6 would take 39 ms for 247 KB.
// - 256 colours: level 1, no filter, 28.9 ms and 902 KB; run-length matching makes it slower and
//   larger (32 ms, 1109 KB), every filter both slower and larger.
// - RGB: run-length matching over "up" filtered rows: 64 ms and 2842 KB for the X68000 PIC (level
//   1 unfiltered: 82 ms, 2883 KB), and a photograph a quarter smaller than unfiltered level 1 at
//   the same speed; unfiltered run-length matching would make photographs 3.5 times as large.
struct PngCompression {
    int zlibLevel;    // 0 (store) to 9 (smallest)
    int zlibStrategy; // 0 default, 3 run-length matches only (zlib's Z_RLE)
    int filters;      // PNG filter mask: 0x08 none, 0x20 up
};
inline constexpr PngCompression kPngFewColours{1, 3, 0x08};  // indexed, 1 to 4 bits
inline constexpr PngCompression kPngManyColours{1, 0, 0x08}; // indexed, 8 bits
inline constexpr PngCompression kPngRgb{1, 3, 0x20};

// Metafiles have no pixel size of their own; their frame can claim 32767 x 32767 units. Without
// --size, the longest side is fit into this box keeping the aspect (smaller frames keep their
// size).
inline constexpr int kMetafileDefaultBox = 2048; // pixels
// --size never asks for more than this per side, nor more than this many pixels in all: a
// metafile at the limit is drawn and written within 2 s and 400 MB.
inline constexpr int kMetafileMaxSide = 8192;                    // pixels
inline constexpr int64_t kMetafileMaxPixels = int64_t{32} << 20; // pixels (128 MB at 32 bits)

} // namespace decodetool
