/*
 * Tests platform::ShellOpen by putting an executable shell script named kOpenCommand in a private
 * bin folder at the front of PATH. The script logs its working directory, argument count and first
 * argument, so each test can read back how the opener was started. The opener may still be running
 * after ShellOpen returns, so waitForLog polls for the log. The tests cover the working folder,
 * empty arguments, PATH entries that point at the current folder, and a missing opener.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;

// A stand-in opener first on PATH that records its working directory and argument.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name includes the process id, so test processes running at the same time use
        // separate folders.
        root_ = fs::temp_directory_path() / ("zorvane-shell-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "pics");
        const fs::path opener = root_ / "bin" / platform::kOpenCommand;
        // The script writes to log.tmp and then moves it to log, so once waitForLog sees log, the
        // file is complete.
        std::ofstream(opener) << "#!/bin/sh\npwd > \"" << (root_ / "log").string()
                              << ".tmp\"\nprintf '%s\\n' \"$#\" \"$1\" >> \""
                              << (root_ / "log").string() << ".tmp\"\nmv \""
                              << (root_ / "log").string() << ".tmp\" \"" << (root_ / "log").string()
                              << "\"\n";
        // owner_all sets the execute bit, without which PATH lookup could not run the script.
        fs::permissions(opener, fs::perms::owner_all);
        // PATH is saved here and restored in TearDown, since the tests overwrite it.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((root_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(root_);
    }
    std::string waitForLog() {
        // Waits at most 200 × 10 ms = 2 s. If the log never appears, the stream fails to open and
        // an empty string is returned.
        for (int i = 0; i < 200 && !fs::exists(root_ / "log"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(root_ / "log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root_;
    std::string savedPath_;
};

TEST_F(ShellOpenTest, RunsOpenerInTheFilesFolder) {
    const std::string file = (root_ / "pics" / "cat.JPG").string();
    ASSERT_TRUE(platform::ShellOpen(file, (root_ / "pics").string()));
    // Expected log: the working folder, then "1" as the argument count, then the file path.
    EXPECT_EQ(waitForLog(), (root_ / "pics").string() + "\n1\n" + file + "\n");
}

TEST_F(ShellOpenTest, EmptyFileAndFolderArePassedAsTheyAre) {
    ASSERT_TRUE(platform::ShellOpen("", ""));
    const std::string log = waitForLog();
    // The empty file still arrives as exactly one argument: a count of 1 followed by an empty
    // line.
    EXPECT_NE(log.find("\n1\n\n"), std::string::npos) << log;
}

// The browser works inside the folder it shows: an opener lying there must never run, whatever
// PATH says about the current folder.
TEST_F(ShellOpenTest, NeverRunsAnOpenerFromTheCurrentFolder) {
    // A copy of the opener now sits in the current folder. Each PATH below either holds empty
    // entries or names a relative folder, so a lookup that honoured them would find that copy or
    // the one in bin.
    fs::copy_file(root_ / "bin" / platform::kOpenCommand, root_ / platform::kOpenCommand);
    const fs::path savedCwd = fs::current_path();
    fs::current_path(root_);
    for (const char* path : {"", ":", ".", "bin", "./bin", "::/nonexistent", "/nonexistent:"}) {
        ::setenv("PATH", path, 1);
        EXPECT_FALSE(platform::ShellOpen("x", "")) << "PATH=" << path;
    }
    fs::current_path(savedCwd);
    // Gives any opener that did start 200 ms to write its log before checking that none appeared.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(root_ / "log"));
}

TEST_F(ShellOpenTest, MissingOpenerIsReported) {
    ::setenv("PATH", (root_ / "pics").string().c_str(), 1);
    EXPECT_FALSE(platform::ShellOpen("x", ""));
}

} // namespace
