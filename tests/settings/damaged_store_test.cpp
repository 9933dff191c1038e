// The settings store against what the world does to its file: a damaged line, a folder or a pipe
// in its place, a file that cannot be read, a link, a lock held by a process that has stopped.
// Nothing well-formed may be lost, and no call may hang.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/registry_faults.h"
#include "platform/registry_hive.h"
#include "settings/settings_store.h"
#include "tests/support/hive_env.h"
#include "vcl/sysutils.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using registry_test::ReadFile;
using registry_test::WriteFile;
using Clock = std::chrono::steady_clock;

// A settings file as a run of the program leaves it.
const std::string kSignature = "# zorvane registry hive 1\n";
const std::string kKeys = "[Software]\n[Software/Quillat]\n";
const std::string kValues = "\"DIR1\"=sz:\"/home/u/写真\"\n"
                            "\"DIR2\"=sz:\"/mnt/old\"\n"
                            "\"filter\"=dword:00000004\n"
                            "\"x\"=dword:00000064\n"
                            "\"y\"=dword:00000032\n";
const std::string kGoodFile = kSignature + kKeys + kValues;

// The message of the vcl::Exception `action` raises, or "(no failure)".
std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const vcl::Exception& e) {
        return e.Message();
    }
    return "(no failure)";
}

class DamagedStore : public registry_test::HiveEnv {
protected:
    // Every value of kGoodFile reads back as written.
    void ExpectGoodValuesKept() {
        bool completed = false;
        std::vector<std::string> captions;
        settings::WindowPosition at;
        int filter = -1;
        completed = settings::ReadAtStartup([&](settings::SettingsKey& key) {
            for (int slot = 1; slot <= settings::kDirectorySlots; ++slot)
                captions.push_back(key.ReadDirectory(slot));
            at = key.ReadPosition();
            filter = key.ReadFilter();
        });
        EXPECT_TRUE(completed);
        EXPECT_EQ(captions[0], "/home/u/写真");
        EXPECT_EQ(captions[1], "/mnt/old");
        EXPECT_EQ(at.left, 100);
        EXPECT_EQ(at.top, 50);
        EXPECT_EQ(filter, 4);
    }
    // The hive file, whole and well-formed.
    platform::RegValueMap StoredValues(const fs::path& file) {
        const auto hive = platform::ParseHive(ReadFile(file));
        if (!hive) {
            ADD_FAILURE() << "not a well-formed hive: " << file;
            return {};
        }
        return hive->keys.at("Software\\Quillat");
    }
};

TEST_F(DamagedStore, ADamagedLineCostsOnlyItself) {
    struct Case {
        const char* label;
        std::string text;
        bool goodValuesKept;
    };
    const Case cases[] = {
        {"a value that does not parse", kSignature + kKeys + "\"spin\"=dword:zz\n" + kValues, true},
        {"a line of binary garbage", kSignature + kKeys + kValues + "\x89PNG\0\x1a\n"s, true},
        {"cut in the middle of the last line", kGoodFile + "\"DIR4\"=sz:\"/cu", true},
        {"no signature", kKeys + kValues, true},
        {"a damaged key with a value of its own",
         kGoodFile + "[Software/Other\n\"lost\"=sz:\"x\"\n", true},
        {"a name given twice keeps its first value", kGoodFile + "\"DIR1\"=sz:\"/second\"\n", true},
        {"nothing parses", "\x89PNG\r\n\x1a\n", false},
        {"an empty file", "", false},
    };
    // The first access either reads or writes; both keep everything well-formed.
    for (const bool writeFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (writeFirst ? ", written first" : ", read first"));
            fs::remove_all(HiveFolder());
            WriteFile(HiveFile(), c.text);
            if (writeFirst) {
                EXPECT_EQ(settings::SaveDirectory(3, "/new"), "/new");
            } else if (c.goodValuesKept) {
                ExpectGoodValuesKept();
            } else {
                EXPECT_EQ(settings::LoadDirectory(1), ""); // as on a first run
            }
            // The original is kept beside the file, byte for byte, and the file parses again.
            const auto aside = SetAsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ReadFile(aside[0]), c.text);
            const platform::RegValueMap stored = StoredValues(HiveFile());
            EXPECT_EQ(stored.contains("DIR1"), c.goodValuesKept);
            EXPECT_FALSE(stored.contains("lost"));
            if (c.goodValuesKept) {
                ExpectGoodValuesKept();
                EXPECT_EQ(settings::LoadDirectory(1), "/home/u/写真");
            }
            EXPECT_EQ(settings::SaveDirectory(4, "/later"), "/later");
            EXPECT_EQ(SetAsideFiles().size(), 1u); // repaired once
        }
    }
}

TEST_F(DamagedStore, EachDamagedFileIsKeptApartEvenWithinOneSecond) {
    WriteFile(HiveFile(), "first");
    settings::LoadDirectory(1);
    WriteFile(HiveFile(), "second");
    settings::LoadDirectory(1);
    std::set<std::string> kept;
    for (const auto& file : SetAsideFiles())
        kept.insert(ReadFile(file));
    EXPECT_EQ(kept, (std::set<std::string>{"first", "second"}));
}

// Something in the file's place that cannot be read fails every call with the store's failure
// text and stays exactly as it is: not set aside, not replaced, not read as empty.
TEST_F(DamagedStore, WhatCannotBeReadFailsTheCallAndStaysUntouched) {
    using Step = platform::RegFileStep;
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> place;
        std::optional<std::pair<Step, int>> fault; // through the fault seam
    };
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& file) { WriteFile(file / "inside", "mine"); },
         std::nullopt},
        // Opening a pipe for reading waits for a writer: the call must not.
        {"a pipe in its place", [](const fs::path& file) { mkfifo(file.c_str(), 0600); },
         std::nullopt},
        {"no permission to read", [](const fs::path& file) { WriteFile(file, kGoodFile); },
         std::pair{Step::OpenForReading, EACCES}},
        {"an I/O error while reading", [](const fs::path& file) { WriteFile(file, kGoodFile); },
         std::pair{Step::Read, EIO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(HiveFolder());
        fs::create_directories(HiveFolder());
        c.place(HiveFile());
        const auto before = fs::symlink_status(HiveFile()).type();
        std::optional<registry_test::ScopedRegFault> fault;
        if (c.fault) fault.emplace(c.fault->first, c.fault->second);

        const auto start = Clock::now();
        EXPECT_EQ(FailureOf([] { settings::LoadDirectory(1); }), "'DIR1' の読み込みに失敗しました");
        EXPECT_EQ(FailureOf([] { settings::SaveDirectory(3, "/new"); }),
                  "'DIR3' の設定に失敗しました");
        EXPECT_EQ(FailureOf([] {
                      settings::SaveSettings({1, 2, true, true, 3, 4});
                  }),
                  "'filter' の設定に失敗しました");
        // The start-up reads end at the first, silently, leaving the captions as they were.
        int captionsRead = 0;
        EXPECT_FALSE(settings::ReadAtStartup([&](settings::SettingsKey& key) {
            key.ReadDirectory(1);
            ++captionsRead;
        }));
        EXPECT_EQ(captionsRead, 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));

        fault.reset();
        EXPECT_EQ(fs::symlink_status(HiveFile()).type(), before);
        if (before == fs::file_type::directory) {
            EXPECT_EQ(ReadFile(HiveFile() / "inside"), "mine");
        } else if (before == fs::file_type::regular) {
            EXPECT_EQ(ReadFile(HiveFile()), kGoodFile);
        }
        EXPECT_TRUE(SetAsideFiles().empty());
        EXPECT_FALSE(fs::exists(HiveFile().string() + ".tmp"));
    }
}

// A settings file kept elsewhere (with the user's other dotfiles) and linked into place: writes
// go to the file the link leads to, and the link stays a link.
TEST_F(DamagedStore, WritesGoThroughALinkToItsTarget) {
    struct Case {
        const char* label;
        std::optional<std::string> target; // the linked file's text, or absent
        bool twoLinks;
        size_t setAside; // beside the target
    };
    const Case cases[] = {
        {"a link to a settings file", kGoodFile, false, 0},
        {"a link to a link to a settings file", kGoodFile, true, 0},
        {"a link to a file not made yet", std::nullopt, false, 0},
        {"a link to a damaged settings file", kGoodFile + "damaged\n", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(HiveFolder());
        fs::remove_all(ConfigHome() / "dotfiles");
        fs::create_directories(HiveFolder());
        fs::create_directories(ConfigHome() / "dotfiles");
        const fs::path target = ConfigHome() / "dotfiles" / "zorvane-settings.txt";
        if (c.target) WriteFile(target, *c.target);
        if (c.twoLinks) {
            fs::create_symlink("zorvane-settings.txt", ConfigHome() / "dotfiles" / "link");
            fs::create_symlink("../dotfiles/link", HiveFile());
        } else {
            fs::create_symlink("../dotfiles/zorvane-settings.txt", HiveFile());
        }

        EXPECT_EQ(settings::SaveDirectory(3, "/new"), "/new");
        EXPECT_TRUE(fs::is_symlink(HiveFile()));
        const platform::RegValueMap stored = StoredValues(target);
        EXPECT_EQ(stored.at("DIR3").data, "/new");
        EXPECT_EQ(stored.contains("DIR1"), c.target.has_value());
        for (const auto& entry : fs::directory_iterator(HiveFolder())) {
            const std::string name = entry.path().filename();
            EXPECT_TRUE(name == "registry-HKCU.txt" || name == "registry-HKCU.lock") << name;
        }
        // A damaged target is kept beside the target, not beside the link.
        size_t aside = 0;
        for (const auto& entry : fs::directory_iterator(ConfigHome() / "dotfiles")) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                ++aside;
                EXPECT_EQ(ReadFile(entry.path()), *c.target);
            }
        }
        EXPECT_EQ(aside, c.setAside);
    }
}

// Another copy of the program holds the lock and has stopped (suspended in a terminal, or
// stuck on a dead network drive): a write gives up after a short wait with its failure text,
// reads do not wait at all, and nothing changes on disk.
TEST_F(DamagedStore, ALockHeldByAStoppedProcessNeverHangsACall) {
    WriteFile(HiveFile(), kGoodFile + "damaged\n");
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(platform::RegHiveLockPath().c_str(), O_RDONLY | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(locked[1], "1", 1) != 1) _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    close(locked[1]);
    char byte;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    close(locked[0]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    const auto wait = std::chrono::milliseconds(platform::kRegLockWaitMilliseconds);
    auto start = Clock::now();
    EXPECT_EQ(FailureOf([] { settings::SaveDirectory(3, "/new"); }), "'DIR3' の設定に失敗しました");
    const auto writeTook = Clock::now() - start;
    EXPECT_GE(writeTook, wait);
    EXPECT_LT(writeTook, wait + std::chrono::seconds(2));
    start = Clock::now();
    ExpectGoodValuesKept(); // the damaged file is read, but not repaired without the lock
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ReadFile(HiveFile()), kGoodFile + "damaged\n");
    EXPECT_TRUE(SetAsideFiles().empty());

    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(settings::SaveDirectory(3, "/new"), "/new");
    ExpectGoodValuesKept();
    EXPECT_EQ(SetAsideFiles().size(), 1u);
}

// ---- As an unprivileged user, where permissions hold ----

// Runs the store probe as a user the file permissions apply to: this user when it is not root,
// else "nobody" through setpriv. Returns its output, or nothing when it cannot be run.
class UnprivilegedStore : public DamagedStore {
protected:
    void SetUp() override {
        DamagedStore::SetUp();
        asRoot_ = geteuid() == 0;
        if (!asRoot_) return;
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        if (!nobody || !nogroup || access(kSetpriv, X_OK) != 0) {
            GTEST_SKIP() << "no setpriv or no user nobody to run as";
        }
        uid_ = nobody->pw_uid;
        gid_ = nogroup->gr_gid;
        fs::permissions(ConfigHome(), fs::perms(0755));
        fs::create_directories(HiveFolder());
        GiveToProbe(HiveFolder());
        // A copy where the other user can reach it, wherever the build tree lies (the probe
        // needs only system libraries).
        probe_ = ConfigHome() / "store_probe";
        fs::copy_file(ZORVANE_STORE_PROBE, probe_);
        fs::permissions(probe_, fs::perms(0755));
    }

    // Makes the probe's user the owner, as the user's own files are.
    void GiveToProbe(const fs::path& path) {
        if (asRoot_) {
            ASSERT_EQ(chown(path.c_str(), uid_, gid_), 0);
        }
    }
    // A file the probe's user cannot read: root's own and private when the probe runs as nobody.
    void MakeUnreadable(const fs::path& file) {
        fs::permissions(file,
                        asRoot_ ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    }

    std::optional<std::string> RunProbe(const std::vector<std::string>& operations) {
        std::vector<std::string> args;
        if (asRoot_) {
            args = {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        }
        args.push_back(probe_);
        args.insert(args.end(), operations.begin(), operations.end());
        int out[2];
        if (pipe(out) != 0) return std::nullopt;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string output;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return output;
    }

private:
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";
    bool asRoot_ = false;
    fs::path probe_ = ZORVANE_STORE_PROBE;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

TEST_F(UnprivilegedStore, AnUnreadableFileFailsTheCallAndStaysUntouched) {
    WriteFile(HiveFile(), kGoodFile);
    MakeUnreadable(HiveFile());
    const auto output = RunProbe({"load", "1", "save", "3", "/new"});
    if (!output) GTEST_SKIP() << "the store probe could not be run as an unprivileged user";
    EXPECT_EQ(*output, "failed 'DIR1' の読み込みに失敗しました\n"
                       "failed 'DIR3' の設定に失敗しました\n");
    fs::permissions(HiveFile(), fs::perms(0600));
    EXPECT_EQ(ReadFile(HiveFile()), kGoodFile);
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(UnprivilegedStore, AReadOnlyLockFileStillLocks) {
    WriteFile(HiveFile(), kGoodFile);
    GiveToProbe(HiveFile());
    const fs::path lock = platform::RegHiveLockPath();
    WriteFile(lock, "");
    GiveToProbe(lock);
    fs::permissions(lock, fs::perms::owner_read);
    const auto output = RunProbe({"save", "3", "/new", "load", "1"});
    if (!output) GTEST_SKIP() << "the store probe could not be run as an unprivileged user";
    EXPECT_EQ(*output, "ok /new\nok /home/u/写真\n");
    EXPECT_EQ(StoredValues(HiveFile()).at("DIR3").data, "/new");
}

} // namespace
