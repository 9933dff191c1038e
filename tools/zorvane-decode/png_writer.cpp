/*
 * Writes PNG files through libpng into a temporary file that replaces the target only once it is
 * whole. The public writers fill a PngJob with the size, colour type, palette, byte-order
 * transforms and a row callback. WriteFile makes the temporary file, and WriteStream runs libpng
 * into it. A libpng error longjmps back into WriteStream with its message copied into the job, and
 * WriteFile then deletes the temporary file.
 */
#include "tools/zorvane-decode/png_writer.h"

#include <png.h>

#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace decodetool {
namespace {

// What libpng is asked to write: plain data only, since libpng reports errors by longjmp.
struct PngJob {
    int width;
    int height;
    int colourType;
    int bitDepth;
    const png_color* palette;
    int paletteSize;
    PngCompression compression;
    bool bgr;
    bool stripFillerAfter;  // 32-bit rows whose fourth byte is not written
    bool stripFillerBefore; // the same, fourth byte first
    bool swapAlpha;         // alpha first in memory
    // Points at the caller's callback, which must live until WriteFile returns.
    const std::function<const uint8_t*(int y)>* row;
    // Fixed size: snprintf cuts longer messages short.
    char error[200];
};

// Never returns: it copies the message and jumps back to the setjmp in WriteStream.
void OnPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and do not stop the write.
void OnPngWarning(png_structp, png_const_charp) {}

// Writes the whole PNG stream; false with job.error set on failure.
bool WriteStream(FILE* file, PngJob& job) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(job.error, sizeof job.error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp is armed only once info exists. A later libpng error comes back here with a nonzero
    // result, and both structs are freed.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(job.error, sizeof job.error, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, job.compression.zlibLevel);
    png_set_compression_strategy(png, job.compression.zlibStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, job.compression.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width),
                 static_cast<png_uint_32>(job.height), job.bitDepth, job.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Only indexed jobs carry a palette; NewJob leaves it null for RGB.
    if (job.palette) png_set_PLTE(png, info, job.palette, job.paletteSize);
    png_write_info(png, info);
    if (job.bgr) png_set_bgr(png);
    if (job.stripFillerAfter) png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (job.stripFillerBefore) png_set_filler(png, 0, PNG_FILLER_BEFORE);
    if (job.swapAlpha) png_set_swap_alpha(png);
    // The callback is asked for each row once, top to bottom.
    for (int y = 0; y < job.height; ++y)
        png_write_row(png, (*job.row)(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Runs the job into a file created beside `path`, renamed to it when written whole.
bool WriteFile(const std::string& path, PngJob& job, std::string& error) {
    // mkstemp replaces the six X's, so the file sits in the target's folder and the rename below
    // never crosses folders.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; a converted picture gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    job.error[0] = '\0';
    bool ok = WriteStream(file, job);
    // Saved before fclose so that the fallback message reports the write's errno, not a later one.
    const int savedErrno = errno;
    // fclose flushes buffered bytes, so its failure means the file is incomplete. It is recorded
    // only when the stream itself succeeded, keeping libpng's message otherwise.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        std::snprintf(job.error, sizeof job.error, "%s", std::strerror(errno));
    }
    // Any file already at `path` is replaced only here, after the whole stream was written.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        std::snprintf(job.error, sizeof job.error, "%s", std::strerror(errno));
    }
    if (!ok) {
        unlink(temporary.c_str());
        error =
            "cannot write " + path + ": " + (job.error[0] ? job.error : std::strerror(savedErrno));
    }
    return ok;
}

PngJob NewJob(int width, int height, const PngCompression& compression,
              const std::function<const uint8_t*(int)>& row) {
    // Zeroing leaves every transform off and the palette null. Only the address of `row` is kept.
    PngJob job{};
    job.width = width;
    job.height = height;
    job.compression = compression;
    job.row = &row;
    return job;
}

} // namespace

bool WriteIndexedPng(const std::string& path, const IndexedPicture& picture, std::string& error,
                     const PngSettings& settings) {
    const int bitDepth = picture.bitDepth;
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) {
        error =
            "cannot write " + path + ": no indexed PNG of " + std::to_string(bitDepth) + " bits";
        return false;
    }
    // The palette must fit the depth: 4 bits allows 1 to 16 entries. The indices themselves are
    // not checked.
    if (picture.palette.empty() || picture.palette.size() > (size_t{1} << bitDepth)) {
        error = "cannot write " + path + ": palette of " + std::to_string(picture.palette.size()) +
                " colours for " + std::to_string(bitDepth) + " bits";
        return false;
    }
    std::vector<png_color> palette;
    palette.reserve(picture.palette.size());
    for (const PaletteEntry& e : picture.palette)
        palette.push_back({e.red, e.green, e.blue});
    // Depths up to 4 use the fewColours settings and depth 8 uses manyColours.
    PngJob job = NewJob(picture.width, picture.height,
                        bitDepth <= 4 ? settings.fewColours : settings.manyColours, picture.row);
    job.colourType = PNG_COLOR_TYPE_PALETTE;
    job.bitDepth = bitDepth;
    // The vector lives until WriteFile returns, so this pointer stays valid.
    job.palette = palette.data();
    job.paletteSize = static_cast<int>(palette.size());
    return WriteFile(path, job, error);
}

bool WriteRgbPng(const std::string& path, const QImage& source, std::string& error,
                 const PngSettings& settings) {
    const bool alpha = source.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Converting only when the format differs saves a copy for images already in 32-bit form.
    const QImage image = source.format() == format ? source : source.convertToFormat(format);
    if (image.isNull()) {
        error = "cannot write " + path + ": empty picture";
        return false;
    }
    // Captures `image` by reference, and that image lives until WriteFile returns.
    const std::function<const uint8_t*(int)> row = [&image](int y) {
        return image.constScanLine(y);
    };
    PngJob job = NewJob(image.width(), image.height(), settings.rgb, row);
    job.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    job.bitDepth = 8;
    // The pixels are 32-bit values 0xAARRGGBB in the machine's byte order.
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    // With 0xFF102030 in memory as 30 20 10 FF on little-endian machines, bgr gives R,G,B order.
    // The fourth byte is alpha, or filler stripped after. On big-endian machines the bytes are FF
    // 10 20 30, so the filler goes before or alpha is swapped to the end.
    job.bgr = littleEndian;
    if (!alpha) {
        job.stripFillerAfter = littleEndian;
        job.stripFillerBefore = !littleEndian;
    } else {
        job.swapAlpha = !littleEndian;
    }
    return WriteFile(path, job, error);
}

} // namespace decodetool
