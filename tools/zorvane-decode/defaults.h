// Every default and limit of the converter, with its unit.
#pragma once

#include <cstdint>

namespace decodetool {

// PNG compression, chosen with bench_png_settings over the bench pictures and a photograph:
// zlib level 1 and no row filter. Every filter made the indexed pictures and the X68000 PIC
// both larger and slower to write; only the photograph gained (a fifth smaller with "up"). Level 1
// writes 10 to 15 % faster than level 2 for 2 to 3 % more bytes; level 6 takes three to four times
// as long for 6 to 8 % fewer bytes.
inline constexpr int kPngZlibLevel = 1;         // 0 (store) to 9 (smallest)
inline constexpr int kPngIndexedFilters = 0x08; // PNG_FILTER_NONE
inline constexpr int kPngRgbFilters = 0x08;     // PNG_FILTER_NONE

// Metafiles have no pixel size of their own; their frame can claim 32767 x 32767 units. Without
// --size, the longest side is fit into this box keeping the aspect (smaller frames keep their
// size).
inline constexpr int kMetafileDefaultBox = 2048; // pixels
// --size never asks for more than this per side, nor more than this many pixels in all: a
// metafile at the limit is drawn and written within 2 s and 400 MB.
inline constexpr int kMetafileMaxSide = 8192;                    // pixels
inline constexpr int64_t kMetafileMaxPixels = int64_t{32} << 20; // pixels (128 MB at 32 bits)

} // namespace decodetool
