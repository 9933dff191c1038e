/*
 * Decodes a PIC2 file onto one 24-bit canvas. ParseLayout supplies the canvas size and the block
 * list, the output is allocated at that size, and each block is decoded in file order by the
 * decoder for its coding. Decoders hand over one row of pixel values at a time. Compositor widens
 * each component to a byte and writes it into the canvas row, clipped and skipping the transparent
 * value, so later blocks draw over earlier ones. ReadInfo runs the same parse for size and
 * densities only.
 */
#include "plugins/ifpic2/pic2_decoder.h"

#include <array>

#include "plugins/common/expand_component.h"
#include "plugins/ifpic2/pic2_blocks.h"

namespace pic2 {

namespace {

// Picks the decoder for the block's coding; each one passes rows to the sink as it makes them.
int32_t DecodeBlock(const Block& block, int componentBits, const RowSink& sink) {
    switch (block.coding) {
    case Coding::Arithmetic:
        return DecodeArithmeticBlock(block, componentBits, sink);
    case Coding::Fast:
        return DecodeFastBlock(block, componentBits, sink);
    case Coding::RawBigEndian:
    case Coding::RawLittleEndian:
        return DecodeRawBlock(block, componentBits, sink);
    }
    // Reached only for a coding value outside the enum.
    return SPI_INTERNAL_ERROR;
}

// Draws a block's rows at its place, clipped to the canvas, leaving its transparent value out.
class Compositor {
public:
    // componentBits is at most 8 (depth 24 / 3), so 256 entries cover every component value.
    Compositor(const Layout& layout, spi::DibOutput& out) : layout_(layout), out_(out) {
        for (uint32_t v = 0; v < widen_.size(); ++v)
            widen_[v] = spi::ExpandComponent(v, layout.componentBits);
    }

    void Draw(const Block& block, uint32_t y, const uint32_t* values) {
        const int64_t canvasY = int64_t(block.top) + y;
        if (canvasY < 0 || canvasY >= int64_t(layout_.canvasHeight)) return;
        // Columns left of the canvas are skipped when the block starts at a negative x, and endX
        // stops at the canvas's right edge. Example: left -3, width 10 on a 20-wide canvas draws x
        // 3 to 9 at canvas columns 0 to 6.
        const int64_t firstX = block.left < 0 ? -int64_t(block.left) : 0;
        const int64_t endX =
            std::min<int64_t>(block.width, int64_t(layout_.canvasWidth) - block.left);
        const int cb = layout_.componentBits;
        const uint32_t m = (1u << cb) - 1;
        uint8_t* row = out_.row(int32_t(canvasY));
        for (int64_t x = firstX; x < endX; ++x) {
            const uint32_t v = values[x];
            // The whole unmasked value is compared with the block's transparent value.
            if (block.hasTransparent && v == block.transparent) continue;
            uint8_t* p = row + 3 * (block.left + x);
            // The lowest component of the value goes to the first of the three bytes.
            p[0] = widen_[v & m];
            p[1] = widen_[(v >> cb) & m];
            p[2] = widen_[(v >> (2 * cb)) & m];
        }
    }

private:
    const Layout& layout_;
    spi::DibOutput& out_;
    std::array<uint8_t, 256> widen_{};
};

} // namespace

int32_t ReadInfo(Bytes file, SpiPictureInfo& info) {
    Layout layout;
    if (const int32_t rc = ParseLayout(file, layout); rc != SPI_OK) return rc;
    info = SpiPictureInfo{};
    info.width = int32_t(layout.canvasWidth);
    info.height = int32_t(layout.canvasHeight);
    // Densities are the inverse of the pixel shape.
    if (layout.xAspect && layout.yAspect) {
        // Example: a pixel shape of xAspect 4 to yAspect 3 gives densities 3:4.
        info.xDensity = layout.yAspect;
        info.yDensity = layout.xAspect;
    } else {
        info.xDensity = info.yDensity = 1;
    }
    info.bitsPerPixel = 24;
    return SPI_OK;
}

int32_t Decode(Bytes file, spi::DibOutput& out) {
    Layout layout;
    if (const int32_t rc = ParseLayout(file, layout); rc != SPI_OK) return rc;
    if (const int32_t rc =
            out.Allocate(int32_t(layout.canvasWidth), int32_t(layout.canvasHeight), 24, 0);
        rc != SPI_OK)
        return rc;
    Compositor compositor(layout, out);
    for (const Block& block : layout.blocks) {
        const int32_t rc =
            DecodeBlock(block, layout.componentBits, [&](uint32_t y, const uint32_t* values) {
                compositor.Draw(block, y, values);
            });
        // Stops at the first failing block; the blocks drawn before it stay in the output.
        if (rc != SPI_OK) return rc;
    }
    return SPI_OK;
}

} // namespace pic2
