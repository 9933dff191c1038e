/*
 * Builds a complete PIC2 byte stream for tests. It writes a 124-byte header of signature,
 * space-padded text lines and big-endian fields, then an optional palette and a comment. Next
 * comes one chunk per block: an id, a 26-byte block header and the coded data, followed by an
 * optional eight-byte zero terminator. EncodePic2 picks each block's id from its coding and hands
 * the data to the matching encoder. Raw codings go through EncodeRawBlock here. The first block's
 * offset is only known once the palette and comment are appended, so it is written as zero and
 * patched afterwards.
 */
#include "tests/plugins/ifpic2/pic2_encoder.h"

#include <cstring>
#include <random>

#include "tests/support/bit_writer.h"

namespace pictest {

using testsupport::PutBe16;
using testsupport::PutBe32;

// Writes each value in (3 * cb + 7) / 8 bytes. cb 1 or 2 gives one byte; cb 3, 4 or 5 gives two
// bytes in the block's byte order; cb 6, 7 or 8 gives three bytes, always big-endian. For example,
// cb 4 has depth 12 and takes two bytes. The seeded generator is only drawn from when cb is 5.
std::vector<uint8_t> EncodeRawBlock(const Pic2Block& block, int cb, uint32_t seed) {
    std::mt19937 random(seed);
    const int depth = 3 * cb;
    const int bytes = (depth + 7) / 8;
    std::vector<uint8_t> out;
    for (uint32_t v : block.values) {
        if (bytes == 3) {
            out.push_back(uint8_t(v >> 16));
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
            continue;
        }
        if (bytes == 1) {
            out.push_back(uint8_t(v));
            continue;
        }
        uint32_t word = v;
        if (cb == 5) { // X68000 word: G R B and an intensity bit the reader drops
            const uint32_t r = v >> 10, g = (v >> 5) & 31, b = v & 31;
            // R, G and B (each 5 bits) move to bits 15-11 (G), 10-6 (R) and 5-1 (B), and a random
            // bit fills bit 0. For example, green 31 (v = 31 << 5) becomes 0xF800 or 0xF801.
            word = g << 11 | r << 6 | b << 1 | (random() & 1);
        }
        // RawBigEndian falls to the else branch and writes high byte first.
        if (block.coding == Pic2Coding::RawLittleEndian) {
            out.push_back(uint8_t(word));
            out.push_back(uint8_t(word >> 8));
        } else {
            out.push_back(uint8_t(word >> 8));
            out.push_back(uint8_t(word));
        }
    }
    return out;
}

std::vector<uint8_t> EncodePic2(const Pic2File& file, const Pic2EncodeOptions& options) {
    // The space fill survives as padding in the text lines. CR LF pairs end them at 30/31, 62/63
    // and 94/95, and 0x1A and 0 sit at 96/97 just before the binary fields.
    std::vector<uint8_t> out(124, ' ');
    std::memcpy(out.data(), "P2DT", 4);
    std::memcpy(out.data() + 4, "test encoder      ", 18);
    out[30] = out[62] = out[94] = '\r';
    out[31] = out[63] = out[95] = '\n';
    out[96] = 0x1A;
    out[97] = 0;
    // The 26 bytes of fields (2+2+4+4, five 16-bit values, 4) start at 98 and end exactly at 124,
    // overwriting the spaces there.
    std::vector<uint8_t> tail;
    PutBe16(tail, options.paletteInHeader ? 1 : 0); // 98 flag
    PutBe16(tail, 0);                               // 100 picture number
    PutBe32(tail, 0);                               // 102 time stamp
    PutBe32(tail, 0);                               // 106 first block, filled in below
    // The header's depth is bits per pixel, e.g. 15 for five-bit components.
    PutBe16(tail, uint32_t(3 * file.componentBits));
    PutBe16(tail, file.xAspect);
    PutBe16(tail, file.yAspect);
    PutBe16(tail, file.width);
    PutBe16(tail, file.height);
    PutBe32(tail, 0);
    std::memcpy(out.data() + 98, tail.data(), tail.size());
    // The palette follows the header only when flag 98 is 1: a byte 8, a big-endian 3, then the
    // nine bytes 0, 29, …, 232.
    if (options.paletteInHeader) {
        out.push_back(8);
        PutBe16(out, 3);
        for (int i = 0; i < 9; ++i)
            out.push_back(uint8_t(i * 29));
    }
    for (char c : std::string("comment\r\n"))
        out.push_back(uint8_t(c));
    // The first block starts right after this zero byte, so its offset is the buffer size here.
    out.push_back(0);
    const uint32_t first = uint32_t(out.size());
    // Patches the placeholder at 106 big-endian: i = 0 takes bits 31-24.
    for (int i = 0; i < 4; ++i)
        out[106 + i] = uint8_t(first >> (24 - 8 * i));

    // Each chunk has the id and a big-endian size that counts the 26-byte header plus the data.
    // Then come the transparency flag, width, height, offsets cut to 16 bits (-3 becomes 0xFFFD),
    // the transparent value (0 when absent) and a zero word.
    for (const Pic2Block& block : file.blocks) {
        std::vector<uint8_t> data;
        const char* id = "P2BM";
        switch (block.coding) {
        case Pic2Coding::Arithmetic:
            id = "P2SS";
            data = EncodeArithmeticBlock(block, file.componentBits, options);
            break;
        case Pic2Coding::Fast:
            id = "P2SF";
            data = EncodeFastBlock(block, file.componentBits, options);
            break;
        case Pic2Coding::RawBigEndian:
            data = EncodeRawBlock(block, file.componentBits, options.seed);
            break;
        case Pic2Coding::RawLittleEndian:
            id = "P2BI";
            data = EncodeRawBlock(block, file.componentBits, options.seed);
            break;
        }
        out.insert(out.end(), id, id + 4);
        PutBe32(out, uint32_t(26 + data.size()));
        PutBe16(out, block.transparent ? 1 : 0);
        PutBe16(out, block.width);
        PutBe16(out, block.height);
        PutBe16(out, uint32_t(block.left) & 0xFFFF);
        PutBe16(out, uint32_t(block.top) & 0xFFFF);
        PutBe32(out, block.transparent.value_or(0));
        PutBe32(out, 0);
        out.insert(out.end(), data.begin(), data.end());
    }
    // The terminator is eight zero bytes, left out when the option is off.
    if (options.terminator) out.insert(out.end(), 8, 0);
    return out;
}

} // namespace pictest
