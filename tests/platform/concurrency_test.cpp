// Two running copies of the program share the hive file: concurrent writers must lose no value,
// and a writer killed at any moment must leave a file that reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/registry_faults.h"
#include "platform/registry_hive.h"
#include "tests/support/hive_env.h"

namespace {

using namespace platform;
using registry_test::HiveEnv;

class SharedHive : public HiveEnv {};

constexpr const char* kKeyPath = "Software\\Quillat";

std::string ValueBytes(int n) {
    return "value " + std::to_string(n);
}

// In a child process: waits for the start signal, then writes `count` values named
// prefix0, prefix1, ... and returns 0 when every write succeeded.
int WriteMany(int startPipe, const std::string& prefix, int count) {
    char go;
    if (read(startPipe, &go, 1) < 0) return 2;
    RegKey key = kRegNoKey;
    if (RegCreateKeyEx(kHkeyCurrentUser, kKeyPath, &key) != kRegSuccess) return 3;
    for (int i = 0; i < count; ++i) {
        if (RegSetValueEx(key, prefix + std::to_string(i), kRegSz, ValueBytes(i)) != kRegSuccess) {
            return 4;
        }
        // Both also write one shared value: the last save wins, and it is one of theirs.
        if (RegSetValueEx(key, "shared", kRegSz, prefix) != kRegSuccess) return 5;
    }
    RegCloseKey(key);
    return 0;
}

TEST_F(SharedHive, TwoWritersAtOnceLoseNothing) {
    constexpr int kWrites = 50;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"a", "b"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[1]);
            _exit(WriteMany(pipeFds[0], prefix, kWrites));
        }
        children.push_back(pid);
    }
    close(pipeFds[0]);
    close(pipeFds[1]); // both start now
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    RegKey key = kRegNoKey;
    ASSERT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kKeyPath, &key), kRegSuccess);
    int missing = 0;
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::string data;
            const bool found =
                RegQueryValueEx(key, prefix + std::to_string(i), nullptr, &data) == kRegSuccess;
            missing += !(found && data == ValueBytes(i));
        }
    }
    EXPECT_EQ(missing, 0);
    std::string shared;
    EXPECT_EQ(RegQueryValueEx(key, "shared", nullptr, &shared), kRegSuccess);
    EXPECT_TRUE(shared == "a" || shared == "b") << shared;
    RegCloseKey(key);
    EXPECT_TRUE(SetAsideFiles().empty());
}

// A writer killed between any two steps of a write leaves the old file or the new one, whole;
// the next writer takes over the temporary file it left. Each kill lands at a chosen step, so
// every step is reached on every run, however fast or slow the machine.
TEST_F(SharedHive, WriterKilledAtEveryStepLeavesAReadableHive) {
    using Step = RegFileStep;
    struct Case {
        const char* label;
        Step step;
        int occurrence;
        bool damaged;  // the file holds a damaged line before the write
        bool replaced; // the new value is in the file after the kill
    };
    const Case cases[] = {
        {"opening the lock", Step::OpenLock, 1, false, false},
        {"taking the lock", Step::TakeLock, 1, false, false},
        {"opening the file", Step::OpenForReading, 1, false, false},
        {"reading the file", Step::Read, 1, false, false},
        {"creating the temporary file", Step::OpenTemporary, 1, false, false},
        {"temporary file empty", Step::WriteTemporary, 1, false, false},
        {"temporary file half written", Step::WriteTemporary, 2, false, false},
        {"before the sync", Step::SyncTemporary, 1, false, false},
        {"before closing", Step::CloseTemporary, 1, false, false},
        {"before the rename", Step::Rename, 1, false, false},
        {"after the rename", Step::SyncFolder, 1, false, true},
        {"damaged, before setting it aside", Step::SetAside, 1, true, false},
        {"damaged, set aside, salvage not written", Step::OpenTemporary, 1, true, false},
        // The first folder sync is the set-aside copy's.
        {"damaged, after the rename", Step::SyncFolder, 2, true, true},
    };
    // A large value makes the halves of the temporary file differ from any whole file.
    const std::string ballast(kRegMaxValueDataBytes, 'Z');
    const auto temp = std::filesystem::path(HiveFile().string() + ".tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(HiveFolder());
        Store(kKeyPath, "ballast", kRegSz, ballast);
        Store(kKeyPath, "n", kRegDword, "old!");
        RegKey key = kRegNoKey;
        ASSERT_EQ(RegCreateKeyEx(kHkeyCurrentUser, kKeyPath, &key), kRegSuccess);
        if (c.damaged) { // after the open, which would have repaired it
            registry_test::WriteFile(HiveFile(),
                                     registry_test::ReadFile(HiveFile()) + "damaged line\n");
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            registry_test::ScopedRegFault kill(c.step, registry_test::kKillAtStep, c.occurrence);
            RegSetValueEx(key, "n", kRegDword, "new!");
            _exit(0); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step not reached";

        // Read as the next start of the program would, then written by it.
        RegValue n;
        ASSERT_EQ(RegQueryValueEx(key, "n", &n.type, &n.data), kRegSuccess);
        EXPECT_EQ(n.data, c.replaced ? "new!" : "old!");
        RegValue kept;
        ASSERT_EQ(RegQueryValueEx(key, "ballast", &kept.type, &kept.data), kRegSuccess);
        EXPECT_EQ(kept.data, ballast);
        ASSERT_EQ(RegSetValueEx(key, "after", kRegSz, c.label), kRegSuccess);
        RegCloseKey(key);
        EXPECT_FALSE(std::filesystem::exists(temp));
        const auto hive = ParseHive(registry_test::ReadFile(HiveFile()));
        ASSERT_TRUE(hive);
        EXPECT_EQ(hive->keys.at(kKeyPath).at("ballast").data, ballast);
        EXPECT_EQ(SetAsideFiles().empty(), !c.damaged);
    }
}

// The same through real kills from outside, at whatever moment they land: a slower or faster
// machine only changes which steps they hit.
TEST_F(SharedHive, WriterKilledFromOutsideLeavesAReadableHive) {
    constexpr int kRounds = 12;
    const std::string ballast(kRegMaxValueDataBytes, 'Z');
    Store(kKeyPath, "ballast", kRegSz, ballast);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(started[0]);
            RegKey key = kRegNoKey;
            RegCreateKeyEx(kHkeyCurrentUser, kKeyPath, &key);
            for (int i = 0;; ++i) {
                RegSetValueEx(key, "n", kRegDword, std::string(4, char(i)));
                if (i == 0 && write(started[1], "1", 1) < 0) _exit(1);
            }
        }
        close(started[1]);
        char byte;
        ASSERT_EQ(read(started[0], &byte, 1), 1); // one write finished
        close(started[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        const auto hive = ParseHive(registry_test::ReadFile(HiveFile()));
        ASSERT_TRUE(hive);
        const auto& values = hive->keys.at(kKeyPath);
        EXPECT_EQ(values.at("ballast").data, ballast);
        EXPECT_EQ(values.at("n").type, kRegDword);
        RegKey key = kRegNoKey;
        ASSERT_EQ(RegCreateKeyEx(kHkeyCurrentUser, kKeyPath, &key), kRegSuccess);
        ASSERT_EQ(RegSetValueEx(key, "after", kRegSz, std::to_string(round)), kRegSuccess);
        RegCloseKey(key);
    }
    EXPECT_TRUE(SetAsideFiles().empty());
}

} // namespace
