// metafile_render OUT_DIR FILE...: plays each metafile at its own size (at most 800 pixels on
// its longer side) and writes OUT_DIR/<name>.png, to compare by eye with reference renderings.
#include "imageio/metafile/document.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    // The offscreen platform lets the tool run without a display. A platform already chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any QPainter or font is used.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR FILE...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        // A file that cannot be opened reads as an empty byte vector.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        imageio::metafile::Document doc;
        std::string reason;
        const auto status = imageio::metafile::Document::Load(bytes, doc, &reason);
        const std::string name = std::filesystem::path(argv[i]).filename().string();
        if (status != imageio::metafile::LoadStatus::Ok) {
            std::printf("%s: rejected (%s)\n", name.c_str(), reason.c_str());
            // Rejected files are counted, and any rejection makes the exit status 1.
            ++failures;
            continue;
        }
        QSize size = doc.Size();
        // Only oversized pictures are scaled, keeping the aspect ratio: 1600 x 1000 becomes 800 x
        // 500. Smaller ones stay at their own size.
        if (size.width() > 800 || size.height() > 800) size.scale(800, 800, Qt::KeepAspectRatio);
        // expandedTo keeps the image at least 1 x 1, so a document of zero size still gets a valid
        // target.
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.Play(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        painter.end();
        image.save(QString::fromStdString((out / (name + ".png")).string()));
        // Prints the document's own size, not the possibly scaled size of the PNG.
        std::printf("%s: %dx%d\n", name.c_str(), doc.Size().width(), doc.Size().height());
    }
    return failures ? 1 : 0;
}
