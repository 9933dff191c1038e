// PNG compression settings for zorvane-decode: each bench picture (and a few samples) decoded
// once through a picture pane, then written with every combination of zlib level and row filters
// tried, printing the size and the CPU time of writing (best of several runs: other work shares
// the machine). The converter's defaults are marked; they are chosen from this table.
#include "picture/all.h"
#include "tools/zorvane-decode/indexed_dib.h"
#include "tools/zorvane-decode/png_writer.h"
#include "vcl/dialogs.h"
#include "vcl/graphics/bitmap.h"

#include <QApplication>
#include <QTemporaryDir>

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Each combination is written this many times, and only the lowest CPU time of those writes is
// printed.
constexpr int kRuns = 3;

// A label for the table beside a libpng filter mask; the "all" entry passes every filter bit,
// which leaves the choice of filter for each row to libpng.
struct Filters {
    const char* name;
    int mask;
};
constexpr Filters kFilterChoices[] = {
    {"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},  {"up", PNG_FILTER_UP},
    {"paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS},
};
// A zlib strategy beside its label for the table.
struct Strategy {
    const char* name;
    int value;
};
// Other strategies than the default only at level 1, where they could buy speed.
constexpr Strategy kStrategies[] = {
    {"default", Z_DEFAULT_STRATEGY}, {"rle", Z_RLE}, {"filtered", Z_FILTERED}};
constexpr int kLevels[] = {1, 2, 3, 6}; // 9 takes seconds and saves little over 6

// Process CPU time over all threads, so waiting for other processes or for the disk does not count
// toward a write's figure.
double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// indexed is set only when the pane's OnDelivered callback ran, and when it is set Measure writes
// through the indexed writer; image is the pane's bitmap and also supplies the size that is
// printed.
struct Decoded {
    std::optional<decodetool::IndexedDib> indexed;
    QImage image;
};

// The callback captures decoded by reference and belongs to the local pane, so it cannot outlive
// this call; nullopt when the pane reports an error or has no bitmap.
std::optional<Decoded> Decode(const std::string& file) {
    picture::TAll pane(nullptr);
    Decoded decoded;
    pane.OnDelivered = [&](const void* info, size_t infoBytes, const void* bits, size_t bytes) {
        decoded.indexed = decodetool::IndexedDib::Copy(info, infoBytes, bits, bytes);
    };
    pane.SetPictureName(file);
    const vcl::TBitmap* bitmap = pane.Picture()->Bitmap();
    if (pane.Error() != 0 || !bitmap) return std::nullopt;
    decoded.image = bitmap->Image();
    return decoded;
}

// All three fields must match for a table row to be marked as the converter's default.
bool Same(const decodetool::PngCompression& a, const decodetool::PngCompression& b) {
    return a.zlibLevel == b.zlibLevel && a.zlibStrategy == b.zlibStrategy && a.filters == b.filters;
}

// The table has 30 rows: the default strategy gives 5 filter choices times 4 levels, which is 20,
// and rle and filtered add 5 rows each at level 1 only.
void Measure(const std::string& label, const Decoded& decoded, const std::string& out) {
    const bool indexed = decoded.indexed.has_value();
    const decodetool::PngSettings defaults;
    // RGB pictures compare against defaults.rgb; indexed pictures with a bit depth of 4 or less
    // (at most 16 colours) compare against fewColours, and deeper ones against manyColours.
    const decodetool::PngCompression& chosen =
        !indexed ? defaults.rgb
                 : (decoded.indexed->Picture().bitDepth <= 4 ? defaults.fewColours
                                                             : defaults.manyColours);
    std::printf("\n%s (%s %dx%d)\n", label.c_str(), indexed ? "indexed" : "RGB",
                decoded.image.width(), decoded.image.height());
    std::printf("  %-8s %-8s %5s %11s %9s\n", "strategy", "filters", "level", "bytes", "cpu ms");
    for (const Strategy& strategy : kStrategies) {
        for (const Filters& filters : kFilterChoices) {
            for (int level : kLevels) {
                if (strategy.value != Z_DEFAULT_STRATEGY && level != 1) continue;
                const decodetool::PngCompression compression{level, strategy.value, filters.mask};
                // The setting under test goes into all three slots, so the writer uses it
                // whichever kind of picture it finds.
                const decodetool::PngSettings settings{compression, compression, compression};
                double best = 1e9;
                std::string error;
                for (int run = 0; run < kRuns; ++run) {
                    const double start = CpuMilliseconds();
                    const bool ok =
                        indexed ? decodetool::WriteIndexedPng(out, decoded.indexed->Picture(),
                                                              error, settings)
                                : decodetool::WriteRgbPng(out, decoded.image, error, settings);
                    // A failed write ends the whole table for this picture, not just the current
                    // row.
                    if (!ok) {
                        std::printf("  %s\n", error.c_str());
                        return;
                    }
                    best = std::min(best, CpuMilliseconds() - start);
                }
                // out is overwritten by every write, so its size here is the size of the last
                // write of this setting.
                std::printf("  %-8s %-8s %5d %11jd %9.1f%s\n", strategy.name, filters.name, level,
                            intmax_t(std::filesystem::file_size(out)), best,
                            Same(compression, chosen) ? "   <- chosen" : "");
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // This is set unconditionally, so any platform already chosen in the environment is
    // overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Message boxes raised while decoding have their text printed to stderr and are answered Ok,
    // so the run never waits for input.
    vcl::ScopedMessageBoxAnswerer quiet([](const vcl::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        return vcl::MsgButton::Ok;
    });
    const std::filesystem::path samples = ZORVANE_SAMPLES_DIR;
    const std::vector<std::filesystem::path> files = {
        samples / "bench/BENCH-1600x1200-16c.MAG",
        samples / "bench/BENCH-1600x1200-256c.MAG",
        samples / "bench/BENCH-1600x1200.PIC",
        samples / "files/jpeg/jpegdec-multiple-0xff-before-eoi.jpg",
    };
    // The temporary folder, together with out.png, is removed when scratch goes out of scope at
    // the end of main.
    QTemporaryDir scratch;
    const std::string out = scratch.path().toStdString() + "/out.png";
    for (const auto& file : files) {
        if (!std::filesystem::exists(file)) {
            std::printf("%s: not found, skipped\n", file.c_str());
            continue;
        }
        const std::optional<Decoded> decoded = Decode(file.string());
        // Decode failures are skipped without a line in the table; only the message box text on
        // stderr shows them.
        if (!decoded) continue;
        Measure(file.filename().string(), *decoded, out);
    }
    return 0;
}
