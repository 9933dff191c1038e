/*
 * Builds the benchmark's test pictures and writes each file only if it is missing. One synthetic
 * 4000 × 3000 RGB scene is generated a row at a time by SceneRow. WriteJpeg, WriteGif and
 * WriteTiff each pull those rows and encode them as they arrive, so no writer keeps the whole
 * image in memory. The GIF and palette TIFF share PaletteIndex and one fixed 3-3-2 colour table.
 * The tagged JPEG variants add an EXIF orientation block and ICC profiles built with Little CMS.
 * SceneBgr and AdobeRgbProfileBytes hand the same scene and profile to callers that time colour
 * conversion on its own.
 */
#include "bench_pictures.h"

#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

// Every picture, and the buffer returned by SceneBgr, has these dimensions; the file names in
// EnsurePictures spell them out and do not follow these values.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kJpegQuality = 90;

// A smooth scene with some grain, like a photograph: row y, RGB.
void SceneRow(int y, std::vector<uint8_t>& rgb) {
    // Resizing on each call lets one buffer be reused across all rows; once it holds a full row,
    // later calls allocate nothing.
    rgb.resize(size_t(kWidth) * 3);
    // The seed comes from the row number alone, so a row's grain is the same however often or in
    // whatever order rows are made, and every file gets identical pixels.
    uint32_t seed = uint32_t(y) * 2654435761u;
    for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits of the seed give 0..15, so the grain runs from -8 to 7 and is shared
        // by all three channels of a pixel.
        const int grain = int(seed >> 28) - 8;
        const double u = x / double(kWidth), v = y / double(kHeight);
        // Each channel is 128 ± 100 before grain, 28..228; with grain added it lies in 20..235.
        const double r = 128 + 100 * std::sin(6.0 * u + 3.0 * v);
        const double g = 128 + 100 * std::sin(4.0 * v - 5.0 * u * v + 1.0);
        const double b = 128 + 100 * std::cos(7.0 * (u - 0.5) * (v - 0.3));
        auto clamp = [&](double c) {
            // Rounds to the nearest integer after adding the grain, then holds the result to
            // 0..255 before narrowing to a byte.
            return uint8_t(std::lround(std::fmin(255, std::fmax(0, c + grain))));
        };
        rgb[size_t(x) * 3] = clamp(r);
        rgb[size_t(x) * 3 + 1] = clamp(g);
        rgb[size_t(x) * 3 + 2] = clamp(b);
    }
}

// 3-3-2 bits of red, green and blue: a 256-colour table that needs no quantiser.
uint8_t PaletteIndex(const uint8_t* rgb) {
    // Red's top three bits become index bits 7-5, green's top three become bits 4-2, and blue's
    // top two become bits 1-0. For example, (200, 100, 50) gives 0xC0 | 0x0C | 0 = 204, and the
    // table entry for 204 is (192, 96, 0), each channel rounded down.
    return uint8_t((rgb[0] & 0xE0) | ((rgb[1] >> 3) & 0x1C) | (rgb[2] >> 6));
}

using Bytes = std::vector<uint8_t>;

// Default-constructed, it means a plain JPEG with neither marker, as in the "untagged" variant.
struct JpegTags {
    Bytes profile;            // ICC profile, empty for none
    uint16_t orientation = 0; // EXIF orientation, 0 for no EXIF block
};

// An EXIF block holding only the orientation, little-endian.
Bytes ExifOrientation(uint16_t orientation) {
    // Holds the "Exif\0\0" header, then a little-endian TIFF header ("II", 42, first directory at
    // offset 8), then a directory of one entry: tag 0x0112, type 3 (SHORT), count 1.
    Bytes b = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, // one entry
               0x12, 0x01, 3,   0,   1, 0, 0,   0}; // Orientation, SHORT, 1 value
    // The SHORT value sits in the first two of the entry's four value bytes, low byte first. Next
    // come two padding bytes and a zero next-directory offset, making 32 bytes in all.
    b.insert(b.end(), {uint8_t(orientation), uint8_t(orientation >> 8), 0, 0, 0, 0, 0, 0});
    return b;
}

// Takes ownership of `p` and closes it. The first save call, given no buffer, only reports the
// size; the second fills a buffer of exactly that size.
Bytes SavedProfile(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    Bytes b(n);
    cmsSaveProfileToMem(p, b.data(), &n);
    cmsCloseProfile(p);
    return b;
}

// Adobe RGB (1998): its primaries, D65 white and a 563/256 gamma, as cameras embed it.
Bytes AdobeRgbProfile() {
    cmsCIExyY white;
    // A 6504 K correlated colour temperature gives the white point used for D65.
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    // 563/256 is 2.19921875. The same curve serves all three channels, and it is freed only after
    // the profile has been saved and closed.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const Bytes b = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return b;
}

// Writes the scene at quality 90, baseline or progressive. Any EXIF block goes in first, then any
// ICC profile, both placed ahead of the image data.
void WriteJpeg(const std::filesystem::path& path, bool progressive, const JpegTags& tags = {}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Must follow the colour-space setting, because libjpeg picks its default components and
    // tables from in_color_space.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kJpegQuality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    // libjpeg accepts markers only between starting compression and the first scanline, so the
    // tags are written here.
    jpeg_start_compress(&c, TRUE);
    if (tags.orientation) {
        const Bytes exif = ExifOrientation(tags.orientation);
        // APP1 is the marker that carries EXIF.
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    // libjpeg splits a profile too long for one marker across several APP2 markers.
    if (!tags.profile.empty())
        jpeg_write_icc_profile(&c, tags.profile.data(), unsigned(tags.profile.size()));
    std::vector<uint8_t> row;
    // Rows are encoded as they are made, so the writer holds one 12,000-byte row instead of the
    // 36,000,000-byte image.
    for (int y = 0; y < kHeight; ++y) {
        SceneRow(y, row);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Finishing flushes the remaining data and the end-of-image marker through the stdio
    // destination; the file is closed only after the compressor is destroyed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

void WriteGif(const std::filesystem::path& path) {
    int error = 0;
    // Passing false means an existing file is not checked for and is overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) throw std::runtime_error("cannot write " + path.string());
    // This is the inverse of PaletteIndex. Entry i takes red from bits 7-5, green from bits 4-2
    // and blue from bits 1-0, each moved back to the top of its byte.
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] =
            GifColorType{uint8_t(i & 0xE0), uint8_t((i << 3) & 0xE0), uint8_t((i << 6) & 0xC0)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // Declares an 8-bit colour resolution, background index 0, and the 3-3-2 table as the global
    // colour map.
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    // One non-interlaced frame covers the whole screen. With no local map it uses the global one.
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    std::vector<uint8_t> row;
    std::vector<GifPixelType> line(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        SceneRow(y, row);
        for (int x = 0; x < kWidth; ++x)
            line[size_t(x)] = PaletteIndex(&row[size_t(x) * 3]);
        EGifPutLine(gif, line.data(), kWidth);
    }
    // The map object is freed only after the file has been closed.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

enum class TiffKind { Rgb, Palette, GreyAlpha };

void WriteTiff(const std::filesystem::path& path, TiffKind kind) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot write " + path.string());
    const bool palette = kind == TiffKind::Palette, greyAlpha = kind == TiffKind::GreyAlpha;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    // Palette pixels are one index byte, grey-with-alpha pixels are two bytes, and RGB pixels are
    // three.
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : greyAlpha ? 2 : 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 palette     ? PHOTOMETRIC_PALETTE
                 : greyAlpha ? PHOTOMETRIC_MINISBLACK
                             : PHOTOMETRIC_RGB);
    // The second sample of each grey pixel is declared as unassociated alpha, meaning the grey is
    // not premultiplied by it.
    if (greyAlpha) {
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Passing 0 lets libtiff choose the number of rows per strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (palette) {
        std::vector<uint16_t> r(256), g(256), b(256);
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 257 widens 8 bits to TIFF's 16-bit colour map entries, so 192 becomes
            // 49344 (0xC0C0) and 255 becomes 65535.
            r[size_t(i)] = uint16_t((i & 0xE0) * 257);
            g[size_t(i)] = uint16_t(((i << 3) & 0xE0) * 257);
            b[size_t(i)] = uint16_t(((i << 6) & 0xC0) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // The palette and RGB kinds write from `line` and `row`. The grey-with-alpha kind reuses `row`
    // in place and writes only its first 2 × kWidth bytes.
    std::vector<uint8_t> row, line(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        SceneRow(y, row);
        if (palette) {
            for (int x = 0; x < kWidth; ++x)
                line[size_t(x)] = PaletteIndex(&row[size_t(x) * 3]);
            // Scanlines are written in increasing y, which libtiff requires when the data is
            // compressed.
            TIFFWriteScanline(tif, line.data(), uint32_t(y), 0);
        } else if (greyAlpha) {
            // The green as grey, the red as alpha: both vary across the scene.
            for (int x = 0; x < kWidth; ++x) {
                row[size_t(x) * 2] = row[size_t(x) * 3 + 1];
                row[size_t(x) * 2 + 1] = row[size_t(x) * 3];
            }
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        } else {
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    }
    TIFFClose(tif);
}

} // namespace

// A file that already exists is kept as it is; neither its content nor its size is checked. The
// returned list always holds all six entries in this fixed order.
std::vector<BenchPicture> EnsurePictures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<BenchPicture> pictures = {
        {"JPEG baseline", folder / "scene-4000x3000.jpg"},
        {"JPEG progressive", folder / "scene-4000x3000-progressive.jpg"},
        {"GIF 256 colours", folder / "scene-4000x3000.gif"},
        {"TIFF RGB LZW", folder / "scene-4000x3000-rgb.tif"},
        {"TIFF palette LZW", folder / "scene-4000x3000-palette.tif"},
        {"TIFF grey and alpha LZW", folder / "scene-4000x3000-grey-alpha.tif"},
    };
    // Each index below is tied to the entry at that position in `pictures`, so the two lists must
    // be kept in the same order.
    auto missing = [](const BenchPicture& p) { return !std::filesystem::exists(p.path); };
    if (missing(pictures[0])) WriteJpeg(pictures[0].path, false);
    if (missing(pictures[1])) WriteJpeg(pictures[1].path, true);
    if (missing(pictures[2])) WriteGif(pictures[2].path);
    if (missing(pictures[3])) WriteTiff(pictures[3].path, TiffKind::Rgb);
    if (missing(pictures[4])) WriteTiff(pictures[4].path, TiffKind::Palette);
    if (missing(pictures[5])) WriteTiff(pictures[5].path, TiffKind::GreyAlpha);
    return pictures;
}

std::vector<uint8_t> AdobeRgbProfileBytes() {
    return AdobeRgbProfile();
}

// Returns the whole scene as 36,000,000 bytes, three per pixel in blue, green, red order with rows
// top to bottom, and reports its size through `width` and `height`.
std::vector<uint8_t> SceneBgr(int& width, int& height) {
    width = kWidth;
    height = kHeight;
    std::vector<uint8_t> all, row;
    // Reserving the full size up front means the per-pixel inserts below never reallocate.
    all.reserve(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        SceneRow(y, row);
        for (int x = 0; x < kWidth; ++x)
            all.insert(all.end(),
                       {row[size_t(x) * 3 + 2], row[size_t(x) * 3 + 1], row[size_t(x) * 3]});
    }
    return all;
}

std::vector<BenchPicture> EnsureTaggedJpegs(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The sRGB profile is Little CMS's built-in one, saved to bytes the same way as the Adobe RGB
    // profile.
    const Bytes adobe = AdobeRgbProfile(), srgb = SavedProfile(cmsCreate_sRGBProfile());
    const struct {
        const char* label;
        const char* file;
        JpegTags tags;
    } variants[] = {
        {"untagged", "scene-4000x3000.jpg", {}},
        {"Adobe RGB profile", "scene-adobe-rgb.jpg", {adobe, 0}},
        {"sRGB profile", "scene-srgb.jpg", {srgb, 0}},
        {"orientation 6 (turned)", "scene-orientation-6.jpg", {{}, 6}},
        {"orientation 3 (upside down)", "scene-orientation-3.jpg", {{}, 3}},
        {"Adobe RGB, orientation 6", "scene-adobe-rgb-orientation-6.jpg", {adobe, 6}},
    };
    std::vector<BenchPicture> pictures;
    // The first variant has the same file name and settings as the baseline in EnsurePictures.
    // When both functions get the same folder, whichever runs second reuses that file.
    for (const auto& v : variants) {
        pictures.push_back({v.label, folder / v.file});
        if (!std::filesystem::exists(pictures.back().path))
            WriteJpeg(pictures.back().path, false, v.tags);
    }
    return pictures;
}

} // namespace bench
