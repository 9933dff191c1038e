/*
 * Holds a bitmap's pixels as a 32-bit QImage and records its width and height beside it, since a
 * side of 0 leaves the image null while the other side is still kept. Each path that replaces the
 * pixels ends with 32-bit ones, and each that changes the size or pixels after construction calls
 * Changed(). Sizes are checked against kMaxBitmapBytes before any pixels are allocated. A bitmap
 * about to be filled by a transfer gets zeroed pages instead, from a mapping of its own when it is
 * large, so that no pixel is written twice.
 */
#include "vcl/graphics/bitmap.h"

#include "imageio/bmp_reader.h"

#include <QPainter>
#include <QRegion>

#include <cstdlib>
#include <sys/mman.h>

namespace vcl {
namespace {

// Keeps RGB32 and ARGB32 images as they are; any other format is converted, to ARGB32 only when it
// carries alpha. A null image stays null.
QImage To32Bit(QImage image) {
    if (image.isNull()) return {};
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

} // namespace

TBitmap::TBitmap(QImage image)
    : image_(To32Bit(std::move(image))), width_(image_.width()), height_(image_.height()) {}

TBitmap::~TBitmap() = default;

void CheckBitmapHoldable(int width, int height) {
    // Computed in 64 bits: 16384 x 16384 is exactly 2^30 bytes and is allowed, while one more row
    // raises. SetSize and SetSizeForTransfer clamp negative sides to 0 before calling this.
    if (uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) >
        kMaxBitmapBytes)
        throw EOutOfResources(Format("ビットマップを作成できません (%d x %d)", width, height));
}

namespace {

// Bitmaps from this size on are mapped on their own, in huge pages where the system allows:
// a full-size photograph then costs a few dozen page faults instead of thousands.
constexpr size_t kOwnMappingBytes = size_t{4} << 20;
constexpr size_t kHugePageBytes = size_t{2} << 20;

struct Mapping {
    void* address;
    size_t length;
};

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// Pixels from the system's zeroed pages: nothing is touched until it is written.
QImage ZeroedImage(int width, int height) {
    const size_t stride = size_t{4} * static_cast<size_t>(width);
    const size_t bytes = stride * static_cast<size_t>(height);
    const auto fail = [&] {
        return EOutOfResources(Format("ビットマップを作成できません (%d x %d)", width, height));
    };
    if (bytes >= kOwnMappingBytes) {
        // Rounded up to whole huge pages: 1920 x 1080 is 8294400 bytes, mapped as four 2 MiB
        // pages, 8388608 bytes.
        const size_t length = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        void* address =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED) throw fail();
        madvise(address, length, MADV_HUGEPAGE); // a hint only; plain pages work as well
        // Unmap receives this as the image's cleanup data; it unmaps the recorded length and then
        // deletes the record.
        auto* mapping = new Mapping{address, length};
        QImage image(static_cast<uchar*>(address), width, height, static_cast<qsizetype>(stride),
                     QImage::Format_RGB32, Unmap, mapping);
        if (image.isNull()) {
            Unmap(mapping);
            throw fail();
        }
        return image;
    }
    void* pixels = std::calloc(static_cast<size_t>(height), stride);
    if (!pixels) throw fail();
    QImage image(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(stride),
                 QImage::Format_RGB32, std::free, pixels);
    if (image.isNull()) {
        std::free(pixels);
        throw fail();
    }
    return image;
}

} // namespace

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // Compared with the recorded sides, not the image's, so a bitmap with one side of 0 still
    // takes a new size.
    if (width == Width() && height == Height()) return;
    if (width == 0 || height == 0) {
        image_ = QImage();
    } else if (width != image_.width() || height != image_.height()) {
        CheckBitmapHoldable(width, height);
        QImage resized(width, height, QImage::Format_RGB32);
        if (resized.isNull())
            throw EOutOfResources(Format("ビットマップを作成できません (%d x %d)", width, height));
        // The image is filled white first, then the old pixels are copied over with Source, not
        // blended, so the overlap keeps them exactly and anything beyond the old size stays white.
        resized.fill(Qt::white);
        if (!image_.isNull()) {
            QPainter painter(&resized);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, image_);
        }
        image_ = std::move(resized);
    }
    width_ = width;
    height_ = height;
    Changed();
}

void TBitmap::SetSizeForTransfer(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // Only an empty bitmap with both sides above 0 gets zeroed pixels; one that already has
    // pixels, or a side of 0, is sized as SetSize does it.
    if (!image_.isNull() || width == 0 || height == 0) {
        SetSize(width, height);
        return;
    }
    CheckBitmapHoldable(width, height);
    image_ = ZeroedImage(width, height);
    width_ = width;
    height_ = height;
    Changed();
}

void TBitmap::FillOutside(const QRect& covered, QRgb colour) {
    if (image_.isNull()) return;
    const QRect inside = covered.intersected(image_.rect());
    if (inside == image_.rect()) return;
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The image's rectangle minus the covered part splits into a few rectangles, each filled with
    // Source so that the colour replaces the pixels.
    QRegion outside(image_.rect());
    outside -= inside;
    for (const QRect& r : outside)
        painter.fillRect(r, QColor::fromRgb(colour));
}

void TBitmap::SetPalette(platform::HPALETTE palette) {
    if (palette == palette_) return;
    palette_ = std::move(palette);
    Changed();
}

platform::PixelTarget TBitmap::Handle() {
    if (image_.isNull()) return {nullptr, 0, 0, 0};
    // bits() detaches a shared image, so the transfer never writes into a copy's pixels.
    auto* pixels = reinterpret_cast<uint32_t*>(image_.bits());
    return {pixels, static_cast<size_t>(image_.bytesPerLine()), image_.width(), image_.height()};
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>("bitmap", &image_);
    return canvas_.get();
}

void TBitmap::Draw(QPainter& painter, const QRect& rect) const {
    if (image_.isNull() || rect.isEmpty()) return;
    painter.drawImage(rect, image_);
}

void TBitmap::LoadFromBytes(std::span<const uint8_t> bytes) {
    QImage image;
    std::string reason;
    // Each failure throws before any member changes, so the bitmap keeps its former picture; a
    // successful read also drops the palette.
    switch (imageio::ReadBmp(bytes, image, &reason)) {
    case imageio::ReadStatus::Ok:
        break;
    case imageio::ReadStatus::Truncated:
        throw EReadError("ストリームの読み込みエラー");
    case imageio::ReadStatus::Invalid:
        throw EInvalidGraphic("ビットマップ イメージが不正です");
    }
    image_ = To32Bit(std::move(image));
    width_ = image_.width();
    height_ = image_.height();
    palette_.reset();
    Changed();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    // The sides are copied after construction because they can differ from the image's when a side
    // is 0.
    auto copy = std::make_unique<TBitmap>(image_);
    copy->width_ = width_;
    copy->height_ = height_;
    copy->palette_ = palette_;
    return copy;
}

} // namespace vcl
