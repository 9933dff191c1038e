// A QImageReader client, built against Qt 6 and Qt 5, that reads our formats through whatever
// image plug-ins QT_PLUGIN_PATH offers (the tests point it at a staged install):
//   formats                  our keys and MIME types are offered
//   equal FILE REF.png DX DY FILE reads by name and by content to exactly REF's pixels, with
//                            the pixel aspect of densities DX:DY as its physical size
//   declines                 other vendors' files under our extensions are not taken
//   other-pic FOLDER         the other vendor's PIC is written and read by its own plug-in
//   sweep FOLDER...          every file, whole and cut short, under every key: no crash, and a
//                            failure is reported as one
//   thumbnail THUMB REF.png W H
//                            THUMB is a W x H picture made smaller, with REF's colours
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/imageio/image_compare.h"

namespace {

const QList<QByteArray> kKeys = {"mag", "pi", "pic", "p2", "q4"};
const QList<QByteArray> kMimeTypes = {"image/x-mag", "image/x-pi", "image/x-x68k-pic",
                                      "image/x-pic2", "image/x-xld4"};

int failures = 0;

void Check(bool ok, const QString& what) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
}

int Formats() {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const QList<QByteArray> mimeTypes = QImageReader::supportedMimeTypes();
    for (const QByteArray& key : kKeys)
        Check(formats.contains(key), "format key offered: " + key);
    for (const QByteArray& type : kMimeTypes)
        Check(mimeTypes.contains(type), "MIME type offered: " + type);
    return failures;
}

void CheckAspect(const QImage& image, int dx, int dy, const QString& how) {
    if (dx == dy) {
        const QImage plain(1, 1, QImage::Format_RGB32);
        Check(image.dotsPerMeterX() == plain.dotsPerMeterX() &&
                  image.dotsPerMeterY() == plain.dotsPerMeterY(),
              how + ": square pixels keep the default resolution");
        return;
    }
    // dots per metre in the ratio of the densities, within rounding.
    const double ratio = double(image.dotsPerMeterX()) / image.dotsPerMeterY();
    Check(std::abs(ratio - double(dx) / dy) < 0.01,
          how + QString(": resolution %1 x %2 dots per metre for densities %3:%4")
                    .arg(image.dotsPerMeterX())
                    .arg(image.dotsPerMeterY())
                    .arg(dx)
                    .arg(dy));
}

// zorvane-decode shows pixels that are not square stretched, as the view window does; the
// plug-ins never stretch. The fixtures' aspects are whole ratios, so the reference is met by
// repeating rows or columns.
QImage AsReference(const QImage& image, const QImage& reference, int dx, int dy) {
    if (image.size() == reference.size() || dx <= 0 || dy <= 0) return image;
    const QSize stretched = dx < dy ? QSize(image.width() * dy / dx, image.height())
                                    : QSize(image.width(), image.height() * dx / dy);
    if (stretched != reference.size()) return image;
    return image.scaled(stretched, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void CheckEqual(QImageReader& reader, const QImage& reference, int dx, int dy, const QString& how) {
    Check(reader.canRead(), how + ": canRead");
    const QSize announced = reader.size();
    QImage image;
    Check(reader.read(&image), how + ": read: " + reader.errorString());
    if (image.isNull()) return;
    Check(announced == image.size(), how + ": the size announced before reading");
    const imageio_test::Difference d =
        imageio_test::Compare(AsReference(image, reference, dx, dy), reference, 0);
    Check(d.sameSize && d.differing == 0,
          how + ": pixels: " + QString::fromStdString(d.Describe()));
    CheckAspect(image, dx, dy, how);
}

// A device that cannot seek, as a network or archive stream is.
class SequentialDevice : public QIODevice {
public:
    explicit SequentialDevice(const QByteArray& bytes) : bytes_(bytes) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min<qint64>(size, bytes_.size() - at_);
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

int Equal(const QString& file, const QString& referenceFile, int dx, int dy) {
    const QImage reference(referenceFile);
    Check(!reference.isNull(), "reference readable: " + referenceFile);
    {
        QImageReader reader(file);
        CheckEqual(reader, reference, dx, dy, "by name " + file);
        Check(kKeys.contains(reader.format()), "our key: " + reader.format());
    }
    // By content alone, from a device with no name and no format, random-access and sequential.
    QFile in(file);
    Check(in.open(QIODevice::ReadOnly), "open " + file);
    QByteArray bytes = in.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    CheckEqual(reader, reference, dx, dy, "by content " + file);
    SequentialDevice stream(bytes);
    QImageReader streamReader(&stream);
    CheckEqual(streamReader, reference, dx, dy, "by content, sequentially, " + file);
    return failures;
}

int Declines() {
    // Another vendor's PIC starts with its own 32-bit magic; a text file may be named anything.
    QByteArray otherPic("\x53\x80\xf6\x34", 4);
    otherPic.append(QByteArray(200, '\0'));
    const QByteArray text = "Pictures of the trip, sorted by day.\n";
    for (const QByteArray& key : kKeys)
        for (QByteArray bytes : {otherPic, text}) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, key);
            Check(!reader.canRead(), "declined under key " + key);
            QImage image;
            Check(!reader.read(&image) && image.isNull(), "nothing read under key " + key);
            Check(buffer.pos() == 0, "declining consumed nothing under key " + key);
        }
    return failures;
}

// A PIC of the other vendor is written by the plug-in that owns that format (KDE's, for Qt 5)
// and reads back through it, with ours installed beside it.
int OtherVendorsPic(const QString& folder) {
    QImage picture(12, 8, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 20, y * 30, 200));
    const QString path = folder + "/other-vendor.pic";
    QImageWriter writer(path, "pic");
    Check(writer.canWrite() && writer.write(picture),
          "the other vendor's PIC written: " + writer.errorString());
    QImageReader reader(path);
    QImage read;
    Check(reader.read(&read), "the other vendor's PIC read: " + reader.errorString());
    Check(read.size() == picture.size(), "the other vendor's PIC keeps its size");
    return failures;
}

// When the content is one of our formats, reading ends in a picture or in a reported failure;
// whatever Qt's own readers make of other files, the sanitizers watch for the rest.
void ReadOnce(QByteArray bytes, const QByteArray& key, const QString& what) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ours = kKeys.contains(QImageReader::imageFormat(&buffer));
    QImageReader reader(&buffer, key);
    QImage image;
    const bool ok = reader.read(&image);
    if (!ours) return;
    Check(ok != image.isNull(), what + ": success and picture agree");
    if (!ok) Check(!reader.errorString().isEmpty(), what + ": a failure says so");
}

int Sweep(const QStringList& folders) {
    int files = 0;
    for (const QString& folder : folders) {
        if (!QDir(folder).exists()) continue;
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = in.readAll();
            ++files;
            {
                QImageReader reader(path);
                QImage image;
                reader.read(&image);
            }
            const int size = int(bytes.size());
            for (const QByteArray& key : kKeys) {
                ReadOnce(bytes, key, path + " as " + key);
                for (int cut : {size / 2, size * 9 / 10, 64})
                    if (cut < size)
                        ReadOnce(bytes.left(cut), key,
                                 path + " cut to " + QString::number(cut) + " as " + key);
            }
        }
    }
    std::printf("%d files read\n", files);
    Check(files > 0, "some files to read");
    return failures;
}

int Thumbnail(const QString& thumbFile, const QString& referenceFile, int width, int height) {
    const QImage thumb(thumbFile);
    const QImage reference(referenceFile);
    Check(!thumb.isNull(), "thumbnail readable: " + thumbFile);
    Check(!reference.isNull(), "reference readable: " + referenceFile);
    if (failures) return failures;
    // The shape of the picture's pixels as stored (thumbnailers do not correct the aspect),
    // within a pixel of rounding.
    const double scale = double(thumb.width()) / width;
    Check(std::abs(height * scale - thumb.height()) <= 1.0 + scale,
          QString("thumbnail %1 x %2 has the shape of %3 x %4")
              .arg(thumb.width())
              .arg(thumb.height())
              .arg(width)
              .arg(height));
    // The same colours: both reduced to a small grid of averages.
    constexpr int kGrid = 6;
    constexpr int kTolerance = 24;
    const auto grid = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_RGB32)
            .scaled(kGrid, kGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const imageio_test::Difference d =
        imageio_test::Compare(grid(thumb), grid(reference), kTolerance);
    Check(d.differing == 0, "thumbnail colours: " + QString::fromStdString(d.Describe()));
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == "formats" && args.size() == 1) return Formats();
    if (mode == "equal" && args.size() == 5)
        return Equal(args[1], args[2], args[3].toInt(), args[4].toInt());
    if (mode == "declines" && args.size() == 1) return Declines();
    if (mode == "sweep" && args.size() >= 2) return Sweep(args.mid(1));
    if (mode == "other-pic" && args.size() == 2) return OtherVendorsPic(args[1]);
    if (mode == "thumbnail" && args.size() == 5)
        return Thumbnail(args[1], args[2], args[3].toInt(), args[4].toInt());
    std::fprintf(
        stderr,
        "usage: %s formats | equal FILE REF DX DY | declines | other-pic FOLDER | sweep FOLDER... "
        "| thumbnail THUMB REF W H\n",
        argv[0]);
    return 64;
}
