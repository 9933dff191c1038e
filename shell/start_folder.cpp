#include "shell/start_folder.h"

#include "vcl/file_listing.h"
#include "vcl/sysutils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr int kPathNotFound = 3; // the system's code for an empty or unusable path

// The folder holding a file: its path up to the last "/", the working directory for a bare
// name, the root for a file directly under it.
std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

void EnterStartFolder(const std::string& path) {
    if (path.empty()) throw vcl::EInOutError(kPathNotFound);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw vcl::EInOutError(vcl::SystemErrorFromErrno(errno));
    const std::string folder = S_ISDIR(info.st_mode) ? path : FolderOf(path);
    // Listed first, so that a folder that can be entered but not read leaves the start as it is.
    DIR* listing = opendir(folder.c_str());
    if (!listing) throw vcl::EInOutError(vcl::SystemErrorFromErrno(errno));
    closedir(listing);
    vcl::EnterDirectory(folder);
}
