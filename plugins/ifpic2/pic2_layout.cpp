/*
 * Checks a PIC2 file's fixed 124-byte header and walks its chain of blocks to build a Layout. The
 * header gives the depth (three equal components, 3 to 24 bits), the pixel aspect, a canvas size
 * and the offset of the first block; an optional palette must fit before that offset. Each block
 * header carries a four-byte coding name, a total size that leads to the next block, and the
 * block's placement, size and transparent value. Blocks with unknown names are skipped and a zero
 * byte ends the chain. The canvas grows to hold every known block, and the total pixel count, the
 * block count and the final size are bounded before any decoding.
 */
#include "plugins/ifpic2/pic2_layout.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "plugins/common/spi_dib.h"
#include "plugins/common/spi_limits.h"
#include "plugins/spi.h"

namespace pic2 {

namespace {

using platform::BigEndian16;
using platform::BigEndian32;

constexpr uint8_t kMagic[4] = {'P', '2', 'D', 'T'};
constexpr uint16_t kHasPalette = 1;
constexpr uint16_t kHasTransparent = 1;
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr int kMaxDepth = 24;
// Blocks may overlap, but decoding many times the largest picture is an attack, not a file.
constexpr uint64_t kMaxBlockPixels = 2 * spi::kPic2Limit.pixels;
// At most 65536 known blocks are kept.
constexpr size_t kMaxBlocks = 1 << 16;

// Accepts 3, 6, 9 and so on up to 24: every multiple of three up to kMaxDepth.
bool SupportedDepth(uint32_t depth) {
    return depth >= 3 && depth <= kMaxDepth && depth % 3 == 0;
}

bool HasMagic(Bytes b) {
    return b.size() >= 4 && std::equal(kMagic, kMagic + 4, b.begin());
}

bool KnownCoding(Bytes id, Coding& coding) {
    // id must hold at least four bytes; ParseLayout passes the block's first four.
    const std::string_view name(reinterpret_cast<const char*>(id.data()), 4);
    if (name == "P2SS")
        coding = Coding::Arithmetic;
    else if (name == "P2SF")
        coding = Coding::Fast;
    else if (name == "P2BM")
        coding = Coding::RawBigEndian;
    else if (name == "P2BI")
        coding = Coding::RawLittleEndian;
    else
        return false;
    return true;
}

} // namespace

bool HoldsItsPixels(const Block& block, int depth) {
    if (block.coding != Coding::RawBigEndian && block.coding != Coding::RawLittleEndian)
        return true;
    // Divides instead of multiplying, so large sizes cannot overflow. Example: depth 15 is 2 bytes
    // a pixel, and a 10 x 5 block with 100 bytes gives 100 / 2 / 10 = 5 rows, enough. ParseLayout
    // rejects zero widths before calling this.
    return block.data.size() / RawBytesPerPixel(depth) / block.width >= block.height;
}

bool LooksLikePic2(Bytes head) {
    if (!HasMagic(head)) return false;
    // A head shorter than the header passes on its magic alone; a longer one must also have a
    // supported depth at offset 110.
    return head.size() < kFileHeaderBytes || SupportedDepth(BigEndian16(&head[110]));
}

int32_t ParseLayout(Bytes file, Layout& layout) {
    if (!HasMagic(file)) return SPI_NOT_SUPPORTED;
    if (file.size() < kFileHeaderBytes) return SPI_FILE_READ_ERROR;
    // Header fields used: flags at 98, the first block's offset at 106, depth at 110, aspect at
    // 112 and 114, and canvas size at 116 and 118, all big-endian.
    const uint32_t depth = BigEndian16(&file[110]);
    if (!SupportedDepth(depth)) return SPI_NOT_SUPPORTED;
    layout = Layout{};
    layout.depth = int(depth);
    layout.componentBits = int(depth / 3);
    layout.xAspect = uint16_t(BigEndian16(&file[112]));
    layout.yAspect = uint16_t(BigEndian16(&file[114]));
    uint64_t canvasWidth = BigEndian16(&file[116]), canvasHeight = BigEndian16(&file[118]);

    const uint64_t firstBlock = BigEndian32(&file[106]);
    // The first block cannot start inside the header.
    if (firstBlock < kFileHeaderBytes) return SPI_BROKEN_DATA;
    if (BigEndian16(&file[98]) &
        kHasPalette) { // 8-bit entries; direct-colour pictures do not use them
        if (file.size() < kFileHeaderBytes + 3) return SPI_FILE_READ_ERROR;
        // The entry count sits one byte after the header, and entries are 3 bytes each and must
        // end by the first block. Example: 256 entries end at 124 + 3 + 768 = 895.
        const uint64_t entries = BigEndian16(&file[kFileHeaderBytes + 1]);
        if (entries > kMaxPaletteEntries) return SPI_BROKEN_DATA;
        if (kFileHeaderBytes + 3 + 3 * entries > firstBlock) return SPI_BROKEN_DATA;
    }
    if (firstBlock > file.size()) return SPI_FILE_READ_ERROR;

    uint64_t blockPixels = 0;
    for (size_t at = size_t(firstBlock);;) {
        // Only the terminator ends the blocks: a file cut at a block's end is still cut.
        if (at >= file.size()) return SPI_FILE_READ_ERROR;
        const Bytes rest = file.substr(at);
        if (rest[0] == 0) break;
        if (rest.size() < kBlockHeaderBytes) return SPI_FILE_READ_ERROR;
        // The size includes the 26-byte block header and leads to the next block.
        const uint64_t size = BigEndian32(&rest[4]);
        if (size < kBlockHeaderBytes) return SPI_BROKEN_DATA; // would not advance
        if (size > rest.size()) return SPI_FILE_READ_ERROR;
        // at moves on before the coding is checked, so an unknown block is passed over whole.
        at += size_t(size);
        Block block;
        if (!KnownCoding(rest.substr(0, 4), block.coding)) continue; // skipped by its size
        block.data = rest.substr(kBlockHeaderBytes, size_t(size) - kBlockHeaderBytes);
        block.hasTransparent = BigEndian16(&rest[8]) & kHasTransparent;
        block.width = BigEndian16(&rest[10]);
        block.height = BigEndian16(&rest[12]);
        block.left = int16_t(BigEndian16(&rest[14]));
        block.top = int16_t(BigEndian16(&rest[16]));
        block.transparent = BigEndian32(&rest[18]);
        if (block.width == 0 || block.height == 0) return SPI_BROKEN_DATA;
        // Counts the pixels of every known block, whether the blocks overlap or not.
        blockPixels += uint64_t(block.width) * block.height;
        if (blockPixels > kMaxBlockPixels || layout.blocks.size() >= kMaxBlocks)
            return SPI_NO_MEMORY;
        if (!HoldsItsPixels(block, layout.depth)) return SPI_BROKEN_DATA;
        // Only right and bottom edges grow the canvas; blocks with a negative left or top are
        // clipped when drawn.
        canvasWidth = std::max<int64_t>(int64_t(canvasWidth), int64_t(block.left) + block.width);
        canvasHeight = std::max<int64_t>(int64_t(canvasHeight), int64_t(block.top) + block.height);
        layout.blocks.push_back(block);
    }
    if (layout.blocks.empty()) return SPI_BROKEN_DATA;
    if (const int32_t rc =
            spi::CheckDimensions(int64_t(canvasWidth), int64_t(canvasHeight), 24, spi::kPic2Limit);
        rc != SPI_OK)
        return rc;
    layout.canvasWidth = uint32_t(canvasWidth);
    layout.canvasHeight = uint32_t(canvasHeight);
    return SPI_OK;
}

} // namespace pic2
