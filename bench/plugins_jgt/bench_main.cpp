// Decodes each benchmark picture through its plug-in, the way the program calls it (file name,
// offset 0), and beside it through the library in process and the library's command-line tool,
// printing median times and the ratios. Usage: bench_plugins_jgt [runs] [picture folder]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bench_reference.h"
#include "platform/dynlib.h"
#include "plugins/common/colour_profile.h"
#include "plugins/spi.h"

#include <lcms2.h>

// Passed to posix_spawnp so each tool starts with this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Sorts a copy and takes the element at size/2, so an even count gives the upper of the two middle
// values; for example, 4 values give index 2. Needs at least one value, which main ensures by
// keeping runs at 1 or more.
double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median times of each piece of work, run in turns so that a change in the machine's load
// affects them alike.
std::vector<double> InTurns(int runs, const std::vector<std::function<void()>>& works) {
    // Round robin: with 7 runs and 3 works, each turn times work 0, then 1, then 2, giving 7
    // timings per work; the medians come back in the same order as works.
    std::vector<std::vector<double>> ms(works.size());
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < works.size(); ++k)
            ms[k].push_back(TimeMs(works[k]));
    std::vector<double> medians;
    for (auto& m : ms)
        medians.push_back(Median(m));
    return medians;
}

// Runs a tool with its output thrown away; false when it cannot run or fails.
bool Run(const std::vector<std::string>& args) {
    // The pointers point into args' strings, so args must stay alive until the spawn returns.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0); // O_WRONLY
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid;
    // posix_spawnp searches PATH, so bare names such as djpeg resolve; a nonzero rc means the tool
    // could not be started.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts as success; a tool killed by a signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads the plug-in once and looks up both entries; Decode treats a null entry as a failure.
struct Plugin {
    platform::ScopedLibrary library;
    SpiGetPictureFn getPicture = nullptr;
    SpiGetPictureFn getPreview = nullptr;
    explicit Plugin(const char* name) : library(name) {
        getPicture = library.entry<SpiGetPictureFn>("GetPicture");
        getPreview = library.entry<SpiGetPictureFn>("GetPreview");
    }
};

// Offset 0 with SPI_INPUT_FILE passes a file name, as the program does; both handles are freed
// only when the call returns SPI_OK.
bool Decode(SpiGetPictureFn fn, const std::string& path) {
    HGLOBAL32 info = 0, bits = 0;
    if (!fn || fn(path.c_str(), 0, SPI_INPUT_FILE, &info, &bits, nullptr, 0) != SPI_OK)
        return false;
    GlobalFree(info);
    GlobalFree(bits);
    return true;
}

// One line of the report: the plug-in entry, the same decode through the library in process, and
// the tool's command line, whose first element names the program.
struct Row {
    std::string what;
    SpiGetPictureFn plugin;
    std::function<void()> inProcess;
    std::vector<std::string> tool;
};

// One untimed plug-in decode checks that the plug-in works before any timing, and one untimed tool
// run decides whether the tool is timed at all; ms[2] exists only when the tool ran.
void Report(const Row& row, const std::string& path, int runs) {
    if (!Decode(row.plugin, path)) {
        std::printf("%-28s plug-in failed\n", row.what.c_str());
        return;
    }
    const bool toolRuns = Run(row.tool);
    std::vector<std::function<void()>> works = {[&] { Decode(row.plugin, path); }, row.inProcess};
    if (toolRuns) works.push_back([&] { Run(row.tool); });
    const std::vector<double> ms = InTurns(runs, works);
    // A tool value of -1 makes the line end with "not run".
    const double plugin = ms[0], library = ms[1], tool = toolRuns ? ms[2] : -1;
    std::printf("%-28s plug-in %8.1f ms | library %8.1f ms  ratio %.3f | %-9s ", row.what.c_str(),
                plugin, library, plugin / library, row.tool[0].c_str());
    if (tool > 0)
        std::printf("%8.1f ms  ratio %.3f\n", tool, plugin / tool);
    else
        std::printf("not run\n");
}

// Processor time of the whole process (every thread), in milliseconds.
double ProcessCpuMs() {
    // User plus system time of every thread, so a helper thread's work is included.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// What a colour profile and an orientation tag cost: each tagged picture through the plug-in
// against the same picture untagged, and the conversion alone, ours against LittleCMS's own
// 8-bit transform, on the decoded scene in one thread.
void ReportTags(const std::filesystem::path& folder, const Plugin& jpeg, int runs) {
    // Element 0 is the untagged picture that each tagged one is compared against, which is why the
    // loop starts at 1.
    const auto tagged = bench::EnsureTaggedJpegs(folder);
    const std::string untagged = tagged[0].path.string();
    std::printf(
        "\nJPEG 4000x3000 with tags; ratio = tagged / untagged, both through the plug-in\n");
    for (size_t i = 1; i < tagged.size(); ++i) {
        const std::string path = tagged[i].path.string();
        if (!Decode(jpeg.getPicture, path)) {
            std::printf("%-28s plug-in failed\n", tagged[i].label.c_str());
            continue;
        }
        // Processor time too: on a shared machine it shows the work where the clock shows the
        // waiting, and the conversion's helper thread counts in it.
        std::vector<double> cpu[2];
        const std::vector<double> ms = InTurns(runs, {[&] {
                                                          const double start = ProcessCpuMs();
                                                          Decode(jpeg.getPicture, untagged);
                                                          cpu[0].push_back(ProcessCpuMs() - start);
                                                      },
                                                      [&] {
                                                          const double start = ProcessCpuMs();
                                                          Decode(jpeg.getPicture, path);
                                                          cpu[1].push_back(ProcessCpuMs() - start);
                                                      }});
        const double cpuUntagged = Median(cpu[0]), cpuTagged = Median(cpu[1]);
        std::printf("%-28s untagged %8.1f ms | tagged %8.1f ms  ratio %.3f | processor time "
                    "%6.1f / %6.1f ms  ratio %.3f\n",
                    tagged[i].label.c_str(), ms[0], ms[1], ms[1] / ms[0], cpuUntagged, cpuTagged,
                    cpuTagged / cpuUntagged);
    }
    int width = 0, height = 0;
    // Both conversions write back into this one buffer, so each turn converts the pixels the
    // previous turn left there.
    std::vector<uint8_t> pixels = bench::SceneBgr(width, height);
    const std::vector<uint8_t> profile = bench::AdobeRgbProfileBytes();
    const spi::ColourConversion ours(profile, spi::InputPixels::Bgr);
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // 8-bit BGR on both sides with perceptual intent, matching the Bgr input given to ours.
    cmsHTRANSFORM theirs =
        cmsCreateTransform(in, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    // Three bytes per pixel with no padding between rows; for example, a width of 4000 gives
    // 12,000 bytes per row.
    const size_t stride = size_t(width) * 3;
    const std::vector<double> ms =
        InTurns(runs, {[&] {
                           for (int y = 0; y < height; ++y) {
                               uint8_t* row = pixels.data() + y * stride;
                               ours.ConvertRow(row, row, uint32_t(width));
                           }
                       },
                       [&] {
                           for (int y = 0; y < height; ++y) {
                               uint8_t* row = pixels.data() + y * stride;
                               cmsDoTransform(theirs, row, row, cmsUInt32Number(width));
                           }
                       }});
    std::printf("Adobe RGB to sRGB alone      ours %8.1f ms | LittleCMS transform %8.1f ms  "
                "ratio %.3f\n",
                ms[0], ms[1], ms[0] / ms[1]);
    // Freed only after InTurns returns, because the timed lambda uses theirs.
    cmsDeleteTransform(theirs);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
}

} // namespace

int main(int argc, char** argv) {
    // At least one run, even when the argument is not a number and atoi returns 0.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path folder = argc > 2 ? argv[2] : JGT_BENCH_DATA_DIR;
    const auto pictures = bench::EnsurePictures(folder);
    Plugin jpeg("ifjpeg.spi"), gif("ifgif.spi"), tiff("iftiff.spi");
    // tiff2rgba needs a real output file, so it writes here; the file is removed once every
    // picture is done.
    const std::string scratch = (folder / "tool-output.tif").string();
    std::printf("median of %d runs; ratio = plug-in time / reference time (lower is faster)\n",
                runs);
    for (const auto& p : pictures) {
        const std::string path = p.path.string();
        std::vector<Row> rows;
        // The label prefix picks the plug-in: "JPEG" gives a full decode row and a 1/4 preview
        // row, "GIF" gives the GIF plug-in, and anything else goes to the TIFF plug-in.
        if (p.label.rfind("JPEG", 0) == 0) {
            rows.push_back({p.label,
                            jpeg.getPicture,
                            [&] { bench::LibjpegDecode(p.path, 1); },
                            {"djpeg", "-bmp", "-outfile", "/dev/null", path}});
            // The preview entry is compared with libjpeg scaled by 4 and with djpeg at scale 1/4.
            rows.push_back({p.label + ", 1/4 preview",
                            jpeg.getPreview,
                            [&] { bench::LibjpegDecode(p.path, 4); },
                            {"djpeg", "-scale", "1/4", "-bmp", "-outfile", "/dev/null", path}});
        } else if (p.label.rfind("GIF", 0) == 0) {
            rows.push_back({p.label,
                            gif.getPicture,
                            [&] { bench::GiflibDecode(p.path); },
                            {"gif2rgb", "-1", "-o", "/dev/null", path}});
        } else {
            rows.push_back({p.label,
                            tiff.getPicture,
                            [&] { bench::LibtiffDecode(p.path); },
                            {"tiff2rgba", "-c", "none", path, scratch}});
        }
        for (const Row& row : rows)
            Report(row, path, runs);
    }
    std::filesystem::remove(scratch);
    // The tag costs are measured after the main table and reuse the JPEG plug-in already loaded.
    ReportTags(folder, jpeg, runs);
    return 0;
}
