/*
 * Reads a picture by loading the rest of the device into memory once and sniffing its format from
 * the content. The bytes and the found format sit in mutable members, so a size query through
 * option and a later read share a single pass. Decoding yields a buffer that the QImage adopts,
 * with retro_free_pixels as its cleanup. canRead only peeks and consumes nothing, and the static
 * key lookups serve the plug-in.
 */
#include "desktop/qtimageformats/retro_handler.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <QtGlobal>

namespace {

// Converts dpi to dots per metre: 72 dpi / 0.0254 ≈ 2834.6, which rounds to 2835.
constexpr double kMetresPerInch = 0.0254;
constexpr qint64 kReadChunkBytes = qint64(1) << 20;

struct KeyedFormat {
    const char* key;
    RetroFormat format;
};

// The keys of retro.json, in its order.
constexpr KeyedFormat kKeys[] = {{"mag", RETRO_FORMAT_MAG},
                                 {"pi", RETRO_FORMAT_PI},
                                 {"pic", RETRO_FORMAT_PIC},
                                 {"p2", RETRO_FORMAT_PIC2},
                                 {"q4", RETRO_FORMAT_XLD4}};

const uint8_t* Bytes(const QByteArray& data) {
    return reinterpret_cast<const uint8_t*>(data.constData());
}

// The whole rest of the device, or nothing when it is larger than the decoders accept.
bool ReadAll(QIODevice* device, QByteArray& out) {
    const qint64 limit = qint64(retro_max_input_bytes());
    // A random-access device is refused up front by its remaining size; a sequential one can only
    // be checked chunk by chunk below.
    if (!device->isSequential() && device->size() - device->pos() > limit) return false;
    out.clear();
    while (true) {
        const QByteArray chunk = device->read(kReadChunkBytes);
        if (chunk.isEmpty()) break;
        // Checked before appending, so out never grows past the limit.
        if (out.size() + qint64(chunk.size()) > limit) return false;
        out.append(chunk);
    }
    return true;
}

} // namespace

RetroFormat RetroImageHandler::Sniff(QIODevice* device) {
    if (!device) return RETRO_FORMAT_NONE;
    // peek leaves the position alone; a shorter device simply hands fewer bytes to retro_sniff.
    const QByteArray head = device->peek(RETRO_SNIFF_BYTES);
    return retro_sniff(Bytes(head), size_t(head.size()));
}

QByteArray RetroImageHandler::Key(RetroFormat format) {
    for (const KeyedFormat& k : kKeys)
        if (k.format == format) return k.key;
    // A format missing from kKeys, RETRO_FORMAT_NONE included, gets an empty key.
    return {};
}

RetroFormat RetroImageHandler::FromKey(const QByteArray& key) {
    // Matching ignores case, so "MAG" finds the mag format.
    const QByteArray lower = key.toLower();
    for (const KeyedFormat& k : kKeys)
        if (lower == k.key) return k.format;
    return RETRO_FORMAT_NONE;
}

bool RetroImageHandler::canRead() const {
    // Once loaded, the answer comes from the sniffed bytes in memory rather than a fresh peek.
    if (loaded_) return format_ != RETRO_FORMAT_NONE;
    const RetroFormat format = Sniff(device());
    if (format == RETRO_FORMAT_NONE) return false;
    setFormat(Key(format));
    return true;
}

bool RetroImageHandler::Load() const {
    if (loaded_) return format_ != RETRO_FORMAT_NONE;
    // Set before reading, so a failed read is never retried and later calls return false.
    loaded_ = true;
    if (!device() || !ReadAll(device(), file_)) {
        qWarning("Picture not read: %s", retro_result_text(RETRO_TOO_LARGE));
        file_.clear();
        return false;
    }
    // The format comes from the bytes themselves, not from any key passed to setFormat.
    format_ = retro_sniff(Bytes(file_), size_t(file_.size()));
    return format_ != RETRO_FORMAT_NONE;
}

bool RetroImageHandler::read(QImage* image) {
    if (!image || !Load()) return false;
    RetroPicture picture{};
    const RetroResult result = retro_decode(format_, Bytes(file_), size_t(file_.size()), &picture);
    if (result != RETRO_OK) {
        qWarning("Picture not read: %s", retro_result_text(result));
        return false;
    }
    // The decoded rows become the image's own memory, released with it.
    QImage decoded(reinterpret_cast<uchar*>(picture.pixels), picture.info.width,
                   picture.info.height, qsizetype(picture.stride_bytes), QImage::Format_RGB32,
                   retro_free_pixels, picture.pixels);
    // The QImage did not take the buffer, so it is freed here.
    if (decoded.isNull()) {
        retro_free_pixels(picture.pixels);
        return false;
    }
    // Pixels that are not square: the physical size carries the aspect.
    double xDpi = 0, yDpi = 0;
    if (retro_aspect_dpi(&picture.info, &xDpi, &yDpi)) {
        decoded.setDotsPerMeterX(qRound(xDpi / kMetresPerInch));
        decoded.setDotsPerMeterY(qRound(yDpi / kMetresPerInch));
    }
    *image = decoded;
    return true;
}

bool RetroImageHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat;
}

QVariant RetroImageHandler::option(ImageOption option) const {
    // Known without loading: the decoder output is always opened as Format_RGB32.
    if (option == ImageFormat) return QImage::Format_RGB32;
    if (option != Size || !Load()) return {};
    RetroInfo info{};
    // Only the header is parsed for a size query; the full decode waits for read.
    if (retro_read_info(format_, Bytes(file_), size_t(file_.size()), &info) != RETRO_OK) return {};
    return QSize(info.width, info.height);
}
