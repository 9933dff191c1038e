// Prints the browser window's figures as ratios against references run side by side:
//   page fill     twelve 4000 x 3000 JPEGs, from the file list's change notification to the end of
//                 the fill, against twelve GetPicture calls of ifjpeg.spi on the same files
//                 (wall time, and the process's CPU time beside it: on a shared machine the wall
//                 time of the fill's two threads depends on what else runs)
//   page steps    one picture's decode and what a pane does with its rows, each on its own: the
//                 row transfer into a full-size 32-bit bitmap and the area average of that
//                 bitmap down to the pane (the view window's way, and the panes' before), and
//                 the pane's transfer straight into the average
//   page memory   the peak resident growth of that fill against the twelve bitmaps' bytes
//   listing       reading a folder of 20,000 files into the file list, against a bare listing
//                 that collects and sorts the matching names
//   start         from the splash to the browser window shown (a figure of its own: no other
//                 program does the same work)
// Usage: browser_bench [work folder]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "browser/imagewin.h"
#include "picture/delivered_picture.h"
#include "picture/pane_transfer.h"
#include "platform/dynlib.h"
#include "platform/memhandle.h"
#include "plugins/spi.h"
#include "shell/program_windows.h"
#include "vcl/dialogs.h"
#include "vcl/file_listing.h"
#include "vcl/graphics/area_average.h"
#include "vcl/graphics/bitmap.h"
#include "vcl/image.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/resource.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kPictures = 12;
constexpr int kListedFiles = 20000;
constexpr int kRuns = 3;

// User and system time of the whole process (every thread), in seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double wall = 1e9; // best run, seconds
    double cpu = 1e9;  // CPU time of that run, seconds
};

Timing Measure(const std::function<void()>& work, int runs = kRuns) {
    Timing best;
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = CpuSeconds();
        const auto start = Clock::now();
        work();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (wall < best.wall) best = {wall, CpuSeconds() - cpuStart};
    }
    return best;
}

double Seconds(const std::function<void()>& work) {
    return Measure(work).wall;
}

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

void MakeJpegs(const fs::path& folder) {
    fs::create_directories(folder);
    std::mt19937 random(7);
    for (int i = 0; i < kPictures; ++i) {
        const fs::path file = folder / ("photo" + std::to_string(10 + i) + ".jpg");
        if (fs::exists(file)) continue;
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, kWidth, kHeight);
        gradient.setColorAt(0, QColor::fromHsv((i * 30) % 360, 200, 230));
        gradient.setColorAt(1, QColor::fromHsv((i * 30 + 140) % 360, 160, 60));
        painter.fillRect(image.rect(), gradient);
        for (int shape = 0; shape < 400; ++shape) {
            painter.setBrush(QColor::fromRgb(random() & 0xFFFFFF));
            painter.drawEllipse(int(random() % kWidth), int(random() % kHeight),
                                40 + int(random() % 400), 40 + int(random() % 400));
        }
        painter.end();
        image.save(QString::fromStdString(file.string()), "JPG", 90);
    }
}

Timing PluginDecodes(const fs::path& folder) {
    platform::ScopedLibrary library("ifjpeg.spi");
    if (!library) return {-1, -1};
    auto getPicture = library.entry<SpiGetPictureFn>("GetPicture");
    return Measure([&] {
        for (const auto& entry : fs::directory_iterator(folder)) {
            HGLOBAL32 info = 0, bits = 0;
            if (getPicture(entry.path().c_str(), 0, 0, &info, &bits, nullptr, 0) == 0) {
                GlobalFree(info);
                GlobalFree(bits);
            }
        }
    });
}

void Report(const char* what, double measured, double reference, const char* unit) {
    std::printf("%-12s %10.3f %s  reference %10.3f %s  ratio %.2f\n", what, measured, unit,
                reference, unit, reference > 0 ? measured / reference : 0.0);
}

// One picture's steps, in milliseconds: what the page fill spends on each picture besides the
// plug-in's decode.
void ReportSteps(const fs::path& file, QSize pane, double fillPerPicture) {
    platform::ScopedLibrary library("ifjpeg.spi");
    if (!library) return;
    auto getPicture = library.entry<SpiGetPictureFn>("GetPicture");
    HGLOBAL32 info = 0, bits = 0;
    const auto decode = [&] {
        if (info) GlobalFree(info);
        if (bits) GlobalFree(bits);
        info = bits = 0;
        getPicture(file.c_str(), 0, 0, &info, &bits, nullptr, 0);
    };
    const double decodeMs = Measure(decode).wall * 1000;
    picture::DeliveredPicture delivered(info, bits);
    if (!delivered.Lock() || !delivered.HasHeader()) return;
    const QSize size(delivered.Header().biWidth, std::abs(delivered.Header().biHeight));

    vcl::TImage fullPane(nullptr);
    vcl::TImage thumbnailPane(nullptr);
    for (vcl::TImage* p : {&fullPane, &thumbnailPane})
        p->SetBounds(0, 0, pane.width(), pane.height());
    thumbnailPane.SetStretch(true);
    const QSize deviceSize = thumbnailPane.StretchedDeviceSize();

    std::unique_ptr<vcl::TGraphic> full;
    const Timing transfer = Measure([&] {
        full.reset();
        picture::PaneTransfer rows(fullPane, size, false);
        rows.Transfer(delivered);
        full = rows.Graphic();
    });
    const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(full.get());
    const Timing average = Measure([&] { vcl::AreaAverage(bitmap->Image(), deviceSize); });
    const Timing straight = Measure([&] {
        picture::PaneTransfer rows(thumbnailPane, size, true);
        rows.Transfer(delivered);
    });
    const double fillMs = fillPerPicture * 1000;
    std::printf("page steps   one picture, ms: decode %.1f | full-size transfer %.1f (cpu %.1f) + "
                "average %.1f (cpu %.1f) | transfer into the average %.1f (cpu %.1f) | "
                "page fill %.1f, of which beyond the decode %.1f\n",
                decodeMs, transfer.wall * 1000, transfer.cpu * 1000, average.wall * 1000,
                average.cpu * 1000, straight.wall * 1000, straight.cpu * 1000, fillMs,
                fillMs - decodeMs);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path work =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zorvane-bench";
    fs::create_directories(work / "config");
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    vcl::TQtApplication app(argc, argv);
    vcl::ScopedMessageBoxAnswerer silent(
        [](const vcl::MessageBoxRequest&) { return vcl::MsgButton::Ok; });

    // Start to window shown, first, before anything else has warmed the process up.
    fs::create_directories(work / "empty");
    fs::current_path(work / "empty");
    const auto startBegin = Clock::now();
    ShowSplash();
    CreateProgramWindows();
    ImageForm->Show();
    if (!QTest::qWaitForWindowExposed(ImageForm)) std::printf("window not exposed\n");
    const double start = std::chrono::duration<double>(Clock::now() - startBegin).count();
    std::printf("%-12s %10.3f ms  (splash, six windows built, first page of an empty folder)\n",
                "start", start * 1000);

    // The page of twelve large JPEGs.
    const fs::path photos = work / "photos";
    MakeJpegs(photos);
    const long before = StatusKiB("VmRSS:");
    ImageForm->DirectoryListBox1->SetDirectory(photos.string()); // fills twice; warms the cache
    const long peak = StatusKiB("VmHWM:");
    const Timing fill = Measure([] { ImageForm->FileListBox1->Update(); });
    const Timing decodes = PluginDecodes(photos);
    Report("page fill", fill.wall, decodes.wall, "s");
    Report("  cpu time", fill.cpu, decodes.cpu, "s");
    ReportSteps(photos / "photo10.jpg", ImageForm->All1->size(), fill.wall / kPictures);
    const double bitmaps = double(kPictures) * kWidth * kHeight * 4 / 1024; // 32-bit bitmaps, KiB
    Report("page memory", double(peak - before) / 1024, bitmaps / 1024, "MiB");

    // Listing a folder of 20,000 files.
    const fs::path many = work / "many";
    if (!fs::exists(many / "x19999.jpg")) {
        fs::create_directories(many);
        for (int i = 0; i < kListedFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "x%05d.%s", i, i % 10 == 0 ? "txt" : "jpg");
            std::ofstream(many / name);
        }
    }
    vcl::TFileListBox list(nullptr);
    list.SetMask("*.bmp;*.ico;*.wmf;*.emf;*.jpg;*.jpe;*.gif;*.tif;*.pic;*.p2;*.mag;*.q4;*.pi");
    list.SetDirectory(many.string());
    const double listing = Seconds([&] { list.Update(); });
    const double bare = Seconds([&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(many))
            if (entry.is_regular_file() && entry.path().extension() == ".jpg")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
    });
    Report("listing", listing * 1000, bare * 1000, "ms");
    std::printf("listed %d of %d files\n", list.Count(), kListedFiles);
    fs::current_path(work);
    return 0;
}
