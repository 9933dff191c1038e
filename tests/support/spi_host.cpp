/*
 * Loads a picture plug-in, calls its entry points the way the program does, then checks and copies
 * what it delivers. SpiPlugin looks up its entry points by name when it is constructed. Info,
 * Decode and Preview pass either a memory block with its length or a file path with an offset.
 * Call hands the two returned handles to TakeDib, which records their lock counts and sizes,
 * copies the header, colour table and bits, then unlocks and frees them. Unpack checks that copy
 * with gtest expectations and expands it, top row first, into a Picture through DeliveredDib's
 * Index and Bgr.
 */
#include "tests/support/spi_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace testsupport {

size_t DeliveredDib::stride() const {
    return size_t(DibRowStride(uint32_t(header.biWidth), header.biBitCount));
}

unsigned DeliveredDib::Index(int32_t x, int32_t y) const {
    // Rows are stored bottom-up, so a y counted from the top becomes stored row height-1-y. With
    // height 2, y=0 reads the row that starts stride bytes in.
    const uint8_t* row = bits.data() + stride() * size_t(height() - 1 - y);
    switch (header.biBitCount) {
    case 1:
        // The leftmost pixel is the byte's most significant bit. For x=10 this reads byte 1,
        // shifted right by 7-2=5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        // Even x is the high nibble and odd x the low nibble. For x=3 this reads byte 1, shift 0.
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    default:
        return row[x];
    }
}

uint32_t DeliveredDib::Bgr(int32_t x, int32_t y) const {
    // palette.at throws std::out_of_range when the index lies past the entries that were actually
    // copied.
    if (header.biBitCount <= 8) return RgbOf(palette.at(Index(x, y)));
    // Every depth above 8 is read as three bytes per pixel in blue, green, red order.
    const uint8_t* p = bits.data() + stride() * size_t(height() - 1 - y) + size_t(x) * 3;
    return Rgb(p[2], p[1], p[0]);
}

DeliveredDib TakeDib(int32_t rc, HGLOBAL32 infoHandle, HGLOBAL32 bitsHandle) {
    DeliveredDib p;
    p.rc = rc;
    // A failed call's handles are neither locked nor freed; the only thing recorded is whether
    // either one is nonzero.
    if (rc != SPI_OK) {
        p.handlesOnFailure = infoHandle != 0 || bitsHandle != 0;
        return p;
    }
    // The lock counts are read before this function takes its own locks, so they show the state
    // the plug-in delivered.
    p.handlesWereUnlocked = GlobalLockCount(infoHandle) == 0 && GlobalLockCount(bitsHandle) == 0;
    p.infoHandleBytes = GlobalSize(infoHandle);
    p.bitsHandleBytes = GlobalSize(bitsHandle);
    const auto* info = static_cast<const uint8_t*>(GlobalLock(infoHandle));
    const auto* bits = static_cast<const uint8_t*>(GlobalLock(bitsHandle));
    p.locked = info && bits;
    // If the info handle is smaller than a header, the header stays zeroed and the palette empty.
    if (info && p.infoHandleBytes >= sizeof(DibInfoHeader)) {
        std::memcpy(&p.header, info, sizeof p.header);
        // room is the number of whole colour entries after the header. n is the smaller of room
        // and biClrUsed, so a short handle never lets the copy overrun.
        const size_t room = (p.infoHandleBytes - sizeof(DibInfoHeader)) / sizeof(DibRgbQuad);
        const size_t n = std::min<size_t>(p.header.biClrUsed, room);
        p.palette.resize(n);
        if (n) std::memcpy(p.palette.data(), info + sizeof(DibInfoHeader), n * sizeof(DibRgbQuad));
    }
    if (bits) p.bits.assign(bits, bits + p.bitsHandleBytes);
    // Both handles are unlocked before either is freed, and a zero return from GlobalFree is
    // counted as freed.
    GlobalUnlock(bitsHandle);
    GlobalUnlock(infoHandle);
    const bool bitsFreed = GlobalFree(bitsHandle) == 0;
    const bool infoFreed = GlobalFree(infoHandle) == 0;
    p.freed = bitsFreed && infoFreed;
    return p;
}

namespace {

// The formats whose pictures are always 16 or 256 colours with the whole table delivered.
bool DeliversFullPalettesOnly(const std::string& fileName) {
    return fileName == "ifmag.spi" || fileName == "ifpi.spi" || fileName == "ifxld4.spi";
}

} // namespace

SpiPlugin::SpiPlugin(const std::string& fileName)
    : library_(fileName), fullPalettesOnly_(DeliversFullPalettesOnly(fileName)) {
    // Any entry point the library lacks stays null. complete() requires four of them; getPreview
    // may be null.
    getPluginInfo = library_.entry<SpiGetPluginInfoFn>("GetPluginInfo");
    isSupported = library_.entry<SpiIsSupportedFn>("IsSupported");
    getPictureInfo = library_.entry<SpiGetPictureInfoFn>("GetPictureInfo");
    getPicture = library_.entry<SpiGetPictureFn>("GetPicture");
    getPreview = library_.entry<SpiGetPictureFn>("GetPreview");
}

bool SpiPlugin::complete() const {
    return library_ && getPluginInfo && isSupported && getPictureInfo && getPicture;
}

namespace {

// An empty vector has no data pointer; memory input of length 0 still points somewhere.
const char* MemoryOf(const std::vector<uint8_t>& bytes) {
    // The value is static so the returned pointer stays valid after this function returns.
    static const char nothing = 0;
    return bytes.empty() ? &nothing : reinterpret_cast<const char*>(bytes.data());
}

DeliveredDib Call(SpiGetPictureFn fn, const char* source, int32_t offsetOrLength, uint32_t flag) {
    HGLOBAL32 info = 0, bits = 0;
    // offsetOrLength is the block's length for memory input and the start offset for file input.
    const int32_t rc = fn(source, offsetOrLength, flag, &info, &bits, nullptr, 0);
    return TakeDib(rc, info, bits);
}

} // namespace

int32_t SpiPlugin::Info(const std::vector<uint8_t>& bytes, SpiPictureInfo& info) const {
    return getPictureInfo(MemoryOf(bytes), int32_t(bytes.size()), SPI_INPUT_MEMORY, &info);
}

int32_t SpiPlugin::InfoFile(const std::string& path, int32_t offset, SpiPictureInfo& info) const {
    return getPictureInfo(path.c_str(), offset, SPI_INPUT_FILE, &info);
}

DeliveredDib SpiPlugin::Decode(const std::vector<uint8_t>& bytes) const {
    return Call(getPicture, MemoryOf(bytes), int32_t(bytes.size()), SPI_INPUT_MEMORY);
}

DeliveredDib SpiPlugin::DecodeFile(const std::string& path, int32_t offset) const {
    return Call(getPicture, path.c_str(), offset, SPI_INPUT_FILE);
}

DeliveredDib SpiPlugin::Preview(const std::vector<uint8_t>& bytes) const {
    return Call(getPreview, MemoryOf(bytes), int32_t(bytes.size()), SPI_INPUT_MEMORY);
}

DeliveredDib SpiPlugin::PreviewFile(const std::string& path, int32_t offset) const {
    return Call(getPreview, path.c_str(), offset, SPI_INPUT_FILE);
}

int32_t SpiPlugin::Unpack(const DeliveredDib& dib, Picture& picture) const {
    // On failure the picture is left unchanged and the plug-in's code is returned as it came.
    if (dib.rc != SPI_OK) {
        EXPECT_FALSE(dib.handlesOnFailure) << "a failed call handed out a handle";
        return dib.rc;
    }
    EXPECT_TRUE(dib.handlesWereUnlocked) << "handles must be delivered unlocked";
    EXPECT_TRUE(dib.locked);
    EXPECT_TRUE(dib.freed);
    // Without both locks nothing meaningful was copied, so unpacking stops once the expectations
    // above have been reported.
    if (!dib.locked) return dib.rc;
    const DibInfoHeader& h = dib.header;
    EXPECT_EQ(h.biSize, sizeof(DibInfoHeader));
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biCompression, uint32_t(DIB_COMPRESSION_RGB));
    EXPECT_GT(h.biHeight, 0) << "rows must be bottom-up";
    if (fullPalettesOnly_) {
        EXPECT_TRUE(h.biBitCount == 4 || h.biBitCount == 8) << h.biBitCount;
        // That is 16 entries for 4 bits and 256 for 8 bits.
        EXPECT_EQ(h.biClrUsed, 1u << h.biBitCount);
    }
    EXPECT_EQ(dib.palette.size(), h.biClrUsed) << "colour table cut short";
    // The info handle must hold the header and the whole colour table, and the bits handle every
    // padded row.
    EXPECT_GE(dib.infoHandleBytes, sizeof h + h.biClrUsed * sizeof(DibRgbQuad));
    EXPECT_GE(dib.bitsHandleBytes, dib.stride() * size_t(h.biHeight));
    // The picture is cleared first so that vectors left from an earlier call never mix with this
    // one.
    picture = Picture{};
    picture.width = h.biWidth;
    picture.height = h.biHeight;
    picture.bitsPerPixel = h.biBitCount;
    picture.paletteEntries = h.biClrUsed;
    for (const DibRgbQuad& q : dib.palette)
        picture.palette.push_back(RgbOf(q));
    // Negative sizes are clamped to 0, which only affects the reserve; the loops below then run
    // zero times.
    const size_t pixels = size_t(std::max(h.biWidth, 0)) * size_t(std::max(h.biHeight, 0));
    picture.rgb.reserve(pixels);
    if (h.biBitCount <= 8) picture.indices.reserve(pixels);
    for (int32_t y = 0; y < h.biHeight; ++y) {
        for (int32_t x = 0; x < h.biWidth; ++x) {
            if (h.biBitCount > 8) {
                picture.rgb.push_back(dib.Bgr(x, y));
                continue;
            }
            const unsigned index = dib.Index(x, y);
            picture.indices.push_back(uint8_t(index));
            // An index past the table gets the marker value instead of throwing, so a bad index
            // shows up as a colour mismatch.
            picture.rgb.push_back(index < picture.palette.size() ? picture.palette[index]
                                                                 : 0xDEADBEEF);
        }
    }
    return dib.rc;
}

int32_t SpiPlugin::Decode(const std::vector<uint8_t>& bytes, Picture& picture) const {
    return Unpack(Decode(bytes), picture);
}

int32_t SpiPlugin::DecodeFile(const std::string& path, int32_t offset, Picture& picture) const {
    return Unpack(DecodeFile(path, offset), picture);
}

int32_t SpiPlugin::LoadLikeHost(const std::string& path, Picture& picture) const {
    const int32_t rc = DecodeFile(path, 0, picture);
    // The retry at 128 happens only on SPI_NOT_SUPPORTED, and its result is returned whatever it
    // is. Any other code from offset 0 is returned at once.
    return rc == SPI_NOT_SUPPORTED ? DecodeFile(path, 128, picture) : rc;
}

void ExpectDecodeResult(const SpiPlugin& plugin, const std::vector<uint8_t>& file,
                        const std::string& tempName, int32_t result) {
    Picture picture;
    EXPECT_EQ(plugin.Decode(file, picture), result) << "in memory";
    // The same picture object is reused; each check compares only the returned code.
    EXPECT_EQ(plugin.DecodeFile(WriteTempFile(tempName, file), 0, picture), result)
        << "from a file";
}

std::filesystem::path WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "plugins";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    // trunc makes a later call with the same name replace the earlier bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace testsupport
