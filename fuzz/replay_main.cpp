// Feeds every file under the given folders (recursively) to the fuzz target once. Missing folders
// are skipped, so the replay works without the optional sample collection.
//
//   replay_<name> [--timeout=SECONDS] [--rss-limit-mb=MB] FOLDER...
//
// The options hold every input to what the fuzzer allows it: an input that takes more processor
// time stops the replay at once, naming the file; one that raises the resident size by more is
// named and fails the replay at its end. Processor time, not wall-clock time, so that a machine
// busy with other work does not fail the replay.
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The file being replayed, for the time-out message; written before each input, read by the
// signal handler.
char g_current[4096];

void OnTimeout(int) {
    const char text[] = "replay: processor time limit exceeded by ";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    (void)!write(STDERR_FILENO, g_current, strnlen(g_current, sizeof g_current));
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(EXIT_FAILURE);
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Makes the peak resident size start again from the current one, so that the next input's own
// peak can be read; false where the system does not allow it.
bool ResetPeakResident() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, "5", 1) == 1;
    close(fd);
    return ok;
}

// Arms (or, with 0, disarms) the processor-time alarm of the input about to run.
void SetProcessorTimeAlarm(long seconds) {
    itimerval timer{};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

bool TakeOption(const char* arg, const char* name, long& value) {
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = std::atol(arg + n + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    long timeoutSeconds = 0, rssLimitMb = 0;
    std::vector<const char*> folders;
    for (int i = 1; i < argc; ++i)
        if (!TakeOption(argv[i], "--timeout", timeoutSeconds) &&
            !TakeOption(argv[i], "--rss-limit-mb", rssLimitMb))
            folders.push_back(argv[i]);
    if (timeoutSeconds > 0) std::signal(SIGPROF, OnTimeout);

    size_t files = 0, overLimit = 0;
    double slowestSeconds = 0;
    std::string slowest;
    for (const char* folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            std::snprintf(g_current, sizeof g_current, "%s", entry.path().c_str());
            const bool measure = rssLimitMb > 0 && ResetPeakResident();
            const long before = measure ? StatusKiB("VmRSS") : -1;
            if (timeoutSeconds > 0) SetProcessorTimeAlarm(timeoutSeconds);
            const std::clock_t start = std::clock();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
            if (timeoutSeconds > 0) SetProcessorTimeAlarm(0);
            if (took > slowestSeconds) {
                slowestSeconds = took;
                slowest = g_current;
            }
            const long peak = measure ? StatusKiB("VmHWM") : -1;
            if (before >= 0 && peak >= 0 && peak - before > rssLimitMb * 1024) {
                std::fprintf(stderr, "replay: %s raised the resident size by %ld MB\n", g_current,
                             (peak - before) / 1024);
                ++overLimit;
            }
            ++files;
        }
    }
    std::printf("replayed %zu files, the slowest in %.3f s of processor time: %s\n", files,
                slowestSeconds, slowest.c_str());
    return overLimit ? EXIT_FAILURE : EXIT_SUCCESS;
}
