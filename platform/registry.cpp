#include "platform/registry.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/registry_file.h"

namespace platform {

namespace {

using hive_file::LoadStatus;

constexpr const char* kHiveFileName = "registry-HKCU.txt";
constexpr const char* kLockFileName = "registry-HKCU.lock";
constexpr auto kLockWait = std::chrono::milliseconds(kRegLockWaitMilliseconds);

// `otherwise` is the code of an error that has none of its own: a read or a write fault.
long ResultFromErrno(int error, long otherwise) {
    switch (error) {
    case 0:
        return kRegSuccess;
    case ENOENT:
    case ENOTDIR:
        return kRegNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kRegAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kRegDiskFull;
    case ETIMEDOUT:
        return kRegLockTimeout;
    default:
        return otherwise;
    }
}

// The file reads and writes work on: the hive file, or the target of a link in its place.
long HiveTarget(std::string& target, long otherwise) {
    const std::string file = RegHiveFilePath();
    if (file.empty()) return kRegAccessDenied;
    return ResultFromErrno(hive_file::ResolveLinks(file, target), otherwise);
}

// Keeps a damaged file aside and writes what was salvaged from it in its place, under the lock.
// The salvage is written even when the caller changes nothing, as the file must parse again.
long Repair(const std::string& file, const RegHive& salvaged) {
    if (const int error = hive_file::SetAside(file)) return ResultFromErrno(error, kRegWriteFault);
    return ResultFromErrno(hive_file::ReplaceFile(file, SerializeHive(salvaged)), kRegWriteFault);
}

// Applies `change` to the hive under the lock. `change` returns a result code and sets
// `changed` when the file must be rewritten. A file that cannot be read is left alone and fails
// the call; a damaged one is kept aside and everything well-formed in it carries on.
long ModifyHive(const std::function<long(RegHive&, bool& changed)>& change) {
    const std::string folder = hive_file::HiveFolder();
    if (folder.empty()) return kRegAccessDenied;
    if (const int error = hive_file::MakeFolders(folder)) {
        return ResultFromErrno(error, kRegWriteFault);
    }
    const hive_file::HiveLock lock(RegHiveLockPath(), kLockWait);
    if (lock.Error()) return ResultFromErrno(lock.Error(), kRegWriteFault);
    std::string file;
    if (const long r = HiveTarget(file, kRegWriteFault)) return r;
    hive_file::LoadedHive loaded = hive_file::Load(file);
    if (loaded.status == LoadStatus::Failed) return ResultFromErrno(loaded.error, kRegReadFault);
    if (loaded.status == LoadStatus::Damaged) {
        if (const int error = hive_file::SetAside(file)) {
            return ResultFromErrno(error, kRegWriteFault);
        }
    }
    bool changed = false;
    const long result = change(loaded.hive, changed);
    if (result != kRegSuccess) return result;
    // A damaged file set aside is replaced by its salvage even when nothing else changed.
    if (!changed && loaded.status != LoadStatus::Damaged) return result;
    const std::string text = SerializeHive(loaded.hive);
    if (text.size() > kRegMaxHiveFileBytes) return kRegQuotaExceeded;
    return ResultFromErrno(hive_file::ReplaceFile(file, text), kRegWriteFault);
}

// The hive for reading, or the code of the error that kept it from being read. A damaged file
// is repaired when the lock is free at once, after checking again that a writer has not just
// replaced it; a read never waits for the lock, as the window would wait with it.
long ReadHive(RegHive& hive) {
    hive = RegHive{};
    if (hive_file::HiveFolder().empty()) return kRegSuccess; // nowhere to keep one: empty
    std::string file;
    if (const long r = HiveTarget(file, kRegReadFault)) return r;
    hive_file::LoadedHive loaded = hive_file::Load(file);
    if (loaded.status == LoadStatus::Damaged) {
        const hive_file::HiveLock lock(RegHiveLockPath(), std::chrono::milliseconds(0));
        if (!lock.Error()) {
            loaded = hive_file::Load(file);
            if (loaded.status == LoadStatus::Damaged) Repair(file, loaded.hive);
        }
    }
    if (loaded.status == LoadStatus::Failed) return ResultFromErrno(loaded.error, kRegReadFault);
    hive = std::move(loaded.hive);
    return kRegSuccess;
}

// ---- Handles ----

std::mutex gHandlesMutex;
std::map<RegKey, std::string> gOpenKeys; // handle to the key's path in the hive
RegKey gNextHandle = 1;

std::optional<std::string> KeyPathOf(RegKey key) {
    if (key == kHkeyCurrentUser) return std::string();
    std::lock_guard guard(gHandlesMutex);
    const auto it = gOpenKeys.find(key);
    if (it == gOpenKeys.end()) return std::nullopt;
    return it->second;
}

RegKey NewHandle(std::string path) {
    std::lock_guard guard(gHandlesMutex);
    while (gNextHandle == kRegNoKey || gNextHandle == kHkeyCurrentUser ||
           gOpenKeys.contains(gNextHandle)) {
        ++gNextHandle;
    }
    const RegKey handle = gNextHandle++;
    gOpenKeys.emplace(handle, std::move(path));
    return handle;
}

// The full path of `subKey` below `parent`, or a result code.
long ResolveSubKey(RegKey parent, std::string_view subKey, std::string& path) {
    const auto parentPath = KeyPathOf(parent);
    if (!parentPath) return kRegInvalidHandle;
    path = *parentPath;
    if (subKey.empty()) return kRegSuccess;
    size_t depth = 0;
    for (size_t start = 0;;) {
        const size_t end = subKey.find('\\', start);
        const auto part = subKey.substr(start, end - start);
        if (!IsValidKeyPart(part) || ++depth > kRegMaxKeyDepth) return kRegBadPathName;
        if (!path.empty()) path += '\\';
        path += part;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return kRegSuccess;
}

bool KeyExists(const RegHive& hive, const std::string& path) {
    return path.empty() || hive.keys.contains(path);
}

} // namespace

std::string RegHiveFilePath() {
    const std::string folder = hive_file::HiveFolder();
    return folder.empty() ? std::string() : folder + "/" + kHiveFileName;
}

std::string RegHiveLockPath() {
    const std::string folder = hive_file::HiveFolder();
    return folder.empty() ? std::string() : folder + "/" + kLockFileName;
}

long RegCreateKeyEx(RegKey parent, std::string_view subKey, RegKey* result,
                    RegDisposition* disposition) {
    if (!result) return kRegInvalidParameter;
    *result = kRegNoKey;
    std::string path;
    if (const long r = ResolveSubKey(parent, subKey, path)) return r;
    bool created = false;
    RegHive hive;
    if (const long r = ReadHive(hive)) return r;
    // Most opens find the key; only a missing key needs the lock and a write.
    if (!KeyExists(hive, path)) {
        const long r = ModifyHive([&](RegHive& hive, bool& changed) {
            created = changed = !path.empty() && EnsureKeyPath(hive, path);
            return kRegSuccess;
        });
        if (r != kRegSuccess) return r;
    }
    if (disposition) {
        *disposition = created ? RegDisposition::CreatedNewKey : RegDisposition::OpenedExistingKey;
    }
    *result = NewHandle(std::move(path));
    return kRegSuccess;
}

long RegOpenKeyEx(RegKey parent, std::string_view subKey, RegKey* result) {
    if (!result) return kRegInvalidParameter;
    *result = kRegNoKey;
    std::string path;
    if (const long r = ResolveSubKey(parent, subKey, path)) return r;
    RegHive hive;
    if (const long r = ReadHive(hive)) return r;
    if (!KeyExists(hive, path)) return kRegNotFound;
    *result = NewHandle(std::move(path));
    return kRegSuccess;
}

long RegQueryValueEx(RegKey key, std::string_view name, uint32_t* type, std::string* data) {
    const auto path = KeyPathOf(key);
    if (!path) return kRegInvalidHandle;
    RegHive hive;
    if (const long r = ReadHive(hive)) return r;
    const auto keyIt = hive.keys.find(*path);
    if (keyIt == hive.keys.end()) return kRegNotFound;
    const auto valueIt = keyIt->second.find(std::string(name));
    if (valueIt == keyIt->second.end()) return kRegNotFound;
    if (type) *type = valueIt->second.type;
    if (data) *data = valueIt->second.data;
    return kRegSuccess;
}

long RegSetValueEx(RegKey key, std::string_view name, uint32_t type, std::string_view data) {
    const auto path = KeyPathOf(key);
    if (!path) return kRegInvalidHandle;
    if (name.size() > kRegMaxValueNameBytes || name.find('\0') != std::string_view::npos) {
        return kRegInvalidParameter;
    }
    if (data.size() > kRegMaxValueDataBytes) return kRegQuotaExceeded;
    return ModifyHive([&](RegHive& hive, bool& changed) {
        EnsureKeyPath(hive, *path);
        RegValue wanted{type, std::string(data)};
        auto [it, added] = hive.keys[*path].try_emplace(std::string(name), wanted);
        changed = added || !(it->second == wanted);
        it->second = std::move(wanted);
        return kRegSuccess;
    });
}

long RegCloseKey(RegKey key) {
    if (key == kHkeyCurrentUser) return kRegSuccess;
    std::lock_guard guard(gHandlesMutex);
    return gOpenKeys.erase(key) ? kRegSuccess : kRegInvalidHandle;
}

} // namespace platform
