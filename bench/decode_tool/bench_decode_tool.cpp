// Whole-process time of zorvane-decode converting each bench picture into PNG, median of several
// runs, split into its parts: decoding and writing PNG as the converter reports them (--times),
// and the rest (loading the program, starting up, exiting). Beside them the figures of the
// reference converter, measured elsewhere side by side on an idle machine: that converter is not
// installable here, so its figures are constants. The CPU time (user + system) is printed too:
// it stays meaningful when other work shares the machine and stretches the wall-clock times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRuns = 21;

struct BenchFile {
    const char* name;
    double referenceMs; // the reference converter's median whole-process time, measured elsewhere
};
constexpr BenchFile kFiles[] = {
    {"BENCH-1600x1200-16c.MAG", 63},
    {"BENCH-1600x1200-256c.MAG", 150},
    {"BENCH-1600x1200.PIC", 657},
};

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    double decodeMs = 0;
    double pngMs = 0;
    bool ok = false;
};

Run RunOnce(const std::string& tool, const std::string& input, const std::string& output) {
    int errPipe[2];
    if (pipe(errPipe) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<std::string> arguments = {tool, "--times", input, output};
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errPipe[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, size_t(n));
    close(errPipe[0]);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    const size_t at = err.find("decode_ms\t");
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos &&
             std::sscanf(err.c_str() + at, "decode_ms\t%lf\tpng_ms\t%lf", &run.decodeMs,
                         &run.pngMs) == 2;
    if (!run.ok) std::fprintf(stderr, "%s failed: %s", input.c_str(), err.c_str());
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    const std::filesystem::path benchDir = std::filesystem::path(ZORVANE_SAMPLES_DIR) / "bench";
    const std::string output = (std::filesystem::temp_directory_path() /
                                ("zorvane-decode-bench-" + std::to_string(getpid()) + ".png"))
                                   .string();
    std::printf("zorvane-decode FILE OUT.png, median of %d whole processes (ms)\n", kRuns);
    std::printf("%-26s %8s %8s %8s %8s %8s   %10s %7s %9s\n", "file", "whole", "cpu", "start",
                "decode", "png", "reference*", "ratio", "cpu ratio");
    for (const BenchFile& file : kFiles) {
        const std::filesystem::path input = benchDir / file.name;
        if (!std::filesystem::exists(input)) {
            std::printf("%-26s not found, skipped\n", file.name);
            continue;
        }
        std::vector<double> wall, cpu, decode, png;
        RunOnce(ZORVANE_DECODE_TOOL, input.string(), output); // warm the file cache
        for (int i = 0; i < kRuns; ++i) {
            const Run run = RunOnce(ZORVANE_DECODE_TOOL, input.string(), output);
            if (!run.ok) return 1;
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
            decode.push_back(run.decodeMs);
            png.push_back(run.pngMs);
        }
        const double whole = Median(wall);
        const double start = whole - Median(decode) - Median(png);
        std::printf("%-26s %8.1f %8.1f %8.1f %8.1f %8.1f   %10.0f %6.2fx %8.2fx\n", file.name,
                    whole, Median(cpu), start, Median(decode), Median(png), file.referenceMs,
                    file.referenceMs / whole, file.referenceMs / Median(cpu));
    }
    std::remove(output.c_str());
    std::printf(
        "* the reference converter's median whole-process time, measured elsewhere side by "
        "side;\n  ratio = its time / our whole time (above 2 is the aim: half its time); cpu "
        "ratio\n"
        "  = its time / our CPU time, the fairer figure while other work shares the machine\n");
    return 0;
}
