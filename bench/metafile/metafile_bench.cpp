// bench_metafile [SAMPLES_DIR]: for every WMF and EMF sample, the best of several runs of
//  - Load (header and record chain check),
//  - Play at the picture's own size (at most 1600 pixels on its longer side),
//  - Play into a 69 x 61 thumbnail pane,
// and, side by side, decoding the reference PNG rendering of the same picture with Qt. The
// ratio is own-size drawing time over that PNG decode.
#include "imageio/metafile/document.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Every measurement is the best of five runs.
constexpr int kRuns = 5;
// A picture with either side over this limit is scaled down keeping its aspect ratio; for example,
// 3200 x 1000 becomes 1600 x 500.
constexpr int kMaxSide = 1600;
constexpr int kPaneWidth = 69;
constexpr int kPaneHeight = 61;

// Wall-clock minimum over kRuns calls; because the starting value is 1e300, the first run always
// replaces it.
double BestMilliseconds(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

// A new white RGB32 image is allocated on every call, so the allocation and fill count in each
// timed run along with Play.
void PlayInto(const imageio::metafile::Document& doc, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.Play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path samples = argc > 1 ? fs::path(argv[1]) : fs::path(ZORVANE_SAMPLES_DIR);
    std::printf("%-42s %11s %8s %9s %8s %9s %7s\n", "file", "size", "load ms", "own ms", "pane ms",
                "png ms", "ratio");
    double totalOwn = 0, totalPane = 0, totalPng = 0;
    for (const char* format : {"wmf", "emf"}) {
        std::vector<fs::path> files;
        std::error_code ec;
        // The error_code overload turns a missing folder into an empty list instead of an
        // exception; sorting gives the same order from one run to the next.
        for (const auto& e : fs::directory_iterator(samples / "files" / format, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            const std::string name = path.filename().string();
            imageio::metafile::Document doc;
            // Rejected files are left out of the totals and get no timings.
            if (imageio::metafile::Document::Load(bytes, doc) !=
                imageio::metafile::LoadStatus::Ok) {
                std::printf("%-42s rejected\n", name.c_str());
                continue;
            }
            QSize own = doc.Size();
            if (own.width() > kMaxSide || own.height() > kMaxSide)
                own.scale(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
            // Each timed load goes into a new Document; the doc loaded once above is the one that
            // is played.
            const double load = BestMilliseconds([&] {
                imageio::metafile::Document again;
                imageio::metafile::Document::Load(bytes, again);
            });
            const double ownMs = BestMilliseconds([&] { PlayInto(doc, own); });
            const double paneMs =
                BestMilliseconds([&] { PlayInto(doc, QSize(kPaneWidth, kPaneHeight)); });
            // The reference rendering is a PNG named after the sample with ".png" appended; when
            // it is missing or empty, pngMs stays 0 and the ratio column shows "-".
            const fs::path png = samples / "reference" / "libreoffice" / (name + ".png");
            std::ifstream pngIn(png, std::ios::binary);
            const std::vector<char> pngBytes{std::istreambuf_iterator<char>(pngIn), {}};
            double pngMs = 0;
            if (!pngBytes.empty())
                pngMs = BestMilliseconds([&] {
                    QImage decoded;
                    decoded.loadFromData(reinterpret_cast<const uchar*>(pngBytes.data()),
                                         static_cast<int>(pngBytes.size()), "PNG");
                });
            // Own and pane times are added to the totals even for files without a reference PNG,
            // while those files add 0 to totalPng.
            totalOwn += ownMs;
            totalPane += paneMs;
            totalPng += pngMs;
            std::printf("%-42s %5dx%-5d %8.2f %9.2f %8.2f %9.2f %7s\n", name.c_str(), own.width(),
                        own.height(), load, ownMs, paneMs, pngMs,
                        pngMs > 0 ? QByteArray::number(ownMs / pngMs, 'f', 2).constData() : "-");
        }
    }
    // The overall ratio is total own-size drawing over total PNG decode, and it is 0 when no
    // reference PNG was found.
    std::printf("total: own size %.1f ms, pane %.1f ms, reference PNG decode %.1f ms, ratio %.2f\n",
                totalOwn, totalPane, totalPng, totalPng > 0 ? totalOwn / totalPng : 0.0);
    return 0;
}
