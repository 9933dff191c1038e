// The current user's registry: keys holding typed values, kept in one text file per hive under
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), as
// zorvane/registry-HKCU.txt. The file's format is in registry_hive.h.
//
// Nothing is cached: every call reads the file, so two running copies of the program see each
// other's writes. Every change takes an exclusive lock on zorvane/registry-HKCU.lock, re-reads the
// file, applies the change and replaces the file atomically (temporary file, fsync, rename, fsync
// of the folder): concurrent writers lose no value, and a crash at any moment leaves either the old
// file or the new one. When the hive file is a symbolic link, the file it leads to is read and
// replaced and the link stays.
//
// What the world may do to the file:
// - Damaged lines (a hand edit, a cut-off disk): only they are lost. Every well-formed key and
//   value is kept, the damaged file is kept beside it with a timestamp suffix (never deleted),
//   and the file is rewritten with what was salvaged.
// - Unreadable (no permission, an I/O error, a folder or anything else than a plain file in its
//   place): the call fails with the error's code and the file is left exactly as it is. Only a
//   file that does not exist counts as empty.
// - A lock held for long (another copy stopped or hanging): a change gives up after
//   kRegLockWaitMilliseconds with kRegLockTimeout; a read never waits.
//
// Calls return a result code: kRegSuccess or a system error code. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry_hive.h"

namespace platform {

// A key handle. The predefined root below is always open; others come from RegCreateKeyEx or
// RegOpenKeyEx and are released with RegCloseKey.
using RegKey = uint32_t;
inline constexpr RegKey kRegNoKey = 0;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001;

// Result codes, numbered as the system error codes that the run-time texts know.
enum RegResult : long {
    kRegSuccess = 0,
    kRegNotFound = 2,      // no such key or value
    kRegAccessDenied = 5,  // the hive folder or file cannot be written
    kRegInvalidHandle = 6, // not an open key
    kRegWriteFault = 29,   // the file could not be written for another reason
    kRegReadFault = 30,    // the file could not be read for another reason
    kRegInvalidParameter = 87,
    kRegDiskFull = 112,
    kRegBadPathName = 161,    // an empty, too long or otherwise invalid key path part
    kRegLockTimeout = 1460,   // another process held the lock longer than a change waits
    kRegQuotaExceeded = 1816, // the value or the whole hive would pass its size limit
};

// How long a change waits for another process to let go of the hive's lock, in milliseconds. A
// write takes a few milliseconds; the wait runs on the GUI thread, so it stays short.
inline constexpr int kRegLockWaitMilliseconds = 2000;

enum class RegDisposition { CreatedNewKey, OpenedExistingKey };

// Opens the key `subKey` (parts separated by "\") below `parent`, creating it and any missing
// parents when absent. An empty `subKey` opens `parent` itself again.
long RegCreateKeyEx(RegKey parent, std::string_view subKey, RegKey* result,
                    RegDisposition* disposition = nullptr);
// Opens an existing key; kRegNotFound when it is absent. Creates nothing.
long RegOpenKeyEx(RegKey parent, std::string_view subKey, RegKey* result);
// The type and bytes of the value `name` (empty: the key's default value); kRegNotFound when
// the key has no such value. `type` and `data` may be null.
long RegQueryValueEx(RegKey key, std::string_view name, uint32_t* type, std::string* data);
// Stores the value, replacing any earlier one of that name. The key is recreated when the hive
// file lost it meanwhile (removed by hand or set aside as corrupt), so no write is lost.
long RegSetValueEx(RegKey key, std::string_view name, uint32_t type, std::string_view data);
// Releases a handle. Closing the predefined root does nothing.
long RegCloseKey(RegKey key);

// The hive file and its lock file, from the environment at the time of the call.
std::string RegHiveFilePath();
std::string RegHiveLockPath();

} // namespace platform
