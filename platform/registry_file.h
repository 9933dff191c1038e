// The hive file on disk, for the registry only: where it lives, reading it, keeping a damaged one
// aside, replacing it atomically, and the lock every change holds. Functions return 0 or an errno
// value; the registry turns those into its result codes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/registry_hive.h"

namespace platform::hive_file {

// The folder holding the hive and its lock: zorvane/ under $XDG_CONFIG_HOME, else ~/.config;
// empty when no absolute configuration folder is known.
std::string HiveFolder();

// Creates the folder and its missing parents, private to the user.
int MakeFolders(const std::string& folder);

// The file that reading and replacing work on: `path` with every symbolic link in its last part
// followed, so that a write goes through a link to its target and the link stays. A link to a
// file that does not exist yet gives that file's path.
int ResolveLinks(const std::string& path, std::string& target);

enum class LoadStatus {
    Loaded,  // read and well-formed
    Missing, // no such file (or a file where a folder of its path belongs): a first run
    Damaged, // read, but some lines did not parse; `hive` holds every line that did
    Failed,  // could not be read (`error`): nothing is known about its contents
};

struct LoadedHive {
    LoadStatus status = LoadStatus::Missing;
    RegHive hive;
    int error = 0;
};

// Reads the hive file. Only a plain file is read; anything else in its place (a folder, a pipe,
// a device) fails with EISDIR or EINVAL and is left alone.
LoadedHive Load(const std::string& file);

// Keeps the file's present contents beside it under a new name with a timestamp, never replacing
// an earlier one. The file itself stays until the caller replaces it.
int SetAside(const std::string& file);

// Replaces the file with `text` so that a crash leaves the old file or the new one.
int ReplaceFile(const std::string& file, std::string_view text);

// An exclusive lock on the lock file, held while the object lives. Waits at most `wait` for a
// holder to let go, then gives up with ETIMEDOUT; the lock file needs to be readable only.
class HiveLock {
public:
    HiveLock(const std::string& lockFile, std::chrono::milliseconds wait);
    ~HiveLock();
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform::hive_file
