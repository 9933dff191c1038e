/*
 * Decodes one file through a headless picture::TAll pane and turns the result into a PNG, a
 * printed size or an information record. The Qt application is created lazily by
 * EnsureApplication, before the first pane and only when a file needs decoding, so --info on a
 * plug-in format never starts Qt. When a PNG is wanted, the pane's OnDelivered callback keeps an
 * IndexedDib copy of what it delivers. The graphic's dynamic type then picks the writer: metafiles
 * are drawn onto white, bitmaps written indexed when the copy matches their size and RGB
 * otherwise, icons as RGB. times_ holds the decode and PNG times of the latest call.
 */
#include "tools/zorvane-decode/converter.h"

#include "picture/all.h"
#include "picture/format_table.h"
#include "platform/paths.h"
#include "tools/zorvane-decode/exit_status.h"
#include "tools/zorvane-decode/indexed_dib.h"
#include "tools/zorvane-decode/metafile_size.h"
#include "tools/zorvane-decode/plugin_record.h"
#include "tools/zorvane-decode/png_writer.h"
#include "vcl/dialogs.h"
#include "vcl/graphics/bitmap.h"
#include "vcl/graphics/icon.h"
#include "vcl/graphics/metafile_graphic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace decodetool {
namespace {

// Wall time since start as fractional milliseconds, e.g. 1.25 for 1250 microseconds, from the
// steady clock.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The metafile drawn on white at its output size.
QImage RenderedMetafile(const vcl::TMetafile& metafile, const std::optional<RequestedSize>& size) {
    const PixelSize pixels = MetafileOutputSize({metafile.Width(), metafile.Height()}, size);
    QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
    // A size QImage cannot allocate gives a null image, which Convert reports as a picture it
    // cannot hold.
    if (image.isNull()) return image;
    // Filled first so any part the metafile does not draw stays white instead of uninitialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile.Draw(painter, image.rect());
    return image;
}

} // namespace

// The headless application a pane needs, made once, on the first file that is decoded.
struct Converter::Application {
    // argc and argv are declared before application, so they are built before the QApplication
    // that is handed them and outlive it.
    int argc = 1;
    // 16 bytes hold the 14 characters of the name and its terminating zero; argv ends with a null
    // pointer.
    char name[16] = "zorvane-decode";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
    // The pane's failure message goes to standard error instead of a box.
    vcl::ScopedMessageBoxAnswerer toStandardError{[](const vcl::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        // Every request is answered Ok, so the pane carries on as if the box had been confirmed.
        return vcl::MsgButton::Ok;
    }};
};

// options_ is a reference: the Options passed in must outlive the Converter, as main's do.
Converter::Converter(const Options& options) : options_(options) {}
// Defaulted here, where Application is complete, because the unique_ptr needs its full type to
// delete it.
Converter::~Converter() = default;

// Only the first call builds the application; the variables are set only when empty, so values the
// caller exported win, and they are set before QApplication reads them.
void Converter::EnsureApplication() {
    if (application_) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt complains on standard error without one; a private folder keeps the output clean.
        const QString runtime = QDir::tempPath() + "/zorvane-decode-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    application_ = std::make_unique<Application>();
}

int Converter::Convert(const std::string& file, const std::string& out) {
    // Reset first so a file that fails early reports zeros, not the previous file's times.
    times_ = {};
    if (options_.info) {
        const std::string ext = platform::UpperCaseAscii(platform::ExtractFileExt(file));
        // A plug-in extension under --info prints its record from the file and returns the mapped
        // load result without decoding.
        if (const picture::PluginFormat* format = picture::FindPluginFormat(ext))
            return ExitStatusForLoadResult(PrintPluginRecord(*format, file));
    }
    EnsureApplication();

    const auto decodeStart = std::chrono::steady_clock::now();
    picture::TAll pane(nullptr);
    std::optional<IndexedDib> indexed;
    if (!out.empty()) {
        // Only set when a PNG will be written; each delivery replaces the copy, and a non-indexed
        // delivery leaves it empty.
        pane.OnDelivered = [&indexed](const void* info, size_t infoBytes, const void* bits,
                                      size_t bitsBytes) {
            indexed = IndexedDib::Copy(info, infoBytes, bits, bitsBytes);
        };
    }
    try {
        pane.SetPreView(options_.preview);
        // Decode errors thrown here become one stderr line and kExitUnhandled; the load result
        // codes are checked next through Error().
        pane.SetPictureName(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s [%s]\n", e.what(), file.c_str());
        return kExitUnhandled;
    }
    times_.decodeMs = MillisecondsSince(decodeStart);
    if (pane.Error() != 0) return ExitStatusForLoadResult(pane.Error());
    const vcl::TGraphic* graphic = pane.Picture()->Graphic();
    // A load with no error but no pixels still fails, since nothing could be printed or written.
    if (!graphic || graphic->Empty()) {
        std::fprintf(stderr, "empty picture [%s]\n", file.c_str());
        return kExitUnhandled;
    }
    if (options_.info) {
        // Built-in formats get a tab-separated record, with the same loader, width and height keys
        // on each line.
        std::printf("loader\tbuilt-in\nwidth\t%d\nheight\t%d\n", graphic->Width(),
                    graphic->Height());
        return kExitOk;
    }
    if (out.empty()) {
        std::printf("%d x %d\n", graphic->Width(), graphic->Height());
        return kExitOk;
    }

    // The PNG time includes drawing a metafile, not just encoding.
    const auto pngStart = std::chrono::steady_clock::now();
    std::string error;
    bool written = false;
    try {
        if (auto* metafile = dynamic_cast<const vcl::TMetafile*>(graphic)) {
            const QImage image = RenderedMetafile(*metafile, options_.size);
            if (image.isNull())
                error = "cannot hold the drawing of " + file;
            else
                written = WriteRgbPng(out, image, error);
        } else if (auto* bitmap = dynamic_cast<const vcl::TBitmap*>(graphic)) {
            // The plug-in's own indices, unless the pane corrected the picture's aspect.
            if (indexed && indexed->Width() == bitmap->Width() &&
                indexed->Height() == bitmap->Height())
                written = WriteIndexedPng(out, indexed->Picture(), error);
            else
                written = WriteRgbPng(out, bitmap->Image(), error);
        } else if (auto* icon = dynamic_cast<const vcl::TIcon*>(graphic)) {
            written = WriteRgbPng(out, icon->Image(), error);
        } else {
            // Graphic types other than metafile, bitmap and icon are not written.
            error = "no pixels to write for " + file;
        }
    } catch (const std::exception& e) {
        error = std::string(e.what()) + " [" + file + "]";
    }
    times_.pngMs = MillisecondsSince(pngStart);
    // Every failure path above leaves written false with its message in error.
    if (!written) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUnhandled;
    }
    return kExitOk;
}

} // namespace decodetool
