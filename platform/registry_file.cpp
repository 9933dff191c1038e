#include "platform/registry_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/registry_faults.h"

namespace platform {

namespace {
std::atomic<RegFaultHook> gFaultHook{nullptr};
} // namespace

RegFaultHook SetRegFaultHook(RegFaultHook hook) {
    return gFaultHook.exchange(hook);
}

int RegFault(RegFileStep step) {
    const RegFaultHook hook = gFaultHook.load();
    return hook ? hook(step) : 0;
}

namespace hive_file {

namespace {

constexpr const char* kAppFolder = "zorvane";
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kSetAsideInfix = ".corrupt-";
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr int kMaxSetAsideAttempts = 1000;
constexpr int kMaxLinkHops = 40; // as the system's own limit for a path
constexpr auto kLockPollInterval = std::chrono::milliseconds(20);
constexpr size_t kCopyChunkBytes = 64 * 1024;

// Closes a descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a delayed write may only show here.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string ConfigFolder() {
    // Relative values are ignored, as the base directory rules ask.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        return std::string(pw->pw_dir) + "/.config";
    }
    return {};
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(size_t(n));
    }
    return 0;
}

// Reads exactly `size` bytes; a file that ends sooner changed under us and is an I/O error.
int ReadAll(int fd, std::string& text, size_t size) {
    text.resize(size);
    size_t got = 0;
    while (got < size) {
        if (const int error = RegFault(RegFileStep::Read)) return error;
        const ssize_t n = read(fd, text.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        got += size_t(n);
    }
    return 0;
}

// Makes a rename or a new name in the folder durable.
void SyncFolderOf(const std::string& file) {
    if (RegFault(RegFileStep::SyncFolder)) return;
    const Descriptor dir(open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
}

// A copy of `from` made as the new file `to`, for file systems without hard links.
int CopyFile(const std::string& from, const std::string& to) {
    const Descriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return errno;
    Descriptor out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode));
    if (out.get() < 0) return errno;
    int error = 0;
    std::string chunk(kCopyChunkBytes, '\0');
    while (!error) {
        const ssize_t n = read(in.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        error = WriteAll(out.get(), std::string_view(chunk).substr(0, size_t(n)));
    }
    if (!error && fsync(out.get()) != 0) error = errno;
    if (const int closeError = out.Close(); !error) error = closeError;
    if (error) unlink(to.c_str());
    return error;
}

// No such file, or a plain file where a folder of its path belongs: either way no hive can be
// there, and nothing is lost by starting empty.
bool IsAbsence(int error) {
    return error == ENOENT || error == ENOTDIR;
}

std::string Timestamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

} // namespace

std::string HiveFolder() {
    const std::string config = ConfigFolder();
    return config.empty() ? std::string() : config + "/" + kAppFolder;
}

int MakeFolders(const std::string& folder) {
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return errno;
        if (end == std::string::npos) break;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) return IsAbsence(errno) ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        std::string destination(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), destination.data(), destination.size());
        if (n < 0) return errno;
        if (size_t(n) >= destination.size()) return ENAMETOOLONG;
        destination.resize(size_t(n));
        target = destination.front() == '/' ? destination : FolderOf(target) + "/" + destination;
    }
    return ELOOP;
}

LoadedHive Load(const std::string& file) {
    LoadedHive loaded;
    const auto fail = [&](int error) {
        loaded.status = IsAbsence(error) ? LoadStatus::Missing : LoadStatus::Failed;
        loaded.error = error;
        return loaded;
    };
    if (const int error = RegFault(RegFileStep::OpenForReading)) return fail(error);
    // Not blocking: a pipe in the file's place must not hang the program until a writer comes.
    const Descriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail(errno);
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    // A file past the size limit was never written by us: nothing in it is read.
    if (size_t(st.st_size) > kRegMaxHiveFileBytes) {
        loaded.status = LoadStatus::Damaged;
        return loaded;
    }
    std::string text;
    if (const int error = ReadAll(fd.get(), text, size_t(st.st_size))) return fail(error);
    SalvagedHive salvaged = SalvageHive(text);
    loaded.status = salvaged.Intact() ? LoadStatus::Loaded : LoadStatus::Damaged;
    loaded.hive = std::move(salvaged.hive);
    return loaded;
}

int SetAside(const std::string& file) {
    if (const int error = RegFault(RegFileStep::SetAside)) return error;
    const std::string stamp = Timestamp();
    for (int attempt = 0; attempt < kMaxSetAsideAttempts; ++attempt) {
        std::string target = file + kSetAsideInfix + stamp;
        if (attempt > 0) target += '-' + std::to_string(attempt);
        // A second name for the same bytes: atomic, and the original stays where it is.
        int error = link(file.c_str(), target.c_str()) == 0 ? 0 : errno;
        if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
            error = CopyFile(file, target); // a file system without hard links
        }
        if (error == EEXIST) continue;
        if (!error) SyncFolderOf(target);
        return error;
    }
    return EEXIST;
}

int ReplaceFile(const std::string& file, std::string_view text) {
    // The temporary name is fixed: only the lock holder writes it, and one left by a killed
    // writer is simply overwritten.
    const std::string temp = file + kTempSuffix;
    int error = RegFault(RegFileStep::OpenTemporary);
    if (error) return error;
    Descriptor fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode));
    if (fd.get() < 0) return errno;
    // In two halves, so that a test can stop a writer with half the text written.
    const size_t half = text.size() / 2;
    for (const std::string_view part : {text.substr(0, half), text.substr(half)}) {
        if (!error) error = RegFault(RegFileStep::WriteTemporary);
        if (!error) error = WriteAll(fd.get(), part);
    }
    if (!error) error = RegFault(RegFileStep::SyncTemporary);
    if (!error && fsync(fd.get()) != 0) error = errno;
    if (!error) error = RegFault(RegFileStep::CloseTemporary);
    if (const int closeError = fd.Close(); !error) error = closeError;
    if (!error) error = RegFault(RegFileStep::Rename);
    if (!error && rename(temp.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        unlink(temp.c_str());
        return error;
    }
    SyncFolderOf(file);
    return 0;
}

HiveLock::HiveLock(const std::string& lockFile, std::chrono::milliseconds wait) {
    if ((error_ = RegFault(RegFileStep::OpenLock))) return;
    // Read-only: a lock needs no write access, so a lock file the user made read-only still works.
    fd_ = open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
               kPrivateFileMode);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Polled rather than blocking: a holder that hangs (stopped, or stuck on a dead network
    // drive) must not freeze the window.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        int error = RegFault(RegFileStep::TakeLock);
        if (!error && flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (!error) error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {
            error_ = error;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            error_ = ETIMEDOUT;
            return;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kLockPollInterval, deadline - now));
    }
}

HiveLock::~HiveLock() {
    if (fd_ >= 0) close(fd_);
}

} // namespace hive_file

} // namespace platform
