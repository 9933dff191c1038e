/*
 * Exercises the registry API end to end against a text hive file that the HiveEnv fixture places
 * under its configuration folder. Keys are created or opened by path under kHkeyCurrentUser and
 * used through handles, which must be closed, and values are written and read back through those
 * handles. Most tests check the hive's exact text or read values back after reopening the key.
 * ScopedRegFault makes one file step fail with a chosen errno, so the tests can check which
 * registry error each step reports and that a failed write leaves the file as it was.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/registry.h"
#include "platform/registry_faults.h"
#include "tests/support/hive_env.h"

namespace {

using namespace std::string_literals;
using namespace platform;
using registry_test::HiveEnv;
using registry_test::ReadFile;
using registry_test::WriteFile;

class RegistryApi : public HiveEnv {
protected:
    // Wraps RegCreateKeyEx under kHkeyCurrentUser. EXPECT_EQ records a failure but lets the test
    // go on, so a failed create hands back kRegNoKey and later calls on it fail as bad handles.
    RegKey Create(const char* path, RegDisposition* disposition = nullptr) {
        RegKey key = kRegNoKey;
        EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, path, &key, disposition), kRegSuccess);
        return key;
    }
};

TEST_F(RegistryApi, HiveFileFollowsTheConfigurationFolder) {
    // A relative XDG_CONFIG_HOME is ignored and the path falls back to HOME/.config. The second
    // check runs only when HOME is set and absolute.
    EXPECT_EQ(RegHiveFilePath(), HiveFile().string());
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(RegHiveFilePath(), std::string(home) + "/.config/zorvane/registry-HKCU.txt");
    }
}

TEST_F(RegistryApi, CreateOpenAndDisposition) {
    RegKey key = kRegNoKey;
    // Opening a missing key reports kRegNotFound and, per the next check, writes no hive file.
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software\\Quillat", &key), kRegNotFound);
    EXPECT_FALSE(std::filesystem::exists(HiveFile())); // opening creates nothing

    RegDisposition disposition;
    const RegKey created = Create("Software\\Quillat", &disposition);
    EXPECT_EQ(disposition, RegDisposition::CreatedNewKey);
    // Creating a nested key also writes a section for its parent, and backslash separators are
    // stored as slashes after the header line.
    EXPECT_EQ(ReadFile(HiveFile()), "# zorvane registry hive 1\n[Software]\n[Software/Quillat]\n");
    // The path matches regardless of case, so this reaches the key made above and reports
    // OpenedExistingKey. All three handles are then closed one by one.
    const RegKey again = Create("software\\QUILLAT", &disposition);
    EXPECT_EQ(disposition, RegDisposition::OpenedExistingKey);
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software", &key), kRegSuccess);
    for (RegKey k : {created, again, key})
        EXPECT_EQ(RegCloseKey(k), kRegSuccess);
}

TEST_F(RegistryApi, BadArgumentsAndHandles) {
    RegKey key = kRegNoKey;
    // A leading separator, a trailing separator and an empty segment between two separators are
    // each rejected as bad path names.
    for (const char* path : {"\\Software", "Software\\", "a\\\\b"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, path, &key), kRegBadPathName);
    }
    // A single 256-character key name is rejected as too long.
    EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, std::string(256, 'k'), &key), kRegBadPathName);
    // A null output pointer is an invalid parameter, not a bad path.
    EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, "K", nullptr), kRegInvalidParameter);
    const RegKey open = Create("K");
    // The s suffix keeps the embedded NUL in the std::string, so the name reaches the API with it
    // and is refused.
    EXPECT_EQ(RegSetValueEx(open, "a\0b"s, kRegSz, "x"), kRegInvalidParameter);
    EXPECT_EQ(RegCloseKey(open), kRegSuccess);
    // A closed handle and one never issued both fail without touching the hive.
    for (RegKey stale : {open, RegKey(12345), kRegNoKey}) {
        EXPECT_EQ(RegSetValueEx(stale, "v", kRegSz, "x"), kRegInvalidHandle);
        EXPECT_EQ(RegQueryValueEx(stale, "v", nullptr, nullptr), kRegInvalidHandle);
        EXPECT_EQ(RegCloseKey(stale), kRegInvalidHandle);
    }
}

TEST_F(RegistryApi, ValuesKeepTypeAndBytesThroughTheFile) {
    // The cases cover embedded NULs, DWORD data that is not four bytes long, empty and 70000-byte
    // binary data, and quote, backslash and line-break bytes. They also use type numbers with no
    // named constant, up to 0xFFFFFFFF. Each must come back with the same type and bytes.
    const RegValue values[] = {
        {kRegSz, "a\0b\0"s}, {kRegExpandSz, "%x%"}, {kRegDword, "\1\2\3\4"},
        {kRegDword, "\1"},   {kRegBinary, ""},      {kRegBinary, std::string(70000, '\xA5')},
        {7, "\n\r\"\\"},     {kRegNone, ""},        {0xFFFFFFFF, "\0"s},
    };
    const RegKey key = Create("Software\\Types");
    for (size_t i = 0; i < std::size(values); ++i) {
        ASSERT_EQ(RegSetValueEx(key, "v" + std::to_string(i), values[i].type, values[i].data),
                  kRegSuccess);
    }
    RegCloseKey(key);
    // The values are read through a new handle after the first is closed, not through the handle
    // that wrote them.
    const RegKey reopened = Create("Software\\Types");
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        RegValue got;
        ASSERT_EQ(RegQueryValueEx(reopened, "v" + std::to_string(i), &got.type, &got.data),
                  kRegSuccess);
        EXPECT_EQ(got, values[i]);
    }
    // Both out pointers may be null to test only whether a value exists.
    EXPECT_EQ(RegQueryValueEx(reopened, "absent", nullptr, nullptr), kRegNotFound);
    RegCloseKey(reopened);
}

TEST_F(RegistryApi, ReplacingAValueKeepsTheOthers) {
    const RegKey key = Create("K");
    ASSERT_EQ(RegSetValueEx(key, "a", kRegSz, "1"), kRegSuccess);
    ASSERT_EQ(RegSetValueEx(key, "b", kRegSz, "2"), kRegSuccess);
    // Value names match regardless of case, so "A" replaces "a", type included, and leaves "b"
    // alone.
    ASSERT_EQ(RegSetValueEx(key, "A", kRegDword, "\5\0\0\0"s), kRegSuccess);
    RegValue a, b;
    ASSERT_EQ(RegQueryValueEx(key, "a", &a.type, &a.data), kRegSuccess);
    ASSERT_EQ(RegQueryValueEx(key, "b", &b.type, &b.data), kRegSuccess);
    EXPECT_EQ(a, (RegValue{kRegDword, "\5\0\0\0"s}));
    EXPECT_EQ(b, (RegValue{kRegSz, "2"}));
    RegCloseKey(key);
}

TEST_F(RegistryApi, ReadFailuresAreReportedNotTakenForAnEmptyHive) {
    // The hive is written by hand before any key is opened, so every call below has an existing
    // file to read.
    WriteFile(HiveFile(), "# zorvane registry hive 1\n[K]\n\"v\"=sz:\"kept\"\n");
    const RegKey key = Create("K");
    {
        // Each scoped fault fails one file step with one errno until the block ends. Here EACCES
        // when opening for reading becomes kRegAccessDenied for opening, creating, querying and
        // setting alike.
        registry_test::ScopedRegFault denied(RegFileStep::OpenForReading, EACCES);
        RegKey other = kRegNoKey;
        EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "K", &other), kRegAccessDenied);
        EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, "New", &other), kRegAccessDenied);
        // The failed open and the failed create leave the output handle at kRegNoKey.
        EXPECT_EQ(other, kRegNoKey);
        EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr), kRegAccessDenied);
        EXPECT_EQ(RegSetValueEx(key, "w", kRegSz, "x"), kRegAccessDenied);
    }
    {
        registry_test::ScopedRegFault broken(RegFileStep::Read, EIO);
        // EIO during the read becomes kRegReadFault rather than being treated as an empty hive
        // that a write could then overwrite.
        EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr), kRegReadFault);
        EXPECT_EQ(RegSetValueEx(key, "w", kRegSz, "x"), kRegReadFault);
    }
    {
        registry_test::ScopedRegFault full(RegFileStep::WriteTemporary, ENOSPC);
        // ENOSPC while writing the temporary file maps to kRegDiskFull, and EWOULDBLOCK on the
        // lock maps to kRegLockTimeout.
        EXPECT_EQ(RegSetValueEx(key, "w", kRegSz, "x"), kRegDiskFull);
    }
    {
        registry_test::ScopedRegFault busy(RegFileStep::TakeLock, EWOULDBLOCK);
        EXPECT_EQ(RegSetValueEx(key, "w", kRegSz, "x"), kRegLockTimeout);
    }
    // After all four failures the hive text is unchanged and no .tmp file is left behind.
    EXPECT_EQ(ReadFile(HiveFile()), "# zorvane registry hive 1\n[K]\n\"v\"=sz:\"kept\"\n");
    EXPECT_FALSE(std::filesystem::exists(HiveFile().string() + ".tmp"));
    RegCloseKey(key);
}

TEST_F(RegistryApi, WriteRecreatesAKeyTheFileLost) {
    const RegKey key = Create("Software\\Quillat");
    // The handle outlives its file. The write recreates the key's section and the value then reads
    // back.
    std::filesystem::remove(HiveFile()); // removed by hand while the program runs
    EXPECT_EQ(RegSetValueEx(key, "x", kRegDword, "\1\0\0\0"s), kRegSuccess);
    RegValue got;
    EXPECT_EQ(RegQueryValueEx(key, "x", &got.type, &got.data), kRegSuccess);
    EXPECT_EQ(got.data, "\1\0\0\0"s);
    RegCloseKey(key);
}

TEST_F(RegistryApi, UnwritableFolderFailsWithoutTouchingTheConfiguration) {
    WriteFile(ConfigHome() / "file", "x");
    // XDG_CONFIG_HOME now names a regular file, so the hive folder cannot be made there. The
    // create must fail, leave the handle at kRegNoKey and keep the file's content.
    setenv("XDG_CONFIG_HOME", (ConfigHome() / "file").c_str(), 1);
    RegKey key = kRegNoKey;
    EXPECT_NE(RegCreateKeyEx(kHkeyCurrentUser, "K", &key), kRegSuccess);
    EXPECT_EQ(key, kRegNoKey);
    EXPECT_EQ(ReadFile(ConfigHome() / "file"), "x");
}

} // namespace
