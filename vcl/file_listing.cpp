/*
 * Reads folders, the working directory and the mount table for the file-system controls, and
 * provides the mask matching and case-blind ordering they use. ReadFolder opens a directory, skips
 * names that start with a dot, and reports each entry with the kind KindOf resolves.
 * ListMatchingFiles and ListSubdirectories filter those reports and sort them with
 * LessIgnoringCase. A mask is split on ";" by SplitMask and each pattern is matched by MatchFrom.
 * A folder that cannot be opened or entered raises EInOutError built from errno, and DriveOf maps
 * a folder to the mount point that holds it.
 */
#include "vcl/file_listing.h"

#include "vcl/sysutils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace vcl {

namespace {

char FoldCase(char c) {
    // Only ASCII A-Z is folded; every other byte, UTF-8 bytes included, compares as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchFrom(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point for the last "*".
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // A star is first tried as matching nothing; the name position is remembered so it can
        // later absorb more.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty remainder, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

struct DirCloser {
    // Lets a unique_ptr close the directory stream on every exit from ReadFolder, throws included.
    void operator()(DIR* dir) const { closedir(dir); }
};

enum class EntryKind { File, Directory, Other };

// Follows symbolic links, as opening the entry would.
EntryKind KindOf(int dirFd, const dirent* entry) {
    // The d_type that readdir gives saves a stat call. Links and file systems that report no type
    // fall through to fstatat.
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat info {};
    // Flags 0 make fstatat follow the link. A broken link, or any stat failure, counts as Other,
    // so that entry is listed neither as a file nor as a folder.
    if (fstatat(dirFd, entry->d_name, &info, 0) != 0) return EntryKind::Other;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    return EntryKind::Other;
}

template <class Visit> void ReadFolder(const std::string& directory, Visit visit) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir) throw EInOutError(SystemErrorFromErrno(errno));
    // The descriptor lets KindOf stat each entry relative to this folder, whatever the working
    // directory is.
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue; // hidden, and "." and ".."
        visit(name, KindOf(fd, entry));
    }
}

} // namespace

std::vector<std::string> SplitMask(std::string_view mask) {
    std::vector<std::string> patterns;
    size_t start = 0;
    // The "<=" lets the part after the last ";" be handled too. "*.txt;*.doc" gives two patterns,
    // while "; ;" and an empty mask give none.
    while (start <= mask.size()) {
        const size_t end = std::min(mask.find(';', start), mask.size());
        std::string_view part = mask.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) patterns.emplace_back(part);
        start = end + 1;
    }
    return patterns;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Treated specially because MatchFrom would demand a dot, so a name such as "README" would
    // otherwise fail.
    if (pattern == "*.*") return true; // every name, with or without a dot
    return MatchFrom(name, pattern);
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Folded bytes compare as unsigned, so bytes above 127 sort after ASCII.
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y;
    }
    // When one name is a prefix of the other, the shorter sorts first. Names equal when folded
    // fall back to raw byte order, so "Abc" sorts before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> ListMatchingFiles(const std::string& directory, std::string_view mask) {
    const std::vector<std::string> patterns = SplitMask(mask);
    std::vector<std::string> names;
    ReadFolder(directory, [&](std::string_view name, EntryKind kind) {
        // Only regular files count, after links are followed.
        if (kind != EntryKind::File) return;
        for (const std::string& pattern : patterns) {
            if (MatchesPattern(name, pattern)) {
                names.emplace_back(name); // once, however many patterns it matches
                break;
            }
        }
    });
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
    std::vector<std::string> names;
    ReadFolder(directory, [&](std::string_view name, EntryKind kind) {
        if (kind == EntryKind::Directory) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::string WorkingDirectory() {
    // Starts at 4096 bytes and doubles on ERANGE until the path fits; any other errno raises.
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) throw EInOutError(SystemErrorFromErrno(errno));
        buffer.resize(buffer.size() * 2);
    }
    // getcwd leaves a terminated string, so the buffer is cut at its first zero byte.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string LastKnownWorkingDirectory() {
    try {
        return WorkingDirectory();
    } catch (const Exception&) {
        // Linux still names a deleted working directory, as "PATH (deleted)".
    }
    std::string path(4096, '\0');
    // readlink does not terminate the result. A result that fills the whole buffer may be cut
    // short, so it is treated as unknown and gives "/".
    const ssize_t length = readlink("/proc/self/cwd", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "/";
    path.resize(static_cast<size_t>(length));
    constexpr std::string_view kDeletedSuffix = " (deleted)";
    if (path.size() > kDeletedSuffix.size() &&
        path.compare(path.size() - kDeletedSuffix.size(), kDeletedSuffix.size(), kDeletedSuffix) ==
            0)
        path.resize(path.size() - kDeletedSuffix.size());
    // An empty or relative result gives "/".
    return !path.empty() && path.front() == '/' ? path : "/";
}

std::string NearestExistingFolder(const std::string& path) {
    std::string folder = path;
    // Walks upward by dropping the last "/" part. For "/a/b/c" where only "/a" exists, it checks
    // "/a/b/c" and "/a/b", then returns "/a". A name that exists but is not a folder is passed
    // over, and a relative name with no slash goes straight to "/".
    while (!folder.empty() && folder != "/") {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return folder;
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos || slash == 0 ? "/" : folder.substr(0, slash);
    }
    return "/";
}

std::string EnterDirectory(const std::string& directory) {
    // An empty path is refused with code 3 before chdir is tried.
    if (directory.empty()) throw EInOutError(3);
    if (chdir(directory.c_str()) != 0) throw EInOutError(SystemErrorFromErrno(errno));
    // Returns getcwd's spelling, so relative paths, ".." and trailing slashes come back as one
    // absolute form.
    return WorkingDirectory();
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // Avoids a doubled slash: "/" and "etc" give "/etc".
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::vector<std::string> PathChain(const std::string& directory) {
    std::vector<std::string> chain{"/"};
    size_t pos = 1;
    // Position 1 skips the leading slash, and empty parts from doubled slashes add no entry:
    // "/a//b" gives "/", "/a", "/a//b".
    while (pos < directory.size()) {
        size_t next = directory.find('/', pos);
        if (next == std::string::npos) next = directory.size();
        if (next > pos) chain.push_back(directory.substr(0, next));
        pos = next + 1;
    }
    return chain;
}

namespace {

// File systems that hold no user files.
bool IsPseudoFileSystem(const std::string& type) {
    static const std::set<std::string> pseudo = {
        "proc",        "sysfs",           "devtmpfs",   "devpts",
        "tmpfs",       "cgroup",          "cgroup2",    "mqueue",
        "securityfs",  "debugfs",         "tracefs",    "pstore",
        "bpf",         "autofs",          "hugetlbfs",  "configfs",
        "fusectl",     "binfmt_misc",     "rpc_pipefs", "nsfs",
        "ramfs",       "efivarfs",        "selinuxfs",  "squashfs",
        "fuse.portal", "overlay_internal"};
    return pseudo.count(type) != 0;
}

bool UnderSystemFolder(const std::string& path) {
    for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/boot/efi"})
        if (path == prefix || path.rfind(std::string(prefix) + "/", 0) == 0) return true;
    return false;
}

// Mount points are written with octal escapes for blanks and backslashes.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by three octal digits becomes the single byte of that octal value;
        // any other backslash is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                                  [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool IsUnder(const std::string& path, const std::string& root) {
    // The root holds every absolute path.
    if (root == "/") return !path.empty() && path.front() == '/';
    // A "/" must follow the root, so "/mnt/data2" is not under "/mnt/data".
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

} // namespace

std::vector<std::string> MountPoints() {
    // The set puts "/" in from the start, drops duplicate mount points and keeps them sorted.
    std::set<std::string> points{"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> point >> type)) continue;
        point = Unescape(point);
        // The point is unescaped first, so the system-folder test sees the real path.
        if (IsPseudoFileSystem(type) || UnderSystemFolder(point)) continue;
        points.insert(point);
    }
    return {points.begin(), points.end()};
}

std::string DriveOf(const std::string& directory) {
    std::string best = "/";
    // The longest mount point holding the folder wins: with "/" and "/home" mounted, "/home/u"
    // gives "/home". Each call reads the mount table again.
    for (const std::string& point : MountPoints())
        if (IsUnder(directory, point) && point.size() > best.size()) best = point;
    return best;
}

} // namespace vcl
