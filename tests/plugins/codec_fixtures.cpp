/*
 * Builds image files in memory for codec plugin tests. JPEG goes through libjpeg's memory
 * destination, GIF through giflib writing into a byte vector, and TIFF through libtiff into a
 * temporary file that is read back and removed. EXIF orientation blocks and split ICC payloads are
 * built byte by byte. Further helpers edit the produced bytes in place to make unusual or damaged
 * files: GifPixelDataOffset finds where a GIF's first frame data starts, the TIFF patch helpers
 * rewrite entries of the first directory, and Cut truncates.
 */
#include "tests/plugins/codec_fixtures.h"

#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace jgt {

// ---- JPEG

Bytes MakeJpeg(const JpegSpec& s) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates and grows the output buffer itself. It is copied into a byte vector and
    // then freed with std::free.
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(s.width);
    c.image_height = JDIMENSION(s.height);
    // CMYK and YCCK output both take four CMYK input components, grey takes one and every other
    // colour takes three RGB components.
    const bool ink = s.colour == JpegColour::Cmyk || s.colour == JpegColour::Ycck;
    c.input_components = ink ? 4 : s.colour == JpegColour::Grey ? 1 : 3;
    c.in_color_space = ink ? JCS_CMYK : s.colour == JpegColour::Grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults picks its settings from in_color_space, so it must follow that line. The
    // quality and colour space changes must follow it in turn, or the defaults would reset them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (s.colour == JpegColour::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    if (s.colour == JpegColour::Cmyk) {
        jpeg_set_colorspace(&c, JCS_CMYK);
        c.write_Adobe_marker = s.adobeMarker;
    }
    // A JFIF header is written only for grey or RGB output, even if the spec asks for one.
    c.write_JFIF_header = s.jfif && !ink;
    c.density_unit = s.densityUnit;
    c.X_density = s.xDensity;
    c.Y_density = s.yDensity;
    if (s.progressive) jpeg_simple_progression(&c);
    // Comment and extra markers go out after jpeg_start_compress and before the first scanline,
    // where libjpeg accepts them.
    jpeg_start_compress(&c, TRUE);
    for (const std::string& text : s.comments)
        jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(text.data()),
                          unsigned(text.size()));
    for (const auto& [marker, payload] : s.markers)
        jpeg_write_marker(&c, marker, payload.data(), unsigned(payload.size()));
    std::vector<uint8_t> row(size_t(s.width) * size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < s.width; ++x) {
            uint8_t* p = row.data() + size_t(x) * size_t(c.input_components);
            // The pixel callback, when set, gives each pixel's colour; otherwise every pixel gets
            // the fill colour.
            const Colour colour = s.pixel ? s.pixel(x, y) : s.fill;
            // Four-component pixels ignore that colour and repeat s.ink. With an Adobe marker each
            // value is stored inverted, so ink 0 becomes 255.
            if (ink) {
                for (int k = 0; k < 4; ++k)
                    p[k] = s.adobeMarker ? uint8_t(255 - s.ink[k]) : s.ink[k];
            } else if (s.colour == JpegColour::Grey) {
                p[0] = colour.g;
            } else {
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + outSize);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

Bytes MakeExifOrientation(uint16_t orientation, bool bigEndian) {
    // Builds an EXIF payload: the "Exif" name and two zero bytes, then a TIFF header in the chosen
    // byte order and one directory with two entries. put writes the low n bytes of v in that
    // order; for example put(42, 2) gives 00 2A big-endian or 2A 00 little-endian.
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * (bigEndian ? n - 1 - i : i))));
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    // Offsets count from the byte-order mark, so 8 is the byte just after the eight-byte header.
    put(8, 4);      // the first directory follows the header
    put(2, 2);      // two entries
    put(0x010F, 2); // Make, ASCII, 4 bytes in the entry
    put(2, 2);
    put(4, 4);
    // The four ASCII bytes fit the entry's four-byte value field, so they sit inline.
    b.insert(b.end(), {'Z', 'r', 'v', 0});
    put(0x0112, 2); // Orientation, SHORT, 1 value
    put(3, 2);
    put(1, 4);
    put(orientation, 2);
    // Pads the two-byte orientation to the four-byte value field.
    put(0, 2);
    put(0, 4); // no next directory
    return b;
}

// ---- GIF

namespace {

// Output callback for giflib. UserData is the Bytes given to EGifOpen, and returning n reports
// every byte as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* v = static_cast<Bytes*>(gif->UserData);
    v->insert(v->end(), data, data + n);
    return n;
}

ColorMapObject* MakeMap(const std::vector<Colour>& table) {
    // An empty table yields no colour map, so the frame or screen is written without one.
    if (table.empty()) return nullptr;
    std::vector<GifColorType> colours;
    for (const Colour& c : table)
        colours.push_back(GifColorType{c.r, c.g, c.b});
    return GifMakeMapObject(int(colours.size()), colours.data());
}

void Check(int rc, const char* what) {
    if (rc == GIF_ERROR) throw std::runtime_error(what);
}

} // namespace

Bytes MakeGif(const GifSpec& s) {
    Bytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToVector, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    // Selects GIF89a, which graphics control extensions need.
    EGifSetGifVersion(gif, true);
    // giflib writes no frame without some colour table: a placeholder is removed afterwards.
    const bool noTables = s.globalTable.empty();
    // Uses 256 black entries when the spec has no global table. They are stripped again after the
    // file is finished.
    ColorMapObject* global = MakeMap(noTables ? std::vector<Colour>(256) : s.globalTable);
    Check(EGifPutScreenDesc(gif, s.screenWidth, s.screenHeight, 8, s.background, global), "screen");
    GifFreeMapObject(global);
    for (const GifFrame& f : s.frames) {
        // A negative transparent index means the frame gets no graphics control extension.
        if (f.transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), "gce");
        }
        ColorMapObject* local = MakeMap(f.localTable);
        Check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local), "desc");
        GifFreeMapObject(local);
        std::vector<int> order;
        // Interlaced frames take rows in GIF pass order: every 8th row from 0, every 8th from 4,
        // every 4th from 2, then every 2nd from 1. For height 5 that gives rows 0, 4, 2, 1, 3.
        if (f.interlace) {
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            // f.indices holds width × height palette indices row by row; this copies row y.
            std::vector<GifPixelType> line(f.indices.begin() + size_t(y) * size_t(f.width),
                                           f.indices.begin() + size_t(y + 1) * size_t(f.width));
            Check(EGifPutLine(gif, line.data(), f.width), "line");
        }
    }
    EGifCloseFile(gif, &error);
    // Byte 12 is the screen's pixel aspect ratio. It is patched after writing, and only when the
    // spec gives a nonzero value.
    if (s.aspect && bytes.size() > 12) bytes[12] = s.aspect;
    if (noTables) {
        // The low three bits of byte 10 give 2^(n+1) table entries of three bytes each. For the
        // 256-entry placeholder n is 7, so 3 << 8 = 768 bytes are erased from offset 13.
        const size_t tableBytes = 3u << ((bytes[10] & 7) + 1);
        // Mask 0x78 clears the table flag and size bits while keeping the colour resolution and
        // sort bits.
        bytes[10] &= 0x78; // no global table, colour resolution kept
        bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + std::ptrdiff_t(tableBytes));
    }
    return bytes;
}

size_t GifPixelDataOffset(const Bytes& gif) {
    // Starts after the 13-byte header and screen descriptor, then skips any global table, sized as
    // in MakeGif.
    size_t p = 13;
    if (gif[10] & 0x80) p += 3u << ((gif[10] & 7) + 1);
    while (p < gif.size()) {
        // An extension is the introducer, a label, then length-prefixed sub-blocks ending with a
        // zero-length block. The final ++p steps over that zero.
        if (gif[p] == 0x21) { // extension: label, then sub-blocks
            p += 2;
            while (p < gif.size() && gif[p] != 0)
                p += gif[p] + 1u;
            ++p;
        } else if (gif[p] == 0x2C) {
            // Byte 9 of the 10-byte image descriptor says whether a local table follows and how
            // large it is.
            const uint8_t packed = gif[p + 9];
            p += 10;
            if (packed & 0x80) p += 3u << ((packed & 7) + 1);
            // Only the first image descriptor is considered. The result points at the length byte
            // of its first data sub-block.
            return p + 1; // after the LZW minimum code size
        } else {
            break;
        }
    }
    throw std::runtime_error("no image descriptor");
}

// ---- TIFF

namespace {

// Whole-byte samples of interleaved rows, written one plane per sample in strips or tiles.
void WritePlanes(TIFF* tif, const TiffSpec& s, const std::vector<uint8_t>& data) {
    // Samples are assumed to be whole bytes. Strips are handled as chunks one picture row high and
    // one picture row wide; tiles are tileSize square.
    const size_t sampleBytes = s.bitsPerSample / 8, pixelBytes = sampleBytes * s.samplesPerPixel;
    const uint32_t chunk = s.tileSize ? s.tileSize : s.width;
    const uint32_t chunkRows = s.tileSize ? s.tileSize : 1;
    std::vector<uint8_t> buffer(size_t(chunk) * chunkRows * sampleBytes);
    // The plane's samples of `rows` rows from y0, `chunk` pixels from x0, zero beyond the picture.
    auto gather = [&](uint16_t plane, uint32_t x0, uint32_t y0) {
        // Zeroing first fills the parts of edge tiles that lie past the picture with zeros.
        std::fill(buffer.begin(), buffer.end(), 0);
        for (uint32_t r = 0; r < chunkRows && y0 + r < s.height; ++r)
            for (uint32_t x = 0; x < chunk && x0 + x < s.width; ++x)
                std::memcpy(buffer.data() + (size_t(r) * chunk + x) * sampleBytes,
                            data.data() + (size_t(y0 + r) * s.width + x0 + x) * pixelBytes +
                                plane * sampleBytes,
                            sampleBytes);
    };
    if (s.tileSize) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tileSize);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tileSize);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                     s.rowsPerStrip ? s.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
    }
    // Each plane is written completely before the next, with the plane number passed as the sample
    // index. For 8-bit RGB, plane 1 of pixel x comes from byte 3x + 1 of its row.
    for (uint16_t plane = 0; plane < s.samplesPerPixel; ++plane)
        for (uint32_t y0 = 0; y0 < s.height; y0 += chunkRows)
            for (uint32_t x0 = 0; x0 < s.width; x0 += chunk) {
                gather(plane, x0, y0);
                if (s.tileSize)
                    TIFFWriteTile(tif, buffer.data(), x0, y0, 0, plane);
                else
                    TIFFWriteScanline(tif, buffer.data(), y0, plane);
            }
}

} // namespace

Bytes MakeTiff(const TiffSpec& s) {
    // The name includes the process id, so concurrent test processes do not share the file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("zorvane-jgt-" + std::to_string(::getpid()) + "-fixture.tif");
    std::string mode = "w";
    // libtiff mode letters: b or l choose big- or little-endian byte order, and 8 selects BigTIFF.
    mode += s.bigEndian ? "b" : "l";
    if (s.bigTiff) mode += "8";
    TIFF* tif = TIFFOpen(path.c_str(), mode.c_str());
    if (!tif) throw std::runtime_error("TIFFOpen");
    // Row size is rounded up to whole bytes; for example, width 3 at one 1-bit sample gives (3 +
    // 7) / 8 = 1 byte.
    const uint64_t rowBytes = (uint64_t(s.width) * s.samplesPerPixel * s.bitsPerSample + 7) / 8;
    // Every page repeats the same tags and pixels, and TIFFWriteDirectory ends each page.
    for (int page = 0; page < s.pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samplesPerPixel);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, s.orientation);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                     s.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        // With two or four samples, except in the SEPARATED photometric, the last sample is
        // declared an extra sample of the spec's kind.
        if ((s.samplesPerPixel == 2 || s.samplesPerPixel == 4) &&
            s.photometric != PHOTOMETRIC_SEPARATED) {
            uint16_t extra = s.extraSample;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (s.xResolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, s.xResolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, s.yResolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (!s.colormap.empty()) {
            // The flat colormap is taken as three equal runs: red, then green, then blue.
            const size_t n = s.colormap.size() / 3;
            std::vector<uint16_t> map = s.colormap;
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
        }
        if (!s.iccProfile.empty())
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(s.iccProfile.size()),
                         s.iccProfile.data());
        std::vector<uint8_t> data = s.rows;
        // Pixel rows given by the spec are cut or zero-padded to exactly height × rowBytes.
        data.resize(size_t(rowBytes * s.height));
        if (s.planar) {
            WritePlanes(tif, s, data);
        } else if (s.tileSize) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tileSize);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tileSize);
            const uint64_t tileRow =
                (uint64_t(s.tileSize) * s.samplesPerPixel * s.bitsPerSample) / 8;
            std::vector<uint8_t> tile(size_t(tileRow * s.tileSize));
            for (uint32_t y0 = 0; y0 < s.height; y0 += s.tileSize)
                for (uint32_t x0 = 0; x0 < s.width; x0 += s.tileSize) {
                    std::fill(tile.begin(), tile.end(), 0);
                    // start is x0's byte offset within a row, and n clips the copy for the
                    // right-edge tile. With width 20, 8-bit RGB and tile size 16: rowBytes 60,
                    // tileRow 48, second tile start 48, so n = 12.
                    const uint64_t start = uint64_t(x0) * s.samplesPerPixel * s.bitsPerSample / 8;
                    const uint64_t n = std::min<uint64_t>(tileRow, rowBytes - start);
                    for (uint32_t r = 0; r < s.tileSize && y0 + r < s.height; ++r)
                        std::memcpy(tile.data() + r * tileRow,
                                    data.data() + (y0 + r) * rowBytes + start, size_t(n));
                    TIFFWriteTile(tif, tile.data(), x0, y0, 0, 0);
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                         s.rowsPerStrip ? s.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
            for (uint32_t y = 0; y < s.height; ++y)
                TIFFWriteScanline(tif, data.data() + y * rowBytes, y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    // The file is read back whole once libtiff has closed it, then deleted.
    std::ifstream in(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

namespace {

// These readers and writers assume little-endian byte order only.
uint16_t Get16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The directory entry of `tag` in a little-endian classic TIFF's first directory.
size_t FindEntry(const Bytes& b, uint16_t tag) {
    // The first directory's offset is at byte 4. Each entry is 12 bytes: tag, type, count, then a
    // value or an offset. The function throws if the tag is absent.
    const size_t ifd = Get32(b, 4);
    const uint16_t count = Get16(b, ifd);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (Get16(b, e) == tag) return e;
    }
    throw std::runtime_error("tag not found");
}

} // namespace

void PatchTiffTag(Bytes& b, uint16_t tag, uint32_t value) {
    const size_t e = FindEntry(b, tag);
    // Whatever the entry held before, it becomes one LONG stored inline in the value field.
    Put16(b, e + 2, TIFF_LONG);
    Put32(b, e + 4, 1);
    Put32(b, e + 8, value);
}

void PatchTiffArray(Bytes& b, uint16_t tag, uint32_t index, uint32_t value) {
    const size_t e = FindEntry(b, tag);
    const uint16_t type = Get16(b, e + 2);
    if (type != TIFF_LONG && type != TIFF_SHORT) throw std::runtime_error("not a LONG array");
    const size_t entryBytes = type == TIFF_LONG ? 4 : 2;
    const uint32_t n = Get32(b, e + 4);
    // Values that fit in four bytes are stored in the entry itself; otherwise the field holds
    // their offset. Two SHORTs sit inline, while three SHORTs (6 bytes) are found through the
    // offset.
    const size_t at = n * entryBytes <= 4 ? e + 8 : Get32(b, e + 8);
    if (type == TIFF_LONG)
        Put32(b, at + 4 * size_t(index), value);
    else
        Put16(b, at + 2 * size_t(index), uint16_t(std::min<uint32_t>(value, 0xFFFF)));
}

void RenameTiffTag(Bytes& b, uint16_t tag, uint16_t newTag) {
    // Only the tag number changes. The entry stays where it was in the directory.
    Put16(b, FindEntry(b, tag), newTag);
}

// ---- ICC profiles

std::vector<Bytes> IccSegments(const Bytes& profile, int pieces) {
    static const char kSignature[] = "ICC_PROFILE"; // and its terminating zero
    std::vector<Bytes> segments;
    // Piece size is rounded up, and pieces must be above zero. For 10 bytes in 3 pieces, piece is
    // 4, giving slices 0–4, 4–8 and 8–10. The min clamps turn any slice past the end into an empty
    // segment.
    const size_t piece = (profile.size() + size_t(pieces) - 1) / size_t(pieces);
    for (int i = 0; i < pieces; ++i) {
        Bytes b(kSignature, kSignature + sizeof kSignature);
        // Each segment carries its 1-based sequence number and the total count after the
        // signature.
        b.push_back(uint8_t(i + 1));
        b.push_back(uint8_t(pieces));
        const size_t from = std::min(profile.size(), size_t(i) * piece);
        const size_t to = std::min(profile.size(), from + piece);
        b.insert(b.end(), profile.begin() + std::ptrdiff_t(from),
                 profile.begin() + std::ptrdiff_t(to));
        segments.push_back(b);
    }
    return segments;
}

// ---- helpers

std::filesystem::path TempFile(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zorvane-jgt-" + std::to_string(::getpid()) + "-" + name);
    // The stream is closed when the function returns, so the file is complete by the time the
    // caller has the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

Bytes Cut(const Bytes& bytes, size_t n) {
    // Keeps the first n bytes; n must not exceed bytes.size().
    return Bytes(bytes.begin(), bytes.begin() + n);
}

} // namespace jgt
